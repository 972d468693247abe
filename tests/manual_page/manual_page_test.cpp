// The manual pages: the Markdown they are written from as troff, the sections taken from the README
// and the format description, and the pages the build made, which must render cleanly and agree with
// the programs' help and the README.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "markdown_troff.h"
#include "program_output.h"
#include "support/viewer_run.h"

using namespace tarnwick;

namespace {

// Each case compares the whole output, so an extra request or blank line fails it too. Headings of
// the first two levels become .SH and .SS; a third level has no request of its own and becomes a
// bold paragraph.
TEST(MarkdownTroff, Blocks) {
  struct Case {
    const char* what;
    std::string markdown, troff;
  };
  // troff takes a line that starts with a dot or an apostrophe as a request, hence the \& in
  // front, also inside a code block, where .nf only stops the filling of lines. A table row
  // becomes a .TP entry with its first cell as the tag. In a two-column table the header is
  // dropped; in a wider one the headers from the second column on label their cells, as K and M do
  // here.
  const std::vector<Case> cases = {
      {"headings", "# NAME\n## Keys\n### Deeper\n", ".SH \"NAME\"\n.SS \"Keys\"\n.PP\n\\fBDeeper\\fR\n"},
      {"a paragraph keeps its lines, without their indent", "one\n  two\n\nthree\n", ".PP\none\ntwo\n.PP\nthree\n"},
      {"two blanks at a line's end break it", "first  \nsecond\n", ".PP\nfirst\n.br\nsecond\n"},
      {"a line never starts with a control character", "a\n.b\n'c\n", ".PP\na\n\\&.b\n\\&'c\n"},
      {"a code block keeps its blanks and blank lines", "```sh\n.x  -y\n\n  z\n```\n",
       ".PP\n.RS 4\n.nf\n\\&.x  \\-y\n\n  z\n.fi\n.RE\n"},
      {"list items", "- one\n  more\n- two\n", ".IP \\(bu 2\none\nmore\n.IP \\(bu 2\ntwo\n"},
      {"a two-column table", "| A | B |\n|---|---|\n| `x` | y |\n", ".TP\n\\fBx\\fR\ny\n"},
      {"a wider table names its further columns", "| S | K | M |\n|--|--|--|\n| a | b | c |\n",
       ".TP\na\n\\fIK:\\fR b\n.br\n\\fIM:\\fR c\n"},
      {"a table cell's code may hold a bar", "| A | B |\n|---|---|\n| `a|b` | c |\n", ".TP\n\\fBa|b\\fR\nc\n"},
      {"an image line is left out", "![menu](docs/menu.png) ![x](y.png)\ntext\n", ".PP\ntext\n"},
      {"a comment line is left out", "<!-- marker -->\n```\nx\n```\n", ".PP\n.RS 4\n.nf\nx\n.fi\n.RE\n"},
      {"a heading's quote", "# THE \"X\"\n", ".SH \"THE \\(dqX\\(dq\"\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(troffOfMarkdown(c.markdown), c.troff) << c.what;
}

TEST(MarkdownTroff, InlineText) {
  struct Case {
    const char* what;
    std::string markdown, troff;
  };
  // A dash stays a hyphen only between letters of an ordinary word. In a word that begins with a
  // dash every dash becomes \-, so that --base-url prints with real minus signs. A backslash
  // becomes \e, since troff would otherwise read it as the start of an escape. Characters beyond
  // ASCII are written by code point, as \[u2014] for the long dash.
  const std::vector<Case> cases = {
      {"code is bold, with minus signs", "run `tkmtool --help` now", "run \\fBtkmtool \\-\\-help\\fR now"},
      {"bold and italic", "**tarnwick** *FILE*", "\\fBtarnwick\\fR \\fIFILE\\fR"},
      {"a dash between words is a hyphen, a lone or leading one a minus", "full-screen - -h", "full-screen \\- \\-h"},
      {"every dash of an option is a minus", "[--base-url URL]", "[\\-\\-base\\-url URL]"},
      {"a backslash is printed", "C:\\TKM", "C:\\eTKM"},
      {"escaped punctuation is itself", "\\*not italic\\* \\`x\\`", "*not italic* `x`"},
      {"a link is its text", "see [FORMAT.md](tools/FORMAT.md).", "see FORMAT.md."},
      {"brackets that start no link stay", "[Tarnwick] Issue [a](b)", "[Tarnwick] Issue a"},
      {"an inline image is left out", "a ![i](i.png) b", "a  b"},
      {"characters beyond ASCII", "a — b ±", "a \\[u2014] b \\[u00B1]"},
      {"an unclosed backtick is itself", "it`s", "it`s"},
  };
  // Inline text alone forms one paragraph, so the expected output is wrapped in the .PP and the
  // newline that every case shares.
  for (const Case& c : cases) EXPECT_EQ(troffOfMarkdown(c.markdown), ".PP\n" + c.troff + "\n") << c.what;
}

TEST(MarkdownSection, TakesTheSectionWithItsSubsectionsRaised) {
  const std::string doc =
      "# Top\nintro\n## Using\nuse it\n```\n# not a heading\n```\n### Keys\nkeys\n#### Mouse\nmouse\n"
      "## Next\nnext\n";
  // The section's own heading is left out, and each heading below it moves up one level, ### Keys
  // to ## Keys, so the text fits under a heading that the including page supplies. The # line
  // inside the fence neither ends the section nor is raised.
  EXPECT_EQ(markdownSection(doc, "Using", true),
            "use it\n```\n# not a heading\n```\n## Keys\nkeys\n### Mouse\nmouse\n");
  // With false the section stops at its first subheading, so Keys and Mouse are missing.
  EXPECT_EQ(markdownSection(doc, "Using", false), "use it\n```\n# not a heading\n```\n");
  EXPECT_EQ(markdownSection(doc, "Next", true), "next\n");
  // This text stands only inside the fence, so it is not found as a heading.
  EXPECT_THROW(markdownSection(doc, "not a heading", true), std::runtime_error);
  EXPECT_THROW(markdownSection(doc, "Missing", true), std::runtime_error);
  // The added line makes a second heading named Keys; an ambiguous name throws just as a missing
  // one does.
  EXPECT_THROW(markdownSection(doc + "### Keys\n", "Keys", true), std::runtime_error);
}

// A program's help says what it says: no word of it turns into markup.
TEST(MarkdownOfPlainText, ReadsBackAsTheSameText) {
  // Holds what Markdown would otherwise take as markup: a dash at the start of a line, stars,
  // backticks, a link, a hash, an indented line and a numbered item.
  const std::string help =
      "Decodes IN into OUT. IN or OUT may be\n- for standard input; *.bmp, `x`, [a](b) and # stay.\n"
      "    indented  lines  stay\n\n1. not a list\n";
  // Goes through both steps, plain text to Markdown and Markdown to troff. The dash comes out as
  // \- and not as a list item, and the indented line lands in a .nf block, where its double blanks
  // survive.
  EXPECT_EQ(troffOfMarkdown(markdownOfPlainText(help)),
            ".PP\nDecodes IN into OUT. IN or OUT may be\n\\- for standard input; *.bmp, `x`, [a](b) and # stay.\n"
            ".PP\n.RS 4\n.nf\n    indented  lines  stay\n\n.fi\n.RE\n.PP\n1. not a list\n");
}

// The writer on a page of its own: what the directives bring in, and on any fault one message, status
// 1 and no page at all.
TEST(ManualPageWriter, DirectivesAndFaults) {
  TestFolder folder;
  std::ofstream(folder.file("doc.md")) << "# Doc\n## Part\nthe part\n### Sub\nthe sub\n## Other\n";
  struct Case {
    const char* what;
    std::string body;     // the source below its title line
    std::string message;  // empty: the page is made
    std::string inPage;
  };
  // @include takes the section with its subsections, @lead only the part before the first
  // subheading. @run splits its line at blanks, so the two blanks between -x and y come back from
  // echo as one. It runs only programs given by --program, which here is echo alone, so cat is
  // refused.
  const std::vector<Case> cases = {
      {"@include", "# A\n@include doc.md Part\n", "", ".SH \"A\"\n.PP\nthe part\n.SS \"Sub\"\n.PP\nthe sub\n"},
      {"@lead", "# A\n@lead doc.md Part\n", "", ".SH \"A\"\n.PP\nthe part\n"},
      {"@run", "# A\n@run echo -x  y\n", "", ".nf\n\\-x y\n.fi\n"},
      {"an unknown directive", "@bogus x\n", "manual_page: unknown directive: @bogus x\n", ""},
      {"a program not named", "@run cat x\n", "manual_page: no --program given for cat\n", ""},
      {"a missing heading", "@include doc.md Nothing\n", "manual_page: no heading \"Nothing\"\n", ""},
      {"a missing file", "@include nothing.md Part\n", "manual_page: cannot read " + folder.path + "/nothing.md\n", ""},
  };
  for (const Case& c : cases) {
    std::ofstream(folder.file("page.md")) << "% PAGE 1 Test manual\n" << c.body;
    // All cases write to the same page.1. A page left by an earlier case would make a failing run
    // look as if it had written one.
    std::remove(folder.file("page.1").c_str());
    ProgramRun run = runProgram(MANUAL_PAGE_BIN,
                                {folder.file("page.md"), folder.file("page.1"), "--version", "9.8.7", "--source-dir",
                                 folder.path, "--program", "echo=/bin/echo"},
                                true);
    std::string page = readFile(folder.file("page.1"));
    if (c.message.empty()) {
      EXPECT_EQ(run.status, 0) << c.what << ": " << run.output;
      // The title line "% PAGE 1 Test manual" supplies the name, section and manual title, and
      // --version the number. The date field stays empty.
      EXPECT_NE(page.find(".TH PAGE 1 \"\" \"Tarnwick 9.8.7\" \"Test manual\"\n"), std::string::npos) << c.what;
      EXPECT_NE(page.find(c.inPage), std::string::npos) << c.what << ":\n" << page;
    } else {
      EXPECT_EQ(run.status, 1) << c.what;
      // Compares the whole output, so a second message or a stray line fails the case as well.
      EXPECT_EQ(run.output, c.message) << c.what;
      EXPECT_EQ(page, "") << c.what;
    }
  }
}

// --- The pages the build made ---

std::string page(const char* name) { return std::string(BUILD_DIR) + "/packaging/" + name; }

// The newlines are dropped, and one at the very end adds no empty line. Empty text gives no lines
// at all.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The commands "tkmtool --help" lists, each with its usage line from "tkmtool COMMAND --help".
std::vector<std::string> tkmtoolUsages() {
  std::vector<std::string> usages;
  bool listing = false;
  // The commands are the lines between "commands:" and the next empty line; the first word of each
  // is the name to ask for help.
  for (const std::string& line : linesOf(programOutput(TKMTOOL_BIN, {"--help"}))) {
    if (listing && line.empty()) break;
    if (listing) {
      std::string name = line.substr(line.find_first_not_of(' '));
      name = name.substr(0, name.find(' '));
      // Takes the first line of the command's help, so that help must print at least one line.
      std::string usage = linesOf(programOutput(TKMTOOL_BIN, {name, "--help"}))[0];
      // Drops what stands before the program's name, so the result can be compared with the README
      // and the page headings. A first line without "tkmtool " would make substr throw.
      usages.push_back(usage.substr(usage.find("tkmtool ")));
    }
    // Set after the line has been handled, so that "commands:" itself is not taken for a command.
    listing = listing || line == "commands:";
  }
  return usages;
}

TEST(ManualPages, RenderWithoutWarningsAndCarryTheVersion) {
  for (const char* name : {"tarnwick.6", "tkmtool.1", "tarnwick-issue.5"}) {
    // -z formats the page without printing it and -ww turns on all warnings, so any output at all
    // is a complaint about the page.
    ProgramRun rendered = runProgram("groff", {"-man", "-ww", "-z", "-Tutf8", page(name)}, true);
    EXPECT_EQ(rendered.status, 0) << name;
    EXPECT_EQ(rendered.output, "") << name;
    // The closing quote is part of the search, so version 1.2 would not be found in a page that
    // says 1.20.
    EXPECT_NE(readFile(page(name)).find("\"Tarnwick " TARNWICK_VERSION "\""), std::string::npos) << name;
  }
  EXPECT_EQ(programOutput(TKMTOOL_BIN, {"--version"}), "tkmtool " TARNWICK_VERSION "\n");
}

// Every option the viewer's --help names, written as troff writes it in bold ("/h", "\-\-help").
std::vector<std::string> viewerOptions() {
  std::vector<std::string> options;
  for (const std::string& line : linesOf(programOutput(TARNWICK_BIN, {"--help"}))) {
    // Only lines indented by exactly one blank and opening with a slash or a dash name options;
    // the rest of the help is passed over.
    if (!line.starts_with(" /") && !line.starts_with(" -")) continue;
    // Two blanks separate the options from their description. Every word before them counts as an
    // option, so a line may name several spellings.
    std::istringstream words(line.substr(0, line.find("  ")));
    for (std::string option; words >> option;) {
      // Steps past the two characters just written, as the dash in \- would otherwise be found
      // again without end. "--help" becomes "\--help" and then "\-\-help".
      for (size_t at = option.find('-'); at != std::string::npos; at = option.find('-', at + 2))
        option.replace(at, 1, "\\-");
      options.push_back(option);
    }
  }
  return options;
}

// tarnwick(6) has an entry for every option of the viewer's help; tkmtool(1) has a subsection for
// every command.
TEST(ManualPages, HoldTheProgramsHelp) {
  std::string viewer = readFile(page("tarnwick.6"));
  std::string options = viewer.substr(viewer.find(".SH \"OPTIONS\""));
  // The search starts at 1 because the text begins with the .SH of OPTIONS itself; the next .SH
  // ends the section.
  options = options.substr(0, options.find(".SH", 1));
  std::vector<std::string> named = viewerOptions();
  // Guards the loop below, which would pass without checking anything if the help changed its
  // layout and no option were found.
  EXPECT_GE(named.size(), 7u);
  for (const std::string& option : named)
    EXPECT_NE(options.find("\\fB" + option + "\\fR"), std::string::npos) << option;
  std::string tool = readFile(page("tkmtool.1"));
  std::vector<std::string> usages = tkmtoolUsages();
  // A lower bound for the same reason: an empty list of commands would let the loop pass.
  EXPECT_GE(usages.size(), 6u);
  // Taken by value, since the dashes are escaped in place before the search.
  for (std::string usage : usages) {
    for (size_t at = usage.find('-'); at != std::string::npos; at = usage.find('-', at + 2))
      usage.replace(at, 1, "\\-");
    // Includes the quotes and the newline, so the heading must be the whole usage line and not
    // merely begin with it.
    EXPECT_NE(tool.find(".SS \"" + usage + "\"\n"), std::string::npos) << usage;
  }
}

// The README's list of tkmtool's commands names the same commands with the same arguments as the
// program's own help.
TEST(Readme, ListsTkmtoolsCommandsAsItsHelpDoes) {
  // Without subsections, so code blocks further down under tkmtool's subheadings are not read as
  // commands.
  std::string section = markdownSection(readFile(std::string(SOURCE_DIR) + "/README.md"), "tkmtool", false);
  std::vector<std::string> listed;
  bool inBlock = false;
  // Only lines inside the fences count, each cut at the first two blanks, where its description
  // begins.
  for (const std::string& line : linesOf(section)) {
    if (line.starts_with("```"))
      inBlock = !inBlock;
    else if (inBlock)
      listed.push_back(line.substr(0, line.find("  ")));
  }
  // Compares the two lists as they stand, so the README must also keep the order of the help.
  EXPECT_EQ(listed, tkmtoolUsages());
}

}  // namespace
