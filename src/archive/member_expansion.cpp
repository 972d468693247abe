#include "archive/member_expansion.h"

#include <cstdio>

#include "archive/codec.h"
#include "process/working_files.h"

namespace tarnwick {

namespace {

// The codec's own lines: printed as they are, without the program's prefix.
LoadFailure codecFailure(const std::string& item, CodecResult result) {
  const char* line = result == CodecResult::Truncated ? " UNEXPECTED END OF FILE" : "Error allocating memory";
  return loadFailure(item, line, 1, false, false);
}

}  // namespace

LoadFailure expandWorkingFileWithin(const std::string& item, uint64_t limit, bool& tooLong) {
  tooLong = false;
  std::string tempPath = workingFile("temp");
  std::string temp2Path = workingFile("temp2");
  std::FILE* in = openWorkingFile(tempPath);
  if (!in) return loadFailure(item, "Cannot open the working file temp for expanding.");
  std::FILE* out = createWorkingFile(temp2Path);
  if (!out) {
    std::fclose(in);
    return loadFailure(item, "Cannot create the working file temp2.");
  }
  // The stream moves in the codec's own large chunks; stdio's buffers would only copy them again.
  std::setvbuf(in, nullptr, _IONBF, 0);
  std::setvbuf(out, nullptr, _IONBF, 0);
  const CodecResult result = expandStream(in, out, limit);
  bool written = closeWorkingFile(out);
  std::fclose(in);
  tooLong = result == CodecResult::TooLong;
  if (result == CodecResult::Truncated || result == CodecResult::NoMemory) return codecFailure(item, result);
  if (!written && !tooLong) return loadFailure(item, "Cannot write the working file temp2.");
  return {};
}

LoadFailure expandWorkingFile(const std::string& item) {
  bool tooLong = false;
  return expandWorkingFileWithin(item, UINT64_MAX, tooLong);
}

}  // namespace tarnwick
