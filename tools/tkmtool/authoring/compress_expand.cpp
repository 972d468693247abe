// tkmtool compress / expand: the member codec on plain files. OUT is replaced only by a whole
// output (see process/output_file.h), so a failure leaves the old file as it was and no new one.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "archive/codec.h"
#include "process/output_file.h"
#include "subcommands.h"

namespace tarnwick {

namespace {

struct CodecCommand {
  const char* name;
  const char* summary;
  CodecResult (*stream)(std::FILE* in, std::FILE* out);  // Truncated: IN is not what the command takes
  const char* damage;                                    // what Truncated means
};

std::string usageOf(const CodecCommand& command) {
  return std::string("usage: tkmtool ") + command.name + " IN OUT\n\n" + command.summary +
         "\nIN or OUT may be - for standard input or output.\n";
}

int fail(const CodecCommand& command, const std::string& problem) {
  std::fprintf(stderr, "tkmtool %s: %s\n", command.name, problem.c_str());
  return 1;
}

// Standard output stands in for an output file: written straight into, like a pipe.
bool openOutputOrStdout(const char* path, OutputFile& output, std::string& error) {
  if (std::strcmp(path, "-") != 0) return openOutput(path, output, error);
  output = OutputFile{stdout, "standard output", {}, false};
  return true;
}

bool commitOutputOrStdout(OutputFile& output, std::string& error) {
  if (output.file != stdout) return commitOutput(output, error);
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  error = std::string("cannot write standard output: ") + std::strerror(errno);
  return false;
}

int runCodec(const CodecCommand& command, int argc, char** argv) {
  if (int status = checkArguments(argc, argv, 2, usageOf(command)); status >= 0) return status;
  const char* inPath = argv[0];
  bool fromStdin = std::strcmp(inPath, "-") == 0;
  std::FILE* in = fromStdin ? stdin : std::fopen(inPath, "rb");
  if (!in) return fail(command, std::string("cannot open ") + inPath + ": " + std::strerror(errno));
  OutputFile output;
  std::string error;
  if (!openOutputOrStdout(argv[1], output, error)) {
    if (!fromStdin) std::fclose(in);
    return fail(command, error);
  }
  const CodecResult result = command.stream(in, output.file);
  if (result == CodecResult::NoMemory) throw std::bad_alloc();  // reported for the whole command
  bool whole = result == CodecResult::Done;
  bool readFailed = std::ferror(in);
  if (!fromStdin) std::fclose(in);
  if (readFailed || !whole) {
    if (output.file != stdout) abandonOutput(output);
    return fail(command,
                readFailed ? std::string("cannot read ") + inPath : std::string(inPath) + ": " + command.damage);
  }
  return commitOutputOrStdout(output, error) ? 0 : fail(command, error);
}

CodecResult expand(std::FILE* in, std::FILE* out) { return expandStream(in, out); }

constexpr CodecCommand Compress{"compress", "Encodes IN as one member codec stream in OUT.", compressStream, ""};
constexpr CodecCommand Expand{"expand",
                              "Decodes the member codec stream IN into OUT. A stream that ends before its end\n"
                              "symbol is reported on standard error and ends with status 1, OUT untouched.",
                              expand, "the stream ends before its end symbol (UNEXPECTED END OF FILE)"};

}  // namespace

int runCompress(int argc, char** argv) { return runCodec(Compress, argc, argv); }
int runExpand(int argc, char** argv) { return runCodec(Expand, argc, argv); }

}  // namespace tarnwick
