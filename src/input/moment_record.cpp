// The moment's record: its bytes written and read back, with every bound checked on the way in.
#include "input/moment_record.h"

#include <cstring>

namespace tarnwick {

namespace {

constexpr uint8_t Magic[4] = {'T', 'K', 'M', 1};
constexpr uint64_t KindBits = 3;
constexpr uint8_t ExtendedBit = 0x80;

// Low seven bits go first: 300 (0x12C) becomes 0xAC, then 0x02. Zero still takes one byte, since
// the last push is outside the loop.
void putVarint(std::vector<uint8_t>& out, uint64_t value) {
  while (value >= 0x80) {
    out.push_back(uint8_t(value | 0x80));
    value >>= 7;
  }
  out.push_back(uint8_t(value));
}

// Folds the sign into bit 0 so that small moves either way stay short: 3 becomes 6, -3 becomes 5.
// Adding 1 before negating keeps the lowest int64_t from overflowing.
uint64_t zigzag(int64_t value) { return value < 0 ? (uint64_t(-(value + 1)) << 1) | 1 : uint64_t(value) << 1; }
int64_t unzigzag(uint64_t value) { return value & 1 ? -int64_t(value >> 1) - 1 : int64_t(value >> 1); }

// A cursor over bytes it does not own. A failed read may already have consumed some of them, so
// callers give up at the first false.
struct Reader {
  std::span<const uint8_t> bytes;
  size_t at = 0;

  bool done() const { return at >= bytes.size(); }
  bool byte(uint8_t& value) {
    if (done()) return false;
    value = bytes[at++];
    return true;
  }
  // At most 9 bytes (63 bits): more is not a value any bound here admits.
  bool varint(uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 63; shift += 7) {
      uint8_t b;
      if (!byte(b)) return false;
      value |= uint64_t(b & 0x7F) << shift;
      if (!(b & 0x80)) return true;
    }
    return false;
  }
};

// Bit 7 is the E0h mark and not part of the code, so 0x80 is refused just as 0 is.
bool isKey(uint8_t code) { return (code & 0x7F) != 0; }
bool isButton(uint8_t b) { return b == 1 || b == 2; }

// `frame`, `x` and `y` are running totals carried from event to event, because the record holds
// only differences. On failure `frame` may already have moved on.
bool readEvent(Reader& in, uint64_t& frame, int& x, int& y, MomentEvent& event, std::string& error) {
  uint64_t head;
  if (!in.varint(head)) return error = "it ends inside an event", false;
  const uint64_t delta = head >> KindBits;
  // Compared by subtraction, so a huge delta cannot wrap the sum past the check. `frame` starts at
  // 0 and never passes the bound, so the difference cannot wrap either.
  if (delta > MomentMaxFrames - frame) return error = "an event lies beyond the bound of frames", false;
  frame += delta;
  event = {};
  event.frame = frame;
  // A head of 42 (binary 101010) splits into delta 5 and kind 2, a pointer event.
  const uint64_t kind = head & ((1u << KindBits) - 1);
  uint8_t b;
  uint64_t dx, dy;
  switch (kind) {
    case 0:
    case 1:
      if (!in.byte(b) || !isKey(b)) return error = "a key is not a make code", false;
      event.input = kind == 0 ? MomentInput::KeyDown : MomentInput::KeyUp;
      event.make = b & 0x7F;
      event.extended = b & ExtendedBit;
      return true;
    case 2: {
      if (!in.varint(dx) || !in.varint(dy)) return error = "it ends inside a pointer event", false;
      // A varint stays below 2^63, so the unfolded change is small enough that this sum cannot
      // overflow before the range check.
      const int64_t nx = int64_t(x) + unzigzag(dx), ny = int64_t(y) + unzigzag(dy);
      if (nx < 0 || ny < 0 || nx > MomentMaxCoordinate || ny > MomentMaxCoordinate)
        return error = "a pointer position lies outside the driver's range", false;
      event.input = MomentInput::Pointer;
      event.x = x = int(nx);
      event.y = y = int(ny);
      return true;
    }
    case 3:
    case 4:
      if (!in.byte(b) || !isButton(b)) return error = "a button is neither left nor right", false;
      event.input = kind == 3 ? MomentInput::ButtonDown : MomentInput::ButtonUp;
      event.button = b;
      return true;
    default:
      return error = "an event of no known kind", false;
  }
}

}  // namespace

std::vector<uint8_t> encodeMoment(const Moment& moment) {
  std::vector<uint8_t> out;
  for (uint8_t b : Magic) out.push_back(b);
  for (uint8_t b : moment.archiveSha256) out.push_back(b);
  putVarint(out, moment.frame);
  // Longer arguments are cut off without notice; the cap also keeps the length within its single
  // byte.
  const size_t length = std::min(moment.arguments.size(), MomentMaxArguments);
  out.push_back(uint8_t(length));
  for (size_t i = 0; i < length; ++i) out.push_back(uint8_t(moment.arguments[i]));
  uint64_t frame = 0;
  int x = 0, y = 0;
  for (const MomentEvent& e : moment.events) {
    // Events must be in frame order, as the unsigned difference would wrap otherwise. The
    // enumerators' values are the record's kinds, so their order is part of the format: a KeyUp 3
    // frames on gives 3 << 3 | 1 = 25.
    putVarint(out, (e.frame - frame) << KindBits | uint64_t(e.input));
    frame = e.frame;
    switch (e.input) {
      case MomentInput::KeyDown:
      case MomentInput::KeyUp:
        out.push_back(uint8_t(e.make | (e.extended ? ExtendedBit : 0)));
        break;
      case MomentInput::Pointer:
        putVarint(out, zigzag(int64_t(e.x) - x));
        putVarint(out, zigzag(int64_t(e.y) - y));
        x = e.x;
        y = e.y;
        break;
      case MomentInput::ButtonDown:
      case MomentInput::ButtonUp:
        out.push_back(uint8_t(e.button));
        break;
    }
  }
  return out;
}

// `moment` is cleared first and filled along the way, so after a false it may hold part of a
// record.
bool decodeMoment(std::span<const uint8_t> bytes, Moment& moment, std::string& error) {
  moment = {};
  if (bytes.size() > MomentMaxBytes) return error = "it is longer than a moment may be", false;
  // This minimum of 36 bytes is what makes the fixed 32-byte copy below stay in bounds.
  if (bytes.size() < sizeof Magic + 32 || std::memcmp(bytes.data(), Magic, sizeof Magic) != 0)
    return error = "it is not a moment of this viewer", false;
  Reader in{bytes, sizeof Magic};
  std::memcpy(moment.archiveSha256.data(), bytes.data() + in.at, 32);
  in.at += 32;
  uint8_t length;
  if (!in.varint(moment.frame) || !in.byte(length)) return error = "it ends inside its header", false;
  if (moment.frame > MomentMaxFrames) return error = "it lies beyond the bound of frames", false;
  // Compares with what is left instead of adding to `at`, which is never past the end here.
  if (length > MomentMaxArguments || in.bytes.size() - in.at < length)
    return error = "its arguments are damaged", false;
  moment.arguments.assign(reinterpret_cast<const char*>(bytes.data() + in.at), length);
  in.at += length;
  for (char c : moment.arguments)
    if (uint8_t(c) < 0x20 || uint8_t(c) > 0x7E) return error = "its arguments are damaged", false;
  uint64_t frame = 0;
  int x = 0, y = 0;
  // No event count is stored: the record is whole only if its last event ends exactly at the last
  // byte.
  while (!in.done()) {
    MomentEvent event;
    if (!readEvent(in, frame, x, y, event, error)) return false;
    // An event on the moment's own frame is still accepted.
    if (event.frame > moment.frame) return error = "an event lies after the moment itself", false;
    moment.events.push_back(event);
  }
  return true;
}

std::string momentDigestHex(const std::array<uint8_t, 32>& digest) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (uint8_t b : digest) hex += {digits[b >> 4], digits[b & 15]};
  return hex;
}

// Upper-case digits are refused, so each digest has one spelling. A bad digit midway leaves the
// earlier bytes of `digest` overwritten.
bool readMomentDigestHex(const std::string& hex, std::array<uint8_t, 32>& digest) {
  if (hex.size() != 64) return false;
  auto nibble = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  for (size_t i = 0; i < 32; ++i) {
    const int high = nibble(hex[2 * i]), low = nibble(hex[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    digest[i] = uint8_t(high << 4 | low);
  }
  return true;
}

}  // namespace tarnwick
