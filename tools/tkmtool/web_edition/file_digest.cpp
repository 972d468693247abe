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

namespace {

// The first `length` bytes of `in` through the digest, and into `out` unless it is null, a block at
// a time. Returns the bytes left unread (0 when whole); false in `written` when `out` failed.
uint64_t digestBlocks(std::FILE* in, uint64_t length, std::FILE* out, sha256_ctx& context, bool& written) {
  sha256_init(&context);
  std::vector<uint8_t> block(1 << 20);
  uint64_t left = length;
  written = true;
  while (left > 0) {
    const size_t want = size_t(std::min<uint64_t>(left, block.size()));
    const size_t got = std::fread(block.data(), 1, want, in);
    if (got > 0) sha256_update(&context, got, block.data());
    if (out && std::fwrite(block.data(), 1, got, out) != got) written = false;
    if (got != want || !written) break;
    left -= got;
  }
  return left;
}

std::string unreadReason(const std::filesystem::path& from, std::FILE* in) {
  return from.string() + (std::ferror(in) ? ": cannot read" : ": shorter than the archive's blocks");
}

}  // namespace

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
  bool written;
  const bool readWhole = digestBlocks(in, length, out, context, written) == 0;
  if (!readWhole) error = unreadReason(from, in);
  std::fclose(in);
  written = std::fclose(out) == 0 && written;
  if (readWhole && !written) error = to.string() + ": cannot write: " + std::strerror(errno);
  digest = hexDigest(context);
  return readWhole && written;
}

bool fileDigest(const std::filesystem::path& from, uint64_t length, std::string& digest, std::string& error) {
  std::string reason;
  std::FILE* in = openRegularFileToRead(from.c_str(), reason);
  if (!in) return error = from.string() + ": " + reason, false;
  sha256_ctx context;
  bool written;
  const bool readWhole = digestBlocks(in, length, nullptr, context, written) == 0;
  if (!readWhole) error = unreadReason(from, in);
  std::fclose(in);
  digest = hexDigest(context);
  return readWhole;
}

}  // namespace tarnwick
