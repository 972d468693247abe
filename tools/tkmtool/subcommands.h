#pragma once
// tkmtool's subcommands. Each takes the arguments after its name and returns the exit status:
// 0 on success, 1 on failure (one message on standard error), 2 on a usage error.

int runCompress(int argc, char** argv);  // compress IN OUT ("-" for standard input/output)
int runExpand(int argc, char** argv);    // expand IN OUT
int runList(int argc, char** argv);      // list ARCHIVE
int runBmp(int argc, char** argv);       // bmp IN.jpg OUT.bmp: the viewer's own conversion
int runPack(int argc, char** argv);      // pack DIR ARCHIVE
int runUnpack(int argc, char** argv);    // unpack ARCHIVE DIR
int runHtml(int argc, char** argv);      // html [--music FILE] ARCHIVE DIR: the web edition
int runText(int argc, char** argv);      // text ARCHIVE DIR: the UTF-8 text edition

#include <string>

// The start every subcommand shares: a lone "--help" or "-h" prints `usage` on standard output
// (status 0), any other number of arguments than `expected` prints it on standard error (status
// 2). Returns that status, or -1 when the subcommand has its arguments and goes on.
int checkArguments(int argc, char** argv, int expected, const std::string& usage);

