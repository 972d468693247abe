/*
 * Turns a moment into the value of its link and back. Writing chains the record encoder, raw
 * deflate and URL-safe base64; reading cuts the value out of the text and runs the same steps in
 * reverse. Each reading step stops at its first failure and leaves its reason in `error`, so a
 * later step works only on what an earlier one accepted.
 */
#include "web_edition/moment_link.h"

#include <zlib.h>

#include <vector>

#include "web_edition/base64.h"

namespace tarnwick {

namespace {

// Negative window bits make zlib work without header and checksum; 15 is the 32 KB window. Both
// directions have to use the same format.
constexpr int RawDeflate = -15;

std::vector<uint8_t> deflatedRaw(const std::vector<uint8_t>& bytes) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, RawDeflate, 9, Z_DEFAULT_STRATEGY);
  // deflateBound gives the worst-case size, so the single Z_FINISH call below has room for the
  // whole stream.
  std::vector<uint8_t> out(deflateBound(&stream, uLong(bytes.size())));
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = uInt(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = uInt(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// At most `limit` bytes come out; more, or a stream that does not end where the input does, is an error.
bool inflatedRaw(const std::vector<uint8_t>& packed, size_t limit, std::vector<uint8_t>& out, std::string& error) {
  z_stream stream{};
  if (inflateInit2(&stream, RawDeflate) != Z_OK) return error = "no memory to unpack it", false;
  // The spare byte tells a full record from an oversized one: with a limit of 100, a 5000-byte
  // record stops at 101 bytes and is refused, while one of exactly 100 fits.
  out.assign(limit + 1, 0);
  stream.next_in = const_cast<Bytef*>(packed.data());
  stream.avail_in = uInt(packed.size());
  stream.next_out = out.data();
  stream.avail_out = uInt(out.size());
  const int result = inflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  const bool whole = result == Z_STREAM_END && stream.avail_in == 0;
  inflateEnd(&stream);
  // Length is tested first, because an oversized stream also stops before its end and would
  // otherwise be reported as broken.
  if (out.size() > limit) return error = "it is longer than a moment may be", false;
  if (!whole) return error = "its compressed data is broken", false;
  return true;
}

// The value of the first "moment=" among the fragment's &-separated pieces, or the text itself.
std::string valueOf(const std::string& link) {
  const size_t hash = link.find('#');
  const std::string fragment = hash == std::string::npos ? link : link.substr(hash + 1);
  for (size_t at = 0; at <= fragment.size();) {
    size_t end = fragment.find('&', at);
    if (end == std::string::npos) end = fragment.size();
    // For "moment=AbC&x=1", `at` is 0 and `end` is 10, which leaves the 3 characters "AbC".
    if (fragment.compare(at, 7, "moment=") == 0) return fragment.substr(at + 7, end - at - 7);
    at = end + 1;
  }
  // A text with an "=" but no "moment=" holds some other parameter; the empty result makes
  // readMomentLink report that there is no moment.
  return fragment.find('=') == std::string::npos ? fragment : std::string();
}

}  // namespace

std::string momentLinkValue(const Moment& moment) { return base64Url(deflatedRaw(encodeMoment(moment))); }

bool readMomentLink(const std::string& link, Moment& moment, std::string& error) {
  const std::string value = valueOf(link);
  std::vector<uint8_t> packed, record;
  if (value.empty()) return error = "it holds no moment (#moment=...)", false;
  // Checked before decoding, so an overlong text costs no unpacking.
  if (value.size() > MomentMaxLinkChars)
    return error = "it is longer than a moment link may be (" + std::to_string(MomentMaxLinkChars) + " characters)",
           false;
  if (!readBase64Url(value, packed)) return error = "it is not URL-safe base64", false;
  return inflatedRaw(packed, MomentMaxBytes, record, error) && decodeMoment(record, moment, error);
}

}  // namespace tarnwick
