// Writes a manual page from its source: Markdown whose directive lines bring in the text that
// already exists elsewhere, so the page says what the format description and the programs' own
// help say, and nothing different.
//   manual_page SOURCE.md OUT --version V --source-dir DIR [--program NAME=PATH]...
//
// The source's first line is "% TITLE SECTION MANUAL NAME"; then Markdown, where a line
//   @include FILE HEADING   is that section of FILE (a path below DIR) with its subsections,
//   @lead FILE HEADING      is the same without the subsections,
//   @run PROGRAM ARGS...    is what the program writes on standard output, as a literal block,
//   @commands PROGRAM       is one subsection per command that "PROGRAM --help" lists under
//                           "commands:", made of "PROGRAM COMMAND --help".
#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "markdown_troff.h"
#include "program_output.h"

namespace tarnwick {

namespace {

struct Settings {
  std::string source, output, version, sourceDir;
  std::map<std::string, std::string> programs;  // name -> path
};

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::string afterWords(const std::string& line, size_t count) {
  size_t at = 0;
  for (size_t k = 0; k < count; ++k) {
    at = line.find_first_not_of(' ', at);
    at = line.find(' ', at);
    if (at == std::string::npos) return "";
  }
  return line.substr(line.find_first_not_of(' ', at));
}

std::string programPath(const Settings& settings, const std::string& name) {
  auto found = settings.programs.find(name);
  if (found == settings.programs.end()) throw std::runtime_error("no --program given for " + name);
  return found->second;
}

std::string literalBlock(const std::string& text) {
  return "```\n" + text + (text.ends_with("\n") ? "" : "\n") + "```\n";
}

// "usage: PROGRAM COMMAND ARGS" (or "Usage: ...") and the text below it become a subsection headed
// by the usage.
std::string commandSection(const std::string& help) {
  std::string first = help.substr(0, help.find('\n'));
  if (first.size() < 7 || (first.compare(0, 7, "usage: ") != 0 && first.compare(0, 7, "Usage: ") != 0))
    throw std::runtime_error("help without a usage line: " + first);
  std::string body = help.find('\n') == std::string::npos ? "" : help.substr(help.find('\n') + 1);
  return "## " + markdownOfPlainText(first.substr(7)) + "\n" + markdownOfPlainText(body) + "\n";
}

std::string commandSections(const Settings& settings, const std::string& name) {
  std::string path = programPath(settings, name);
  std::istringstream listing(programOutput(path, {"--help"}));
  std::string out, line;
  while (std::getline(listing, line) && line != "commands:") {}
  while (std::getline(listing, line) && !words(line).empty())
    out += commandSection(programOutput(path, {words(line)[0], "--help"}));
  if (out.empty()) throw std::runtime_error(name + " --help lists no commands");
  return out;
}

std::string expandDirective(const Settings& settings, const std::string& line) {
  std::vector<std::string> w = words(line);
  if ((w[0] == "@include" || w[0] == "@lead") && w.size() >= 3)
    return markdownSection(readText(settings.sourceDir + "/" + w[1]), afterWords(line, 2), w[0] == "@include");
  if (w[0] == "@run" && w.size() >= 2)
    return literalBlock(programOutput(programPath(settings, w[1]), {w.begin() + 2, w.end()}));
  if (w[0] == "@commands" && w.size() == 2) return commandSections(settings, w[1]);
  throw std::runtime_error("unknown directive: " + line);
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string manualPage(const Settings& settings) {
  std::istringstream source(readText(settings.source));
  std::string title;
  std::getline(source, title);
  std::vector<std::string> t = words(title);
  if (t.size() < 4 || t[0] != "%") throw std::runtime_error("the first line must be \"% TITLE SECTION MANUAL\"");
  std::string markdown;
  for (std::string line; std::getline(source, line);)
    markdown += line.starts_with("@") ? expandDirective(settings, line) : line + "\n";
  return ".\\\" Made by manual_page from " + settings.source.substr(settings.source.rfind('/') + 1) +
         "; edit that, not this file.\n.TH " + t[1] + " " + t[2] + " \"\" " + quoted("Tarnwick " + settings.version) +
         " " + quoted(afterWords(title, 3)) + "\n.nh\n" + troffOfMarkdown(markdown);  // no hyphens: names stay whole
}

Settings settingsOf(int argc, char** argv) {
  if (argc < 3) throw std::invalid_argument("usage");
  Settings s{argv[1], argv[2], "", ".", {}};
  for (int i = 3; i + 1 < argc; i += 2) {
    std::string option = argv[i], value = argv[i + 1];
    if (option == "--version")
      s.version = value;
    else if (option == "--source-dir")
      s.sourceDir = value;
    else if (option == "--program" && value.find('=') != std::string::npos)
      s.programs[value.substr(0, value.find('='))] = value.substr(value.find('=') + 1);
    else
      throw std::invalid_argument("usage");
  }
  if (argc % 2 == 0) throw std::invalid_argument("usage");
  return s;
}

}  // namespace

}  // namespace tarnwick

using namespace tarnwick;

int main(int argc, char** argv) {
  try {
    Settings settings = settingsOf(argc, argv);
    std::string page = manualPage(settings);
    std::ofstream out(settings.output, std::ios::binary);
    if (!(out << page) || !out.flush()) throw std::runtime_error("cannot write " + settings.output);
  } catch (const std::invalid_argument&) {
    std::fprintf(stderr, "usage: manual_page SOURCE.md OUT --version V --source-dir DIR [--program NAME=PATH]...\n");
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "manual_page: %s\n", error.what());
    return 1;
  }
  return 0;
}
