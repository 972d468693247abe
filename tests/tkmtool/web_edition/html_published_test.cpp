// The web edition as it is published and kept: served over http it installs and reads offline,
// its addresses are absolute under --base-url and left out without it, every digest it states is
// the bytes', its release record fits the project's schema, and the same archive gives the same
// edition byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "archive/content.h"
#include "common/edition_text.h"
#include "common/file_bytes.h"
#include "common/issue_loading.h"
#include "support/test_issue.h"
#include "support/tool_run.h"
#include "support/viewer_run.h"

using namespace tarnwick;

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::vector<std::string>> records(const std::string& output) {
  std::map<std::string, std::vector<std::string>> found;
  std::stringstream stream(output);
  for (std::string line; std::getline(stream, line);) {
    std::vector<std::string> fields;
    std::stringstream parts(line);
    for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
    if (fields.size() > 1 && fields[0] != "request")
      found[fields[0] + (fields[0] == "offline" ? " " + fields[1] : "")] = fields;
  }
  return found;
}

std::string html(const std::string& options, const std::string& archive, const std::string& folder) {
  const ToolResult run = runTkmtool("html " + options + " '" + archive + "' '" + folder + "' 2>&1");
  EXPECT_EQ(run.status, 0) << run.output;
  return run.output;
}

// Served on 127.0.0.1, the edition's worker keeps every file on the first visit; then, with the
// network gone and the server closed, three articles, the search and the live viewer still work.
// Back online with a new edition (its pages changed by a base URL, its pictures and music not),
// the new worker fetches exactly the files whose digests changed.
TEST(PublishedEdition, ReadsOfflineOnceVisited) {
  TestFolder place;
  const std::string folder = place.file("web");
  html("", DEMO_DIR "/tkm02.dat", folder);
  html("--base-url http://127.0.0.1/", DEMO_DIR "/tkm02.dat", place.file("next"));
  const std::vector<int> articles = {0, 5, 30};  // the first of ARTICLES, one further on, the first of ABOUT
  std::string pages;
  for (int n : articles) pages += " article-" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".html";
  const ToolResult run = runCommand("node " SOURCE_DIR "/tests/browser-support/offline_edition.js chromium '" + folder +
                                    "' --update '" + place.file("next") + "'" + pages);
  ASSERT_EQ(run.status, 0) << run.output;
  auto found = records(run.output);

  const std::vector<std::string>& worker = found["worker"];
  ASSERT_EQ(worker.size(), 4u) << run.output;
  EXPECT_EQ(worker[1], "activated");
  EXPECT_EQ(std::stoi(worker[2]), std::stoi(worker[3]) + 1) << "every listed file and the digests' record";
  const std::vector<std::string>& manifest = found["manifest"];
  ASSERT_EQ(manifest.size(), 6u) << run.output;
  EXPECT_EQ(manifest[1], "manifest.webmanifest");
  EXPECT_EQ(manifest[2], "0") << "manifest errors";
  EXPECT_EQ(manifest[4], "standalone");
  EXPECT_NE(manifest[5].find("192x192"), std::string::npos);

  int textCount = 0;
  std::string error;
  ASSERT_TRUE(loadIssue(DEMO_DIR "/tkm02.dat", "tkmtool html", textCount, error)) << error;
  for (int n : articles) {
    const std::string page = "article-" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".html";
    const std::vector<std::string>& offline = found["offline " + page];
    ASSERT_EQ(offline.size(), 4u) << page << "\n" << run.output;
    EXPECT_EQ(offline[2], "kept") << page;
    uint8_t colour = 0;
    std::string first;
    for (int line = 0; line < ContentState.Articles[n].lineCount && first.empty(); ++line)
      first = lineText(ContentState.Articles[n], line, colour);
    EXPECT_EQ(offline[3], first) << page;
  }
  ASSERT_EQ(found["offline search.html?q=the"].size(), 4u);
  EXPECT_EQ(found["offline search.html?q=the"][2], "kept");
  const std::vector<std::string>& update = found["update"];
  ASSERT_EQ(update.size(), 5u) << run.output;
  EXPECT_EQ(update[1], "1") << "the old cache is gone";
  EXPECT_EQ(update[4], "same") << update[2] << " files fetched, " << update[3] << " changed";
  EXPECT_GT(std::stoi(update[3]), 0);
  if (fs::exists(fs::path(folder) / "viewer.html")) {
    ASSERT_EQ(found["viewer"].size(), 3u) << run.output;
    EXPECT_EQ(found["viewer"][1], "0") << "the viewer's exit status";
    EXPECT_EQ(found["viewer"][2], "1") << "its capture";
  }
}

std::vector<std::string> pagesOf(const std::string& folder) {
  std::vector<std::string> pages;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".html" && entry.path().filename() != "viewer.html")
      pages.push_back(entry.path().filename().string());
  return pages;
}

// With --base-url every page names itself and its preview picture absolutely; without it those
// addresses are left out. An address that is not absolute http(s) is refused in one line.
TEST(PublishedEdition, BaseUrlGivesAbsoluteAddresses) {
  TestFolder place;
  writeIssue(place.path, standardIssue());
  const std::string archive = place.file("tkm02.dat");
  html("--base-url https://example.org/tarnwick", archive, place.file("hosted"));
  html("", archive, place.file("local"));
  for (const std::string& page : pagesOf(place.file("hosted"))) {
    const std::string hosted = readFile(place.file("hosted/" + page)), local = readFile(place.file("local/" + page));
    const std::string self = "https://example.org/tarnwick/" + (page == "index.html" ? "" : page);
    EXPECT_NE(hosted.find("<link rel=\"canonical\" href=\"" + self + "\">"), std::string::npos) << page;
    EXPECT_NE(hosted.find("<meta property=\"og:url\" content=\"" + self + "\">"), std::string::npos) << page;
    for (const char* picture : {"og:image\" content=\"", "twitter:image\" content=\""})
      EXPECT_NE(hosted.find(std::string(picture) + "https://example.org/tarnwick/screens/menu-1.png\""),
                std::string::npos)
          << page << " " << picture;
    for (const char* left : {"canonical", "og:url", "og:image", "twitter:image"})
      EXPECT_EQ(local.find(left), std::string::npos) << page << " " << left;
  }
  for (const char* bad : {"example.org/tarnwick", "ftp://example.org/", "https://", "https:///x",
                          "https://example.org/a b", "https://example.org/?q=1", "https://example.org/\"x", ""}) {
    const ToolResult run =
        runTkmtool("html --base-url '" + std::string(bad) + "' '" + archive + "' '" + place.file("bad") + "' 2>&1");
    EXPECT_EQ(run.status, 2) << bad;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_FALSE(fs::exists(place.file("bad"))) << bad;
  }
}

// The release record fits docs/release.schema.json, and every digest the edition states (the
// record's members, files and exports, the worker's list, SHA256SUMS, the colophon) is the one of
// the bytes it names; on the demo issue and on one with an article the viewer can't export and
// one whose save name is not ASCII.
TEST(PublishedEdition, EveryStatedDigestIsTheBytes) {
  TestFolder place;
  TestIssue issue = standardIssue();
  issue.articles[3].saveName = "../up.txt";
  issue.articles[4].saveName =
      "\x81"
      "BER.TXT";  // saved as "\u00FCBER.TXT", its code page character
  writeIssue(place.path, issue);
  for (const std::string& archive : {std::string(DEMO_DIR "/tkm02.dat"), place.file("tkm02.dat")}) {
    const std::string folder = place.file("web-" + std::to_string(archive.size()));
    html("", archive, folder);
    const ToolResult check = runCommand(PYTHON3_BIN " " SOURCE_DIR "/tests/tkmtool/web_edition/check_release.py '" +
                                        folder + "' " SOURCE_DIR "/docs/release.schema.json '" + archive + "' 2>&1");
    EXPECT_EQ(check.status, 0) << check.output;
    std::printf("[ figures  ] %s: %s", archive.c_str(), check.output.c_str());
  }
}

std::map<std::string, std::vector<uint8_t>> everyFile(const std::string& folder) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::string error;
    EXPECT_TRUE(readFileBytes(entry.path(), files[entry.path().lexically_relative(folder).string()], error)) << error;
  }
  return files;
}

// Written twice, into folders of other names and from a copy of the archive elsewhere, the
// edition is the same bytes: no date, no path inside.
TEST(PublishedEdition, WrittenTwiceIsTheSameBytes) {
  TestFolder first, second;
  fs::create_directory(second.file("elsewhere"));
  fs::copy_file(DEMO_DIR "/tkm02.dat", second.file("elsewhere/tkm02.dat"));
  fs::copy_file(DEMO_DIR "/tk_theme.xm", second.file("elsewhere/tk_theme.xm"));
  html("", DEMO_DIR "/tkm02.dat", first.file("one"));
  html("", second.file("elsewhere/tkm02.dat"), second.file("another name"));
  const auto one = everyFile(first.file("one")), other = everyFile(second.file("another name"));
  ASSERT_EQ(one.size(), other.size());
  for (const auto& [name, bytes] : one) {
    ASSERT_TRUE(other.count(name)) << name;
    EXPECT_TRUE(other.at(name) == bytes) << name;
  }
}

std::vector<uint8_t> rgbaPixels(const std::string& path) { return readPngPixels(path, true).bytes; }

// The app's icon is the desktop icon: for the demo issue, whose font is the console font the
// desktop icon is drawn with, the same pixels as the installed 256-pixel icon.
TEST(PublishedEdition, TheAppIconIsTheDesktopIcon) {
  TestFolder place;
  html("", DEMO_DIR "/tkm02.dat", place.file("web"));
  const std::vector<uint8_t> app = rgbaPixels(place.file("web/icons/icon-256.png"));
  const std::vector<uint8_t> desktop = rgbaPixels(DEMO_DIR "/../packaging/icons/256/tarnwick.png");
  ASSERT_EQ(app.size(), 256u * 256 * 4);
  EXPECT_TRUE(app == desktop);
  EXPECT_EQ(rgbaPixels(place.file("web/icons/icon-192.png")).size(), 192u * 192 * 4);
}

}  // namespace
