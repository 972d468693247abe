// The codec's bit streams, the parts run once a chunk.
#include "archive/codec_bits.h"

#include <new>

namespace tarnwick {

bool attachFile(InputBytes& input, std::FILE* file) {
  input.buffer.reset(new (std::nothrow) uint8_t[StreamChunk]);
  input.file = file;
  // Starts with nothing unread, so the first nextByte or refill has to fetch.
  input.next = input.end = input.buffer.get();
  return input.buffer != nullptr;
}

bool fetchInput(InputBytes& input) {
  if (!input.file) return false;
  size_t kept = size_t(input.end - input.next);
  // Moved to the front so that refill can load eight bytes in one piece across two reads.
  if (kept) std::memmove(input.buffer.get(), input.next, kept);
  size_t got = std::fread(input.buffer.get() + kept, 1, StreamChunk - kept, input.file);
  input.next = input.buffer.get();
  input.end = input.next + kept + got;
  // Forgetting the file makes each later call return false without reading again.
  if (got == 0) input.file = nullptr;
  return got != 0;
}

bool put(ByteSink& sink, const uint8_t* data, size_t length) {
  // Refused whole, never cut to fit, so `room` cannot wrap below zero.
  if (length > sink.room) return false;
  sink.room -= length;
  if (length == 0) return true;
  if (sink.file)
    std::fwrite(data, 1, length, sink.file);
  else
    sink.bytes->insert(sink.bytes->end(), data, data + length);
  return true;
}

void passOnBytes(BitWriter& writer) {
  put(*writer.sink, writer.bytes.data(), writer.bytes.size());
  writer.bytes.clear();
}

void flushBits(BitWriter& writer) {
  // putBits leaves at most 31 bits pending. With 13, one byte leaves by a shift of 5, and the
  // other 5 bits move up by 3; the cast drops bits already written.
  for (; writer.pendingCount >= 8; writer.pendingCount -= 8)
    writer.bytes.push_back(uint8_t(writer.pending >> (writer.pendingCount - 8)));
  if (writer.pendingCount > 0) writer.bytes.push_back(uint8_t(writer.pending << (8 - writer.pendingCount)));
  writer.pendingCount = 0;
  passOnBytes(writer);
}

}  // namespace tarnwick
