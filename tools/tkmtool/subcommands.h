#pragma once
#include <initializer_list>
#include <string>
#include <vector>

namespace tarnwick {

// tkmtool's subcommands. Each takes the arguments after its name and returns the exit status:
// 0 on success, 1 on failure (one message on standard error), 2 on a usage error.

int runCompress(int argc, char** argv);  // compress IN OUT ("-" for standard input/output)
int runExpand(int argc, char** argv);    // expand IN OUT
int runList(int argc, char** argv);      // list ARCHIVE
int runBmp(int argc, char** argv);       // bmp IN.jpg OUT.bmp: the viewer's own conversion
int runPack(int argc, char** argv);      // pack DIR ARCHIVE
int runUnpack(int argc, char** argv);    // unpack ARCHIVE DIR
int runCheck(int argc, char** argv);     // check [--transliterate] PATH
int runHtml(int argc, char** argv);      // html [--music FILE] ARCHIVE DIR: the web edition
int runText(int argc, char** argv);      // text ARCHIVE DIR: the UTF-8 text edition
int runMoment(int argc, char** argv);    // moment LINK [--script FILE]: a moment link as a script

// The start every subcommand shares: a lone "--help" or "-h" prints `usage` on standard output
// (status 0). An option (an argument starting with "-", other than "-" itself) that is not one of
// `known`, or another number of operands than `expected`, is a usage error: one line saying what
// was wrong ("pack: unknown option --force", "pack needs DIR and ARCHIVE", the operands named from
// the usage's first line, "check: too many arguments (from 'b' on)"), then "Try 'tkmtool --help' or
// 'tkmtool pack --help'.", on standard error (status 2). Returns that status, or -1 when the subcommand has its
// arguments (the options given, the operands in order) and goes on.
int readArguments(int argc, char** argv, int expected, const std::string& usage,
                  std::initializer_list<const char*> known, std::vector<std::string>& options,
                  std::vector<char*>& operands);
// The same for a subcommand without options, whose operands are then argv[0] on.
int checkArguments(int argc, char** argv, int expected, const std::string& usage);

}  // namespace tarnwick
