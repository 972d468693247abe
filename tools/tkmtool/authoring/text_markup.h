#pragma once
// Article texts as authors edit them: UTF-8, one line per text line, and a readable form of the
// colour markup. In a line:
//   {c}    the colour markup: the bytes 8, 2 and the code of the single character c
//   {{     a literal {
//   {#hh}  the byte hh (two hex digits), for 00, 0D, 0A and anything else without a glyph
//   other  the code page 437 code of the character (graphic forms for 01h-1Fh and 7Fh)
// Every line end (LF or CR LF) is a CR LF of the text; the last line has one only when the file's
// last line has one.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// A character outside code page 437 that was written in its nearest code page form.
struct Transliteration {
  int line, column;  // from 1; line 0 for plain text
  std::string note;  // "U+2014 '—' written as '-'"
};
// Given a list, characters outside the code page that have a near form (dashes, typographic
// quotes, the ellipsis, the euro sign as EUR, accented letters as plain ones, ...) are written in
// that form and noted; without one they are errors.
using Transliterations = std::vector<Transliteration>;

// False with `error` = "NAME:LINE:COLUMN: what" on a character outside the code page, a broken
// markup or bytes that are not UTF-8.
bool decodeArticleText(std::string_view utf8, std::string_view name, std::vector<uint8_t>& text, std::string& error,
                       Transliterations* transliterations = nullptr);
// The readable form of any text; decodeArticleText gives back exactly `text`.
std::string encodeArticleText(std::span<const uint8_t> text);

// Plain code page 437 text without markup (titles, save names): false with `error` naming the
// first character the code page does not have.
bool decodePlainText(std::string_view utf8, std::vector<uint8_t>& text, std::string& error,
                     Transliterations* transliterations = nullptr);
std::string encodePlainText(std::span<const uint8_t> text);

}  // namespace tarnwick
