#pragma once
// The conversion itself, on files the caller has opened, for callers that bring their own way back
// from a fatal library error (convertJpegToBmp and convertJpegStream jump back and answer with a
// LoadFailure; a fuzz driver jumps back and goes on).
#include <cstdio>
#include <string>

#include <jpeglib.h>

#include "imaging/bmp_writer.h"

namespace tarnwick {

struct JpegConversion {
  jpeg_decompress_struct decompressor;
  jpeg_error_mgr errors;
  BmpWriter writer;
};

// The library's standard error manager with the conversion's add-on messages (1000 to 1018).
// A caller may then replace error_exit (it must not return) and output_message.
void setUpJpegErrors(jpeg_error_mgr& errors);

// Decompresses `input` into the BMP file `output` with the errors set up by setUpJpegErrors and
// destroys the decompression object. Leaves both files open. A picture above the limit is refused
// right after its header is read, with nothing written: the answer is then checkPictureSize's text.
[[nodiscard]] std::string decompressJpegToBmp(JpegConversion& conversion, std::FILE* input, std::FILE* output);

}  // namespace tarnwick
