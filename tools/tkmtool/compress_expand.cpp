// tkmtool compress / expand: the member codec on plain files. The output is written to a
// temporary file beside OUT and renamed over it at the end, so a failure leaves no partial file.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "archive/codec.h"
#include "file_bytes.h"
#include "process/fatal_exit.h"
#include "subcommands.h"

namespace {

std::string PartialOutput;  // the temporary output while it is being written

// Also the codec's fatal clean-up: its failures end the process from inside the stream.
void removePartialOutput() {
  if (!PartialOutput.empty()) std::remove(PartialOutput.c_str());
  PartialOutput.clear();
}

struct CodecCommand {
  const char* name;
  const char* summary;
  void (*stream)(std::FILE* in, std::FILE* out);
};

std::string usageOf(const CodecCommand& command) {
  return std::string("usage: tkmtool ") + command.name + " IN OUT\n\n" + command.summary +
         "\nIN or OUT may be - for standard input or output.\n";
}

int fail(const std::string& what, const char* path) {
  std::fprintf(stderr, "tkmtool: %s %s: %s\n", what.c_str(), path, std::strerror(errno));
  return 1;
}

int runCodec(const CodecCommand& command, int argc, char** argv) {
  if (int status = checkArguments(argc, argv, 2, usageOf(command)); status >= 0) return status;
  const char* inPath = argv[0];
  const char* outPath = argv[1];
  bool toStdout = std::strcmp(outPath, "-") == 0;
  std::FILE* in = std::strcmp(inPath, "-") == 0 ? stdin : std::fopen(inPath, "rb");
  if (!in) return fail("cannot open", inPath);
  std::FILE* out = toStdout ? stdout : createFileBeside(outPath, PartialOutput);
  if (!out) {
    int status = fail("cannot create a file beside", outPath);
    if (in != stdin) std::fclose(in);
    return status;
  }
  setFatalCleanup(removePartialOutput);
  command.stream(in, out);
  setFatalCleanup(nullptr);

  bool readFailed = std::ferror(in);
  if (in != stdin) std::fclose(in);
  bool writeFailed = std::ferror(out) || std::fflush(out) != 0;
  if (!toStdout) writeFailed = std::fclose(out) != 0 || writeFailed;
  int status = 0;
  if (readFailed)
    status = fail("cannot read", inPath);
  else if (writeFailed)
    status = fail("cannot write", outPath);
  else if (!toStdout && std::rename(PartialOutput.c_str(), outPath) != 0)
    status = fail("cannot replace", outPath);
  if (status == 0) PartialOutput.clear();
  removePartialOutput();
  return status;
}

constexpr CodecCommand Compress{"compress", "Encodes IN as one member codec stream in OUT.", compressStream};
constexpr CodecCommand Expand{"expand",
                              "Decodes the member codec stream IN into OUT. A stream that ends before its end\n"
                              "symbol prints \" UNEXPECTED END OF FILE\" and ends with status 1.",
                              expandStream};

}  // namespace

int runCompress(int argc, char** argv) { return runCodec(Compress, argc, argv); }
int runExpand(int argc, char** argv) { return runCodec(Expand, argc, argv); }
