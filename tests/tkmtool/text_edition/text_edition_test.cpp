// tkmtool text and the failures both editions share, run as the real command on small archives.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/test_issue.h"
#include "support/viewer_run.h"

using namespace tarnwick;

namespace fs = std::filesystem;

namespace {

struct CommandResult {
  int status = -1;
  std::string out;
};

CommandResult tkmtool(const std::string& arguments) {
  CommandResult result;
  std::FILE* pipe = popen((std::string(TKMTOOL_BIN) + " " + arguments + " 2>&1").c_str(), "r");
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, got);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

const std::string Markup = "\x08\x02";

TestIssue namedIssue() {
  TestIssue issue = standardIssue();
  struct Named {
    int article;
    const char* saveName;
  };
  // A plain name, a path, none, two that differ only in case, and the index's own name.
  for (Named n :
       {Named{0, "WELCOME.TXT"}, {1, "../up/x.txt"}, {2, ""}, {3, "same.txt"}, {4, "SAME.TXT"}, {5, "index.txt"}})
    issue.articles[n.article].saveName = n.saveName;
  issue.articles[0].title = "Caf\x82 \xE1";
  issue.articles[0].text = textLines({Markup + "Y" + "Yellow " + Markup + "R" + "red   ", "", "\xB0\xB1 \x01 x  ",
                                      Markup + "R" + Markup + "G" + "doubled", std::string(85, 'x')});
  return issue;
}

TEST(TextEdition, OneFilePerArticleNamedSafelyWithAnIndex) {
  TestFolder folder;
  writeIssue(folder.path, namedIssue());
  const CommandResult result = tkmtool("text " + folder.file("tkm02.dat") + " " + folder.file("text"));
  ASSERT_EQ(result.status, 0) << result.out;
  struct Case {
    int article;
    const char* file;
  };
  for (Case c : {Case{0, "WELCOME.TXT"},
                 {1, "_._up_x.txt"},
                 {2, "article-02.txt"},
                 {3, "same.txt"},
                 {4, "article-04.txt"},
                 {5, "article-05.txt"},
                 {6, "art6.txt"}})
    EXPECT_TRUE(fs::is_regular_file(folder.file("text/" + std::string(c.file)))) << c.article << " " << c.file;
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.file("text")), fs::directory_iterator()), 33);

  // Markup out, code page 437 decoded, blanks trimmed, LF; a markup straight after another is
  // shown as its characters and a line keeps its first 80 columns, as the reader lays them out.
  EXPECT_EQ(readFile(folder.file("text/WELCOME.TXT")),
            "Yellow red\n\n\u2591\u2592 \u263A x\n\u25D8\u263BGdoubled\n" + std::string(80, 'x') + "\n");
  EXPECT_EQ(readFile(folder.file("text/art6.txt")), "Article 6\n\nSome text.\n");

  const std::string index = readFile(folder.file("text/index.txt"));
  EXPECT_EQ(index.rfind("Section 1\n  WELCOME.TXT         Caf\u00E9 \u00DF\n  _._up_x.txt         Article 1\n", 0), 0u)
      << index;
  EXPECT_NE(index.find("In no section\n  art22.txt  Article 22\n"), std::string::npos) << index;
}

// Save names that take the numbered name of another article, or repeat one another: every article
// still gets its own file, its save name's where it has one no earlier article took, and
// index.txt names each file once.
TEST(TextEdition, NoTwoArticlesShareAFile) {
  TestIssue issue = standardIssue();
  struct Named {
    int article;
    const char* saveName;
    const char* file;
  };
  const Named named[] = {
      {0, "article-05.txt", "article-05.txt"},  // article 5's numbered name
      {5, "", "article-05-2.txt"},
      {1, "Article-02.TXT", "Article-02.TXT"},  // the same name in another case
      {2, "article-02.txt", "article-02-2.txt"},
      {3, "x.txt", "x.txt"},
      {4, "x.txt", "article-04-2.txt"},  // its numbered name is a later article's save name
      {6, "article-04.txt", "article-04.txt"},
  };
  for (const Named& n : named) issue.articles[n.article].saveName = n.saveName;
  for (const Named& n : named) issue.articles[n.article].text = textLines({"Text of " + std::to_string(n.article)});
  TestFolder folder;
  writeIssue(folder.path, issue);
  const CommandResult result = tkmtool("text " + folder.file("tkm02.dat") + " " + folder.file("text"));
  ASSERT_EQ(result.status, 0) << result.out;
  for (const Named& n : named)
    EXPECT_EQ(readFile(folder.file("text/" + std::string(n.file))), "Text of " + std::to_string(n.article) + "\n")
        << n.article;
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.file("text")), fs::directory_iterator()), 33);
  const std::string index = readFile(folder.file("text/index.txt"));
  for (const Named& n : named) {
    const std::string entry = "  " + std::string(n.file) + " ";
    const size_t first = index.find(entry);
    EXPECT_NE(first, std::string::npos) << n.file << "\n" << index;
    EXPECT_EQ(index.find(entry, first + 1), std::string::npos) << n.file << " twice\n" << index;
  }
}

TEST(Editions, RefuseWhatTheyCannotWrite) {
  TestFolder folder;
  writeIssue(folder.path, standardIssue());
  fs::create_directories(folder.file("full"));
  std::ofstream(folder.file("full/keep.txt")) << "mine";
  std::ofstream(folder.file("short.dat")) << "not an archive";
  const std::string archive = folder.file("tkm02.dat");
  struct Case {
    const char* what;
    std::string arguments;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"a folder that is not empty", "text " + archive + " " + folder.file("full"), 1, "exists and is not empty"},
      {"the same for html", "html " + archive + " " + folder.file("full"), 1, "exists and is not empty"},
      {"no whole archive", "html " + folder.file("short.dat") + " " + folder.file("out"), 1, "tkmtool html: "},
      {"a missing archive", "text " + folder.file("none.dat") + " " + folder.file("out"), 1, "tkmtool text: "},
      {"a music module that is not one",
       "html --music " + folder.file("short.dat") + " " + archive + " " + folder.file("out2"), 1, "not a module"},
      {"too few arguments", "html " + archive, 2, "tkmtool: html needs ARCHIVE and DIR"},
  };
  for (const Case& c : cases) {
    const CommandResult result = tkmtool(c.arguments);
    EXPECT_EQ(result.status, c.status) << c.what << ": " << result.out;
    EXPECT_NE(result.out.find(c.message), std::string::npos) << c.what << ": " << result.out;
  }
  EXPECT_EQ(readFile(folder.file("full/keep.txt")), "mine");
}

}  // namespace
