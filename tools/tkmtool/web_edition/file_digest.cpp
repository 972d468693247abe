/*
 * Computes SHA-256 digests with nettle, of bytes in memory or of a file's leading part while it is
 * copied, which needs only one pass over the source. Both ways end in the same hexadecimal
 * formatting.
 */
#include "web_edition/file_digest.h"

#include <nettle/sha2.h>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/regular_file.h"

namespace tarnwick {

namespace {

std::string hexDigest(sha256_ctx& context) {
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, SHA256_DIGEST_SIZE, digest);
  std::string text;
  for (uint8_t b : digest) {
    char pair[3];
    // The padding keeps two digits for each byte: 10 becomes "0a".
    std::snprintf(pair, sizeof pair, "%02x", b);
    text += pair;
  }
  return text;
}

}  // namespace

std::string sha256Hex(std::span<const uint8_t> bytes) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, bytes.size(), bytes.data());
  return hexDigest(context);
}

bool copyWithDigest(const std::filesystem::path& from, const std::filesystem::path& to, uint64_t length,
                    std::string& digest, std::string& error) {
  std::string reason;
  std::FILE* in = openRegularFileToRead(from.c_str(), reason);
  if (!in) return error = from.string() + ": " + reason, false;
  std::FILE* out = std::fopen(to.c_str(), "wb");
  if (!out) {
    error = to.string() + ": cannot create: " + std::strerror(errno);
    std::fclose(in);
    return false;
  }
  sha256_ctx context;
  sha256_init(&context);
  std::vector<uint8_t> block(1 << 20);
  uint64_t left = length;
  while (left > 0) {
    // A length of 2,500,000 is read as 1,048,576, 1,048,576 and 402,848 bytes. `left` falls only
    // after a block was both read and written in full.
    const size_t want = size_t(std::min<uint64_t>(left, block.size()));
    const size_t got = std::fread(block.data(), 1, want, in);
    if (got > 0) sha256_update(&context, got, block.data());
    if (got != want || std::fwrite(block.data(), 1, got, out) != got) break;
    left -= got;
  }
  // The stream's error flag has to be read before fclose ends the stream.
  const bool readWhole = left == 0, readFailed = std::ferror(in) != 0;
  std::fclose(in);
  // Closing writes out what is still buffered, so a full disk may show only here.
  const bool written = std::fclose(out) == 0;
  if (!readWhole)
    error = from.string() + (readFailed ? ": cannot read" : ": shorter than the archive's blocks");
  else if (!written)
    error = to.string() + ": cannot write: " + std::strerror(errno);
  digest = hexDigest(context);
  return readWhole && written;
}

}  // namespace tarnwick
