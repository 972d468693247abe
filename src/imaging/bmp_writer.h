#pragma once
// Writes the decoded image as an uncompressed BMP file: the rows are collected bottom to top in a
// whole-image array of the library's memory manager and written out when the image is complete.
#include <cstdio>

#include <jpeglib.h>

namespace tarnwick {

enum class BmpRowForm {
  Rgb24,  // three bytes blue, green, red per pixel
  Gray8,  // one grey byte per pixel, with a 256-entry grey colour map
};

struct BmpWriter {
  std::FILE* outputFile;
  JDIMENSION dataWidth;  // output width x output components, in bytes
  JDIMENSION rowWidth;   // dataWidth rounded up to a multiple of 4
  JDIMENSION padCount;   // rowWidth - dataWidth
  jvirt_sarray_ptr wholeImage;
  JDIMENSION currentRow;  // the next whole-image row to store
  JSAMPARRAY rowBuffer;   // one row of rowWidth bytes; the library decodes into it
  BmpRowForm rowForm;
};

// Add-on message raised when the output colour space is neither grayscale nor RGB.
constexpr int BmpColourSpaceMessage = 1005;

// Between jpeg_read_header and jpeg_start_decompress: chooses the row form, computes the output
// dimensions and requests the arrays. A colour space other than grayscale or unquantised RGB is a
// fatal error with BmpColourSpaceMessage.
void setUpBmpWriter(BmpWriter& writer, j_decompress_ptr decompressor, std::FILE* output);
// Stores the `rows` rows (0 or 1) that jpeg_read_scanlines delivered into the row buffer.
void storeBmpRows(BmpWriter& writer, j_decompress_ptr decompressor, JDIMENSION rows);
// Writes the headers, the colour map of the 8-bit form and the rows, bottom row first. A short
// header write or a write error of the file is the library's fatal JERR_FILE_WRITE.
void finishBmpOutput(BmpWriter& writer, j_decompress_ptr decompressor);

}  // namespace tarnwick
