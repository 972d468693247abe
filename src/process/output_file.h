#pragma once
// Writing an output file so that a failure never leaves a half-written file, and never replaces
// something other than the file meant:
// - a regular file, or a name that does not exist yet, is written as a new file beside it that
//   replaces it only once every byte is written; the new file keeps the permissions of the file
//   it replaces (a new name gets the usual ones, the umask applied);
// - a symbolic link is followed, through any number of links: the file it leads to is replaced,
//   or made when missing, and the link stays;
// - a FIFO, a terminal or another device (/dev/stdout, say) is written straight into: it cannot
//   be replaced and holds nothing that a failure could destroy. Or, where only a file will do (the
//   viewer's export), it is refused at once: an open of a FIFO would wait for a reader.
#include <cstdio>
#include <string>

namespace tarnwick {

struct OutputFile {
  std::FILE* file = nullptr;
  std::string target;     // the file the output lands in, links followed
  std::string temporary;  // the new file beside target; empty when target is written straight into
  bool durable = false;   // commit also waits until the new file's bytes are on the disk
};

// What becomes of a name that holds something other than a regular file or a link to one.
enum class OtherTargets { WrittenInto, Refused };

// Opens `path` for binary writing; false with the reason in `error`.
bool openOutput(const std::string& path, OutputFile& output, std::string& error,
                OtherTargets others = OtherTargets::WrittenInto);
// Closes the output and puts the new file in place of its target; false with the reason, and
// then the target is as it was and the new file gone.
bool commitOutput(OutputFile& output, std::string& error);
// Closes the output and removes the new file, leaving the target as it was.
void abandonOutput(OutputFile& output);

// A folder written whole (an edition, an issue folder): made under a hidden scratch name beside
// `target`, ".NAME.PID.XXXXXX" (NAME cut short where the whole would not fit in a file name), and
// given the target's name only once everything is in it. The target must be missing or an empty
// folder, or a link to one (the folder is made where the link leads, and the link stays); a link
// that leads nowhere is refused as such. The name is resolved as the kernel resolves it ("lnk/.."
// is the folder above the one lnk leads to), never by its text. Parent folders that are missing
// are made, and they go again with the scratch folder when the output is abandoned, fails or is
// ended by a signal.
struct OutputFolder {
  std::string target;   // links followed
  std::string scratch;  // where the files go until commitOutputFolder
  std::string given;    // the name as the caller gave it, for messages
};
bool openOutputFolder(const std::string& path, OutputFolder& output, std::string& error);
// Renames the scratch folder onto the target; false with the reason, the scratch folder then gone.
bool commitOutputFolder(OutputFolder& output, std::string& error);
// Removes the scratch folder and all it holds, and the parent folders made for it.
void abandonOutputFolder(OutputFolder& output);
// A message about a file of the folder names it under the folder's given name, never the scratch
// folder's: the scratch name is the tool's own business.
void nameTheTarget(const OutputFolder& output, std::string& message);

// Removes the new file and the scratch folder of outputs still open, if there are any: the one
// clean-up of partial outputs. Only async-signal-safe calls: the fatal exit, the termination
// signals and running out of memory use it on their way out.
void removePendingOutput();

}  // namespace tarnwick
