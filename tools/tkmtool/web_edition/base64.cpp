#include "web_edition/base64.h"

namespace tarnwick {

namespace {

constexpr char StandardDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char UrlDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string encoded(const std::vector<uint8_t>& bytes, const char* digits, bool padded) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t n =
        bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) | (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    text += digits[n >> 18 & 63];
    text += digits[n >> 12 & 63];
    if (i + 1 < bytes.size() || padded) text += i + 1 < bytes.size() ? digits[n >> 6 & 63] : '=';
    if (i + 2 < bytes.size() || padded) text += i + 2 < bytes.size() ? digits[n & 63] : '=';
  }
  return text;
}

int urlDigit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  return c == '-' ? 62 : c == '_' ? 63 : -1;
}

}  // namespace

std::string base64(const std::vector<uint8_t>& bytes) { return encoded(bytes, StandardDigits, true); }
std::string base64Url(const std::vector<uint8_t>& bytes) { return encoded(bytes, UrlDigits, false); }

bool readBase64Url(const std::string& text, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (text.size() % 4 == 1) return false;
  uint32_t bits = 0;
  int held = 0;
  for (char c : text) {
    const int digit = urlDigit(c);
    if (digit < 0) return false;
    bits = bits << 6 | uint32_t(digit);
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes.push_back(uint8_t(bits >> held));
    }
  }
  return true;
}

}  // namespace tarnwick
