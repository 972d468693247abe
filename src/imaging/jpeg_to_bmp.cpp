#include "imaging/jpeg_to_bmp.h"

#include <jerror.h>

#include <csetjmp>
#include <memory>

#include "imaging/imaging.h"
#include "process/working_files.h"

namespace tarnwick {

namespace {

// The first field of the can't-open message.
constexpr const char* ConversionProgramName = "tarnwick";

constexpr int FirstAddonMessage = 1000;
constexpr int LastAddonMessage = 1018;
constexpr size_t TransferBufferBytes = 1 << 16;
constexpr size_t OutputBufferBytes = 1 << 20;  // a whole 640x480 BMP file (921,654 bytes) in one write

// Only BmpColourSpaceMessage (1005) is raised by this program; the other codes keep texts for the
// conversion's other possible complaints.
const char* const AddonMessages[LastAddonMessage - FirstAddonMessage + 1] = {
    "Image conversion failed",                  // 1000
    "Unsupported BMP variant",                  // 1001
    "BMP colour map could not be written",      // 1002
    "BMP image is too wide",                    // 1003
    "BMP image is too high",                    // 1004
    "BMP output must be grayscale or RGB",      // 1005
    "BMP output needs a colour map",            // 1006
    "Image has no rows",                        // 1007
    "Image has no columns",                     // 1008
    "Input file is not a JPEG file",            // 1009
    "Input file is empty",                      // 1010
    "Output file could not be created",         // 1011
    "Colour quantisation is not supported",     // 1012
    "Scaled output is not supported",           // 1013
    "Unsupported number of colour components",  // 1014
    "Unsupported colour space",                 // 1015
    "Image is too large for the conversion",    // 1016
    "Conversion was interrupted",               // 1017
    "Unknown conversion message",               // 1018
};
static_assert(BmpColourSpaceMessage - FirstAddonMessage == 5);

LoadFailure cantOpen(const JpegReport& report, const char* path) {
  return loadFailure(report.item, std::string(ConversionProgramName) + ": can't open " + path, JpegFailureStatus, true,
                     false);
}

// The conversion: one at a time, global so that the jump back from a fatal library error never
// skips a frame that owns it.
struct JpegConversionStateRecord {
  JpegConversion conversion;
  std::jmp_buf recovery;
  char libraryMessage[JMSG_LENGTH_MAX];
  const JpegReport* reporting = nullptr;
};
JpegConversionStateRecord JpegConversionState;

[[noreturn]] void jumpBackWithMessage(j_common_ptr common) {
  common->err->format_message(common, JpegConversionState.libraryMessage);
  std::longjmp(JpegConversionState.recovery, 1);
}

// The library's words, to the report's own way with warnings.
void reportWarning(j_common_ptr common) {
  if (!JpegConversionState.reporting || !JpegConversionState.reporting->warned) return;
  char text[JMSG_LENGTH_MAX];
  common->err->format_message(common, text);
  JpegConversionState.reporting->warned(*JpegConversionState.reporting, text);
}

// The tools' way with warnings: one line on standard error after the name of what is converted.
void printNamedWarning(const JpegReport& report, const char* words) {
  std::fprintf(stderr, "%s: %s\n", report.item.c_str(), words);
}

unsigned nextMarkerByte(j_decompress_ptr decompressor) {
  jpeg_source_mgr* source = decompressor->src;
  if (source->bytes_in_buffer == 0 && !source->fill_input_buffer(decompressor))
    ERREXIT(decompressor, JERR_CANT_SUSPEND);
  --source->bytes_in_buffer;
  return *source->next_input_byte++;
}

// COM and APP12 markers: the length counts its own two bytes; the contents are skipped.
boolean skipMarker(j_decompress_ptr decompressor) {
  long length = long(nextMarkerByte(decompressor)) << 8;
  length += nextMarkerByte(decompressor);
  if (length > 2) decompressor->src->skip_input_data(decompressor, length - 2);
  return TRUE;
}

}  // namespace

void setUpJpegErrors(jpeg_error_mgr& errors) {
  jpeg_std_error(&errors);
  errors.addon_message_table = AddonMessages;
  errors.first_addon_message = FirstAddonMessage;
  errors.last_addon_message = LastAddonMessage;
}

std::string checkPictureSize(uint64_t width, uint64_t height) {
  if (width <= MaxPictureSide && height <= MaxPictureSide) return {};
  return std::to_string(width) + "x" + std::to_string(height) + " pixels, above the limit of " +
         std::to_string(MaxPictureSide) + "x" + std::to_string(MaxPictureSide);
}

std::string decompressJpegToBmp(JpegConversion& conversion, std::FILE* input, std::FILE* output) {
  j_decompress_ptr decompressor = &conversion.decompressor;
  decompressor->err = &conversion.errors;
  jpeg_create_decompress(decompressor);
  jpeg_set_marker_processor(decompressor, JPEG_COM, skipMarker);
  jpeg_set_marker_processor(decompressor, JPEG_APP0 + 12, skipMarker);

  jpeg_stdio_src(decompressor, input);
  jpeg_read_header(decompressor, TRUE);
  // The default output is the full size, so the frame header's size is what would be reserved.
  if (std::string refusal = checkPictureSize(decompressor->image_width, decompressor->image_height); !refusal.empty()) {
    jpeg_destroy_decompress(decompressor);
    return refusal;
  }
  setUpBmpWriter(conversion.writer, decompressor, output);

  jpeg_start_decompress(decompressor);
  while (decompressor->output_scanline < decompressor->output_height) {
    JDIMENSION rows = jpeg_read_scanlines(decompressor, conversion.writer.rowBuffer, 1);
    storeBmpRows(conversion.writer, decompressor, rows);
  }
  finishBmpOutput(conversion.writer, decompressor);

  jpeg_finish_decompress(decompressor);
  jpeg_destroy_decompress(decompressor);
  return {};
}

namespace {

// False, with the library's message in JpegConversionState.libraryMessage, after a fatal library error.
// The library's warnings meanwhile go `report`'s way.
bool convertWithRecovery(std::FILE* input, std::FILE* output, const JpegReport& report, std::string& refusal) {
  setUpJpegErrors(JpegConversionState.conversion.errors);
  JpegConversionState.conversion.errors.error_exit = jumpBackWithMessage;
  JpegConversionState.conversion.errors.output_message = reportWarning;
  JpegConversionState.reporting = &report;
  if (setjmp(JpegConversionState.recovery) != 0) {
    jpeg_destroy_decompress(&JpegConversionState.conversion.decompressor);
    JpegConversionState.reporting = nullptr;
    return false;
  }
  refusal = decompressJpegToBmp(JpegConversionState.conversion, input, output);
  JpegConversionState.reporting = nullptr;
  return true;
}

}  // namespace

LoadFailure convertJpegStream(std::FILE* input, std::FILE* output, const char* source) {
  const JpegReport report{source ? source : "", "", source ? printNamedWarning : nullptr};
  std::string refusal;
  const bool converted = convertWithRecovery(input, output, report, refusal);
  const std::string named = source ? report.item + ": " : "";
  if (!converted)
    return loadFailure(report.item, named + JpegConversionState.libraryMessage, JpegFailureStatus, true, false);
  if (!refusal.empty()) return loadFailure(report.item, named + refusal, 1, true, false);
  return {};
}

LoadFailure convertJpegToBmp(const char* jpegPath, const char* bmpPath, const JpegReport& report) {
  std::FILE* input = openWorkingFile(jpegPath);
  if (!input) return cantOpen(report, jpegPath);
  std::FILE* output = createWorkingFile(bmpPath);
  if (!output) {
    std::fclose(input);
    return cantOpen(report, bmpPath);
  }
  // The library asks for 4 KB at a time and the rows go out one by one: both move in large
  // transfers instead, through buffers of our own (given none, stdio takes the 4 KB block size).
  std::unique_ptr<char[]> inputBuffer(new char[TransferBufferBytes]);
  std::unique_ptr<char[]> outputBuffer(new char[OutputBufferBytes]);
  std::setvbuf(input, inputBuffer.get(), _IOFBF, TransferBufferBytes);
  std::setvbuf(output, outputBuffer.get(), _IOFBF, OutputBufferBytes);
  std::string refusal;
  const bool converted = convertWithRecovery(input, output, report, refusal);
  std::fclose(input);
  const bool written = closeWorkingFile(output);
  if (!converted) return loadFailure(report.item, JpegConversionState.libraryMessage, JpegFailureStatus, true, false);
  if (!written)
    return loadFailure(report.item, std::string(ConversionProgramName) + ": can't write " + bmpPath, JpegFailureStatus,
                       true, false);
  if (!refusal.empty()) return loadFailure(report.item, report.refusalPrefix + refusal);
  return {};
}

}  // namespace tarnwick
