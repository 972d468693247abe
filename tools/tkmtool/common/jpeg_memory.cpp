/*
 * Wraps libjpeg so that its fatal errors come back as a false return. Each function sets up an
 * ErrorManager and a setjmp point before it creates a libjpeg object; an error anywhere later
 * formats its message and jumps back there, where the objects are destroyed. Decoding and encoding
 * go row by row through an RgbImage, while the flip works on the DCT coefficients and never makes
 * pixels. Compressed output gathers in an OutputBuffer and is copied to the caller only after the
 * compression has finished.
 */
#include "common/jpeg_memory.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <utility>
// libjpeg's header needs size_t and FILE declared first.
#include <jpeglib.h>

namespace tarnwick {

namespace {

// `library` must stay the first member: libjpeg hands back a pointer to it, and leaveOnError casts
// that to the whole ErrorManager.
struct ErrorManager {
  jpeg_error_mgr library;
  std::jmp_buf escape;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit doesn't return, hence the jump. The message is formatted first,
// while the library's error state is still at hand.
void leaveOnError(j_common_ptr info) {
  ErrorManager* manager = reinterpret_cast<ErrorManager*>(info->err);
  info->err->format_message(info, manager->message);
  std::longjmp(manager->escape, 1);
}

// Warnings and trace messages both arrive here and are dropped, so a damaged file that libjpeg can
// still decode counts as a success.
void ignoreWarning(j_common_ptr, int) {}

void setUpErrors(ErrorManager& manager) {
  jpeg_std_error(&manager.library);
  manager.library.error_exit = leaveOnError;
  manager.library.emit_message = ignoreWarning;
  manager.message[0] = 0;
}

// The memory destination's buffer, released however the compression ends.
struct OutputBuffer {
  // jpeg_mem_dest is given the addresses of these two. With a null pointer the library allocates
  // the buffer itself with malloc, which is why free releases it. Pointer and size are final only
  // after jpeg_finish_compress, so moveTo belongs after that call.
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  ~OutputBuffer() { std::free(bytes); }
  void moveTo(std::vector<uint8_t>& out) const { out.assign(bytes, bytes + size); }
};

// Mirroring a block top to bottom changes the sign of the cosine waves with odd v and leaves the
// even ones alone. For v = 1 the top row has cos(pi/16) and the bottom row cos(15 pi/16), its
// negative. Row v of the block starts at index v * 8, so v = 1 negates entries 8 to 15.
void negateOddVerticalFrequencies(JCOEF* block) {
  for (int v = 1; v < DCTSIZE; v += 2)
    for (int u = 0; u < DCTSIZE; ++u) block[v * DCTSIZE + u] = JCOEF(-block[v * DCTSIZE + u]);
}

// Reverses the block rows of every component in place and mirrors each block vertically.
void flipCoefficients(j_decompress_ptr source, jvirt_barray_ptr* arrays) {
  for (int c = 0; c < source->num_components; ++c) {
    const jpeg_component_info& component = source->comp_info[c];
    JDIMENSION rows = component.height_in_blocks, columns = component.width_in_blocks;
    // Rounding up takes in the middle row of an odd count. With 5 rows the pairs are 0 and 4, 1
    // and 3, 2 and 2; the middle row is negated once and not swapped, because a second negation
    // would undo the first. With 4 rows the pairs are 0 and 3, 1 and 2.
    for (JDIMENSION top = 0; top < (rows + 1) / 2; ++top) {
      JDIMENSION bottom = rows - 1 - top;
      JBLOCKROW upper = source->mem->access_virt_barray(j_common_ptr(source), arrays[c], top, 1, TRUE)[0];
      JBLOCKROW lower = source->mem->access_virt_barray(j_common_ptr(source), arrays[c], bottom, 1, TRUE)[0];
      for (JDIMENSION x = 0; x < columns; ++x) {
        negateOddVerticalFrequencies(upper[x]);
        if (top == bottom) continue;
        negateOddVerticalFrequencies(lower[x]);
        std::swap(upper[x], lower[x]);
      }
    }
  }
}

}  // namespace

bool decodeJpeg(std::span<const uint8_t> jpeg, RgbImage& image, std::string& error) {
  jpeg_decompress_struct info{};
  ErrorManager errors;
  setUpErrors(errors);
  info.err = &errors.library;
  // setjmp gives 0 now and 1 after an error. `info` is zeroed, so destroying it is valid even if
  // creating it failed. The pixels go straight into the caller's image, which may be left partly
  // filled on failure.
  if (setjmp(errors.escape)) {
    jpeg_destroy_decompress(&info);
    error = errors.message;
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  // The header alone gives the size, so an oversized picture is turned away before memory for its
  // pixels is reserved.
  error = checkPictureSize(info.image_width, info.image_height);
  if (!error.empty()) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Must stand between jpeg_read_header, which sets a default, and jpeg_start_decompress, which
  // acts on it. The three bytes a pixel below rely on it.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  image.width = int(info.output_width);
  image.height = int(info.output_height);
  image.rgb.assign(size_t(image.width) * image.height * 3, 0);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image.rgb.data() + size_t(info.output_scanline) * image.width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

bool encodeJpeg(const RgbImage& image, int quality, std::vector<uint8_t>& jpeg, std::string& error) {
  jpeg_compress_struct info{};
  ErrorManager errors;
  setUpErrors(errors);
  info.err = &errors.library;
  // Declared before setjmp, so that its destructor releases the buffer on the error return as
  // well.
  OutputBuffer output;
  if (setjmp(errors.escape)) {
    jpeg_destroy_compress(&info);
    error = errors.message;
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &output.bytes, &output.size);
  info.image_width = JDIMENSION(image.width);
  info.image_height = JDIMENSION(image.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set first; quality and Huffman
  // optimisation change the defaults and come after.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  info.optimize_coding = TRUE;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // libjpeg's type for a row isn't const, though compression only reads it. The image must hold
    // width x height x 3 bytes.
    JSAMPROW row = const_cast<JSAMPROW>(image.rgb.data() + size_t(info.next_scanline) * image.width * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  output.moveTo(jpeg);
  return true;
}

bool flipJpegLosslessly(std::span<const uint8_t> jpeg, std::vector<uint8_t>& flipped, std::string& error) {
  jpeg_decompress_struct source{};
  jpeg_compress_struct target{};
  ErrorManager errors;
  setUpErrors(errors);
  // Both objects share one error manager, so an error in either reaches the same clean-up, which
  // destroys both.
  source.err = &errors.library;
  target.err = &errors.library;
  OutputBuffer output;
  if (setjmp(errors.escape)) {
    jpeg_destroy_compress(&target);
    jpeg_destroy_decompress(&source);
    error = errors.message;
    return false;
  }
  jpeg_create_decompress(&source);
  jpeg_create_compress(&target);
  jpeg_mem_src(&source, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&source, TRUE);
  // The coefficients of the whole image are read at once: the header's size must be believable.
  error = checkPictureSize(source.image_width, source.image_height);
  if (!error.empty()) {
    jpeg_destroy_compress(&target);
    jpeg_destroy_decompress(&source);
    return false;
  }
  // A partly filled last block row would carry its padding to the top of the flipped picture. With
  // a vertical sampling factor of 2 a block row group is 16 lines: 480 lines make 30 groups and
  // pass, 472 make 29.5 and are refused.
  unsigned blockRowsHeight = unsigned(source.max_v_samp_factor) * DCTSIZE;
  if (source.num_components != 3 || source.image_height % blockRowsHeight != 0) {
    jpeg_destroy_compress(&target);
    jpeg_destroy_decompress(&source);
    error.clear();
    return false;
  }
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(&source);
  flipCoefficients(&source, arrays);
  jpeg_copy_critical_parameters(&source, &target);
  // Set after jpeg_copy_critical_parameters, which resets the target to the defaults.
  target.optimize_coding = TRUE;
  jpeg_mem_dest(&target, &output.bytes, &output.size);
  // The arrays belong to `source`, so it must stay alive until jpeg_finish_compress has written
  // them out.
  jpeg_write_coefficients(&target, arrays);
  jpeg_finish_compress(&target);
  jpeg_finish_decompress(&source);
  jpeg_destroy_compress(&target);
  jpeg_destroy_decompress(&source);
  output.moveTo(flipped);
  return true;
}

}  // namespace tarnwick
