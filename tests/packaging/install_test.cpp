// Installing: the Debian package installed into a throwaway root by dpkg itself, its dependencies,
// the demo run through the launcher and the purge; the launcher's reading folder; the menu entry and
// its icon.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program_output.h"
#include "support/viewer_run.h"

using namespace tarnwick;

namespace fs = std::filesystem;

namespace {

// The demo issue's first article opened from the menu and saved with F2; it carries WELCOME.TXT.
constexpr const char* SaveTheFirstArticle =
    "at 20 key down Enter\nat 24 key up Enter\nat 80 key down Enter\nat 84 key up Enter\n"
    "at 120 key down F2\nat 124 key up F2\nat 140 quit\n";
constexpr const char* DemoExport = "WELCOME.TXT";

// Runs a launcher headless with its home folder in `home` and XDG_DATA_HOME as given.
ViewerResult runLauncher(const std::string& program, const std::string& home, const std::string& dataHome,
                         const std::string& script = "", const std::vector<std::string>& args = {}) {
  ViewerRun run;
  run.folder = home;
  run.script = script;
  run.args = args;
  run.environment = {{"HOME", home}, {"XDG_DATA_HOME", dataHome}};
  run.program = program;
  return runViewer(run);
}

ProgramRun mustRun(const std::string& program, const std::vector<std::string>& arguments) {
  ProgramRun run = runProgram(program, arguments, true);
  EXPECT_EQ(run.status, 0) << program << " failed:\n" << run.output;
  return run;
}

std::vector<std::string> wordsOf(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; std::getline(in, w, separator);) {
    w.erase(0, w.find_first_not_of(" \n"));
    w.erase(w.find_last_not_of(" \n") + 1);
    if (!w.empty()) out.push_back(w);
  }
  return out;
}

// dpkg working on a root of its own: the host's package database copied in (its status and file
// lists), so that dpkg checks the dependencies and the file ownership against what this machine has,
// while nothing outside the folder changes. Not being root is fine there, and every file is unpacked
// even where the host's dpkg leaves out documentation (as slim container images do).
struct ThrowawayRoot {
  TestFolder folder;
  std::string root = folder.file("root");

  ThrowawayRoot() {
    fs::path admin = fs::path(root) / "var/lib/dpkg";
    fs::create_directories(admin / "info");
    fs::create_directories(admin / "updates");
    fs::copy_file("/var/lib/dpkg/status", admin / "status");
    for (const auto& entry : fs::directory_iterator("/var/lib/dpkg/info"))
      if (entry.path().extension() == ".list") fs::copy_file(entry.path(), admin / "info" / entry.path().filename());
  }
  ProgramRun dpkg(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(),
                     {"--root=" + root, "--force-not-root", "--path-include=*", "--log=" + folder.file("dpkg.log")});
    return runProgram("dpkg", arguments, true);
  }
  // Files and links below the root, the package database left out.
  std::vector<std::string> installedFiles() const {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
      if (!entry.is_directory() && entry.path().string().find("/var/lib/dpkg/") == std::string::npos)
        files.push_back(entry.path().string());
    return files;
  }
};

// The package, made once per test program by cpack into a folder of its own; empty when that failed
// (the reason is in `made`).
struct Package {
  TestFolder folder;
  ProgramRun made = runProgram(
      CPACK_BIN, {"--config", std::string(BUILD_DIR) + "/CPackConfig.cmake", "-G", "DEB", "-B", folder.path}, true);
  std::string deb;
  Package() {
    for (const auto& entry : fs::directory_iterator(folder.path))
      if (entry.path().extension() == ".deb") deb = entry.path().string();
  }
};
const Package& package() {
  static Package made;
  return made;
}

std::string field(const std::string& name) {
  std::string value = runProgram("dpkg-deb", {"--field", package().deb, name}).output;
  return value.substr(0, value.find_last_not_of('\n') + 1);
}

// The control file names the project's version, and every library the programs are linked against
// (their direct NEEDED entries) comes from a package that it depends on.
TEST(DebianPackage, ControlFileHasTheVersionAndTheLinkedLibrariesPackages) {
  const std::string& deb = package().deb;
  ASSERT_FALSE(deb.empty()) << package().made.output;
  EXPECT_EQ(field("Package"), "tarnwick");
  EXPECT_EQ(field("Version"), TARNWICK_VERSION);
  EXPECT_EQ(field("Section"), "misc");
  EXPECT_EQ(fs::path(deb).filename().string().find("tarnwick_" TARNWICK_VERSION "_"), 0u);
  std::set<std::string> depends;
  for (const std::string& item : wordsOf(field("Depends"), ',')) depends.insert(item.substr(0, item.find(' ')));
  for (const char* program : {TARNWICK_BIN, TKMTOOL_BIN}) {
    std::istringstream dynamic(mustRun("readelf", {"--dynamic", program}).output);
    int needed = 0;
    for (std::string line; std::getline(dynamic, line);) {
      if (line.find("(NEEDED)") == std::string::npos) continue;
      ++needed;
      std::string soname = line.substr(line.find('[') + 1, line.find(']') - line.find('[') - 1);
      std::set<std::string> owners;
      std::istringstream found(runProgram("dpkg-query", {"--search", "*/" + soname}).output);
      for (std::string owner; std::getline(found, owner);) {
        std::string names = owner.substr(0, owner.find(": /"));
        for (const std::string& name : wordsOf(names, ',')) owners.insert(name.substr(0, name.find(':')));
      }
      bool covered = false;
      for (const std::string& owner : owners) covered = covered || depends.contains(owner);
      EXPECT_TRUE(covered) << program << " needs " << soname
                           << ", which no dependency ships; Depends: " << field("Depends");
    }
    EXPECT_GE(needed, 3) << program << ": the C and C++ libraries at least";
  }
}

// What lintian says of the package: no error, no warning, and in a release build the programs carry
// Debian's hardening (the hardening tags are only informational, so they are looked for by name;
// a debug or sanitizer build has none).
TEST(DebianPackage, LintianFindsNothingWrong) {
  const std::string& deb = package().deb;
  ASSERT_FALSE(deb.empty()) << package().made.output;
  if (runProgram("sh", {"-c", "command -v lintian"}).status != 0) GTEST_SKIP() << "lintian is not installed";
  ProgramRun lint = runProgram("lintian", {"--display-info", "--pedantic", deb}, true);
  std::string complaints;
  for (const std::string& line : wordsOf(lint.output, '\n'))
    if (line.starts_with("E: ") || line.starts_with("W: ") ||
        (HARDENED_BUILD && line.find(" hardening-") != std::string::npos))
      complaints += line + "\n";
  EXPECT_EQ(complaints, "") << lint.output;
}

// The newest changelog entry is the project's version, so that a new version gets its entry.
TEST(DebianPackage, ChangelogNamesTheVersion) {
  std::string changelog = readFile(std::string(SOURCE_DIR) + "/packaging/changelog");
  EXPECT_EQ(changelog.rfind("tarnwick (" TARNWICK_VERSION ") ", 0), 0u) << changelog.substr(0, changelog.find('\n'));
}

TEST(DebianPackage, InstallsRunsTheDemoAndPurgesCleanly) {
  const std::string& deb = package().deb;
  ASSERT_FALSE(deb.empty()) << package().made.output;
  ThrowawayRoot target;
  ProgramRun installed = target.dpkg({"--install", deb});
  ASSERT_EQ(installed.status, 0) << installed.output;
  for (const char* file : {"usr/bin/tarnwick", "usr/bin/tkmtool", "usr/bin/tarnwick-demo",
                           "usr/share/tarnwick/demo/tkm02.dat", "usr/share/tarnwick/demo/tk_theme.xm",
                           "usr/share/applications/tarnwick.desktop", "usr/share/icons/hicolor/48x48/apps/tarnwick.png",
                           "usr/share/man/man6/tarnwick.6.gz", "usr/share/man/man6/tarnwick-demo.6.gz",
                           "usr/share/man/man1/tkmtool.1.gz", "usr/share/man/man5/tarnwick-issue.5.gz",
                           "usr/share/doc/tarnwick/copyright", "usr/share/doc/tarnwick/changelog.gz"})
    EXPECT_TRUE(fs::exists(fs::path(target.root) / file)) << file;
  for (const char* file : {"usr/share/tarnwick/browser/viewer.html", "usr/share/tarnwick/browser/viewer.js"})
    EXPECT_EQ(fs::exists(fs::path(target.root) / file), *BROWSER_VIEWER_DIR != 0) << file;
  EXPECT_EQ(mustRun(target.root + "/usr/bin/tkmtool", {"--version"}).output, "tkmtool " TARNWICK_VERSION "\n");

  TestFolder home;
  ViewerResult run = runLauncher(target.root + "/usr/bin/tarnwick-demo", home.path, "", SaveTheFirstArticle);
  std::string reading = home.path + "/.local/share/tarnwick/demo";
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find(reading), std::string::npos) << run.out;
  EXPECT_FALSE(readFile(reading + "/" + DemoExport).empty());

  ProgramRun purged = target.dpkg({"--purge", "tarnwick"});
  ASSERT_EQ(purged.status, 0) << purged.output;
  EXPECT_EQ(target.installedFiles(), std::vector<std::string>{});
  EXPECT_NE(target.dpkg({"--status", "tarnwick"}).status, 0);
  // What the user made stays theirs.
  EXPECT_FALSE(readFile(reading + "/" + DemoExport).empty());
}

// --- The launcher, from a `cmake --install` into a folder ---

// The project installed once per test program, stripped, into a prefix with awkward characters;
// `run` says whether that worked.
struct Installation {
  TestFolder folder;
  std::string prefix = folder.file("prefix with 'quotes' and spaces");
  ProgramRun run = runProgram(CMAKE_BIN, {"--install", BUILD_DIR, "--prefix", prefix, "--strip"}, true);
};
const Installation& installation() {
  static Installation made;
  return made;
}

// --strip leaves the programs without their symbol tables; the launcher's page is a link to the
// viewer's, not a copy.
TEST(Installing, StripsTheProgramsAndLinksTheLaunchersPage) {
  const std::string& prefix = installation().prefix;
  ASSERT_EQ(installation().run.status, 0) << installation().run.output;
  for (const char* program : {"/bin/tarnwick", "/bin/tkmtool"}) {
    std::string sections = mustRun("readelf", {"--section-headers", prefix + program}).output;
    EXPECT_EQ(sections.find(".symtab"), std::string::npos) << program;
    EXPECT_EQ(sections.find(".debug_info"), std::string::npos) << program;
  }
  EXPECT_NE(mustRun("readelf", {"--section-headers", TARNWICK_BIN}).output.find(".symtab"), std::string::npos)
      << "the built viewer keeps its symbols";
  fs::path page = prefix + "/share/man/man6/tarnwick-demo.6.gz";
  ASSERT_TRUE(fs::is_symlink(page));
  EXPECT_EQ(fs::read_symlink(page), "tarnwick.6.gz");
}

// The installed manual pages, as man shows them at 80 columns: their sections in order, no warning
// from man, no line wider than the page, and nothing of the build tree or the tests.
TEST(Installing, ManualPagesHaveTheirSectionsAndFitThePage) {
  const std::string& prefix = installation().prefix;
  ASSERT_EQ(installation().run.status, 0) << installation().run.output;
  const std::vector<std::string> viewer = {"NAME",        "SYNOPSIS", "DESCRIPTION", "OPTIONS",  "KEYS",
                                           "ENVIRONMENT", "FILES",    "EXIT STATUS", "EXAMPLES", "SEE ALSO"};
  struct Page {
    const char* file;
    std::vector<std::string> sections;
  };
  const std::vector<Page> pages = {
      {"man6/tarnwick.6.gz", viewer},
      {"man6/tarnwick-demo.6.gz", viewer},
      {"man1/tkmtool.1.gz",
       {"NAME", "SYNOPSIS", "DESCRIPTION", "COMMANDS", "OPTIONS", "EXIT STATUS", "EXAMPLES", "SEE ALSO"}},
      {"man5/tarnwick-issue.5.gz",
       {"NAME", "SYNOPSIS", "DESCRIPTION", "A MINIMAL ISSUE", "THE MANIFEST", "THE SECTIONS", "ARTICLE TEXTS",
        "TEXT IN THE READER", "PICTURES", "FONT", "CHECKING AN ISSUE", "ROUND TRIPS", "SEE ALSO"}},
  };
  for (const Page& p : pages) {
    const std::string path = prefix + "/share/man/" + p.file;
    const std::string man = "MANWIDTH=80 man --warnings -l \"$0\"";
    ProgramRun warnings = runProgram("sh", {"-c", man + " 2>&1 >/dev/null", path});
    EXPECT_EQ(warnings.output, "") << p.file;
    ProgramRun shown = runProgram("sh", {"-c", man + " 2>/dev/null", path});
    ASSERT_EQ(shown.status, 0) << p.file;
    std::vector<std::string> headings;
    std::istringstream lines(shown.output);
    for (std::string line; std::getline(lines, line);) {
      size_t columns = 0;
      for (unsigned char c : line) columns += (c & 0xC0) != 0x80;  // UTF-8 characters
      EXPECT_LE(columns, 80u) << p.file << ": " << line;
      if (!line.empty() && line[0] != ' ' && line.find('(') == std::string::npos) headings.push_back(line);
    }
    EXPECT_EQ(headings, p.sections) << p.file;
    for (const char* foreign : {"build/", "bench", "TARNWICK_CARD", "TARNWICK_SCRIPT", "FORMAT.md", "README", "_test"})
      EXPECT_EQ(shown.output.find(foreign), std::string::npos) << p.file << " mentions " << foreign;
  }
}

// An installed tkmtool finds the browser viewer installed beside it, wherever the installation was
// moved: the edition's viewer.html is the installed one (marked here, so that it cannot be the build
// tree's). Where there is none, the edition is written without it and one line says so.
TEST(Installing, TkmtoolPutsTheInstalledBrowserViewerIntoAWebEdition) {
  const std::string& prefix = installation().prefix;
  ASSERT_EQ(installation().run.status, 0) << installation().run.output;
  const fs::path installed = fs::path(prefix) / "share/tarnwick/browser";
  const std::string built = BROWSER_VIEWER_DIR;
  ASSERT_EQ(fs::exists(installed), !built.empty()) << "installed where the browser viewer was built";
  TestFolder moved;
  fs::copy(prefix + "/bin", moved.file("bin"), fs::copy_options::recursive);
  fs::copy_file(std::string(BUILD_DIR) + "/demo/tkm02.dat", moved.file("tkm02.dat"));
  if (!built.empty()) {
    for (const char* name : {"viewer.html", "viewer.js"})
      EXPECT_EQ(readFile((installed / name).string()), readFile(built + "/" + name)) << name;
    fs::create_directories(moved.file("share/tarnwick"));
    fs::copy(installed, moved.file("share/tarnwick/browser"), fs::copy_options::recursive);
    std::ofstream(moved.file("share/tarnwick/browser/viewer.html"), std::ios::app) << "<!-- installed -->\n";
  }
  struct Case {
    const char* what;
    std::string chosen;  // TARNWICK_BROWSER_VIEWER
    bool viewer;         // the edition has viewer.html
  };
  fs::create_directories(moved.file("empty"));
  const std::vector<Case> cases = {
      {"the installed viewer", "", !built.empty()},
      {"TARNWICK_BROWSER_VIEWER naming a folder without one", moved.file("empty"), false},
  };
  for (const Case& c : cases) {
    const std::string web = moved.file(std::string("web ") + (c.chosen.empty() ? "installed" : "chosen"));
    ProgramRun html = runProgram(
        "env", {"TARNWICK_BROWSER_VIEWER=" + c.chosen, moved.file("bin/tkmtool"), "html", moved.file("tkm02.dat"), web},
        true);
    EXPECT_EQ(html.status, 0) << c.what << ": " << html.output;
    EXPECT_TRUE(fs::exists(web + "/index.html")) << c.what;
    EXPECT_EQ(fs::exists(web + "/viewer.html"), c.viewer) << c.what;
    if (c.viewer) {
      EXPECT_EQ(readFile(web + "/viewer.html"), readFile(moved.file("share/tarnwick/browser/viewer.html"))) << c.what;
    }
    const char* missing = "tkmtool html: no browser build of the viewer (scripts/build-browser); no viewer.html\n";
    EXPECT_EQ(html.output, c.viewer ? "" : missing) << c.what;
  }
}

TEST(Launcher, MakesTheReadingFolderAndStartsTheViewerThere) {
  const std::string& prefix = installation().prefix;
  ASSERT_EQ(installation().run.status, 0) << installation().run.output;
  struct Case {
    const char* what;
    std::string dataHome;  // XDG_DATA_HOME, below the test's home folder when it starts with "/"
    std::string folder;    // the reading folder expected, below the home folder
    std::vector<std::string> args;
    bool throughLink;  // started through a symbolic link in the home folder
  };
  const std::vector<Case> cases = {
      {"XDG_DATA_HOME empty", "", "/.local/share/tarnwick/demo", {}, false},
      {"XDG_DATA_HOME absolute, with blanks, a quote and a dash",
       "/my data/-it's",
       "/my data/-it's/tarnwick/demo",
       {},
       false},
      {"XDG_DATA_HOME relative is ignored", "relative/data", "/.local/share/tarnwick/demo", {}, false},
      {"arguments go to the viewer", "", "/.local/share/tarnwick/demo", {"/ns"}, false},
      {"started through a link", "", "/.local/share/tarnwick/demo", {}, true},
  };
  for (const Case& c : cases) {
    TestFolder home;
    std::string program = prefix + "/bin/tarnwick-demo";
    if (c.throughLink) {
      fs::create_symlink(program, home.file("tarnwick-demo"));
      program = home.file("tarnwick-demo");
    }
    std::string dataHome = c.dataHome.starts_with("/") ? home.path + c.dataHome : c.dataHome;
    ViewerResult run = runLauncher(program, home.path, dataHome, "at 0 capture start.png\nat 1 quit\n", c.args);
    std::string folder = home.path + c.folder;
    EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
    EXPECT_NE(run.out.find("reading the demo issue in " + folder + " "), std::string::npos)
        << c.what << ": " << run.out;
    EXPECT_EQ(run.out.find("Silence detected.") == std::string::npos, !c.args.empty()) << c.what;
    EXPECT_TRUE(readCapture(folder + "/start.png").ok) << c.what << ": the viewer did not run in the folder";
    for (const char* name : {"tkm02.dat", "tk_theme.xm"})
      EXPECT_EQ(fs::read_symlink(folder + "/" + name), fs::canonical(prefix + "/share/tarnwick/demo/" + name))
          << c.what;
  }
}

// The launcher's own links (into an installed demo issue, this one or an earlier one) are renewed;
// whatever else stands under the names is the user's and stays: a file, a link to the user's own
// issue, a link that leads nowhere.
TEST(Launcher, RenewsItsLinksAndKeepsTheUsersOwnFiles) {
  const std::string& prefix = installation().prefix;
  ASSERT_EQ(installation().run.status, 0) << installation().run.output;
  struct Case {
    const char* what;
    std::function<void(const TestFolder& home, const std::string& link)> make;  // of tkm02.dat
    bool renewed;
  };
  const std::vector<Case> cases = {
      {"an earlier installation's link",
       [](const TestFolder&, const std::string& link) {
         fs::create_symlink("/old/prefix/share/tarnwick/demo/tkm02.dat", link);
       },
       true},
      {"a link to the user's own issue",
       [&](const TestFolder& home, const std::string& link) {
         fs::copy_file(prefix + "/share/tarnwick/demo/tkm02.dat", home.file("mine.dat"));
         fs::create_symlink(home.file("mine.dat"), link);
       },
       false},
      {"a file of the user's",
       [&](const TestFolder&, const std::string& link) {
         fs::copy_file(prefix + "/share/tarnwick/demo/tkm02.dat", link);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestFolder home;
    const std::string folder = home.file(".local/share/tarnwick/demo");
    fs::create_directories(folder);
    c.make(home, folder + "/tkm02.dat");
    const fs::file_status before = fs::symlink_status(folder + "/tkm02.dat");
    const std::string pointed = fs::is_symlink(before) ? fs::read_symlink(folder + "/tkm02.dat").string() : "";
    std::ofstream(folder + "/tk_theme.xm") << "my own module";
    ViewerResult run = runLauncher(prefix + "/bin/tarnwick-demo", home.path, "", "at 1 quit\n");
    EXPECT_EQ(run.status, 0) << run.err;
    if (c.renewed) {
      EXPECT_EQ(fs::read_symlink(folder + "/tkm02.dat"), fs::canonical(prefix + "/share/tarnwick/demo/tkm02.dat"));
    } else {
      EXPECT_EQ(fs::symlink_status(folder + "/tkm02.dat").type(), before.type());
      if (!pointed.empty()) {
        EXPECT_EQ(fs::read_symlink(folder + "/tkm02.dat").string(), pointed);
      }
      EXPECT_NE(run.out.find("keeping your own " + folder + "/tkm02.dat"), std::string::npos) << run.out;
    }
    EXPECT_EQ(readFile(folder + "/tk_theme.xm"), "my own module");
    EXPECT_NE(run.out.find("keeping your own " + folder + "/tk_theme.xm"), std::string::npos) << run.out;
  }
}

// Without a home folder of the user's there is nowhere to read: one line of the launcher's own,
// status 1, and nothing made (a relative HOME would make folders below wherever it runs).
TEST(Launcher, WithoutAnAbsoluteHomeSaysSoAndMakesNothing) {
  const std::string& prefix = installation().prefix;
  ASSERT_EQ(installation().run.status, 0) << installation().run.output;
  const std::string launcher = prefix + "/bin/tarnwick-demo";
  const std::string why = ": no folder of yours to read the demo issue in\n";
  struct Case {
    const char* what;
    std::vector<std::string> env;  // for env(1), before the launcher
    std::string err;
  };
  const std::vector<Case> cases = {
      {"HOME unset", {"-u", "HOME", "XDG_DATA_HOME="}, "tarnwick-demo: HOME is not set" + why},
      {"HOME empty", {"HOME=", "XDG_DATA_HOME="}, "tarnwick-demo: HOME is not set" + why},
      {"HOME relative",
       {"HOME=rel/home", "XDG_DATA_HOME="},
       "tarnwick-demo: HOME (rel/home) is not an absolute folder name" + why},
      {"HOME missing",
       {"HOME=/nonexistent/home", "XDG_DATA_HOME="},
       "tarnwick-demo: HOME (/nonexistent/home) is not a folder" + why},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestFolder here;
    ViewerRun run;
    run.folder = here.path;
    run.program = "/usr/bin/env";
    run.args = c.env;
    run.args.push_back(launcher);
    const ViewerResult result = runViewer(run);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.err);
    EXPECT_FALSE(fs::exists("/nonexistent/home"));
    std::vector<std::string> made;
    for (const auto& entry : fs::directory_iterator(here.path)) made.push_back(entry.path().filename().string());
    for (const std::string& name : made) EXPECT_TRUE(name.ends_with(".txt")) << "made " << name;
  }
}

// A reading folder the user made read-only: with its links in place the viewer starts there; where
// a link or the folder itself cannot be made, one line says which and why. Root writes anywhere,
// so there the launcher runs without the capability that lets it.
TEST(Launcher, ReadsFromAReadOnlyFolderAndSaysWhatItCannotMake) {
  const std::string& prefix = installation().prefix;
  ASSERT_EQ(installation().run.status, 0) << installation().run.output;
  const std::string launcher = prefix + "/bin/tarnwick-demo";
  struct Case {
    const char* what;
    bool links;            // the links are in place
    const char* readOnly;  // below the home folder
    std::string err;       // with FOLDER for the reading folder; empty: the viewer runs
  };
  const std::vector<Case> cases = {
      {"links in place", true, ".local/share/tarnwick/demo", ""},
      {"no links", false, ".local/share/tarnwick/demo",
       "tarnwick-demo: cannot make the link FOLDER/tkm02.dat: Permission denied\n"},
      {"no reading folder", false, ".local/share",
       "tarnwick-demo: cannot make the reading folder FOLDER: Permission denied\n"},
  };
  for (const Case& c : cases) {
    TestFolder home;
    const std::string folder = home.file(".local/share/tarnwick/demo");
    fs::create_directories(c.links ? folder : home.file(c.readOnly));
    for (const char* name : {"tkm02.dat", "tk_theme.xm"})
      if (c.links) fs::create_symlink(fs::canonical(prefix + "/share/tarnwick/demo/" + name), folder + "/" + name);
    fs::permissions(home.file(c.readOnly), fs::perms(0555));
    ViewerRun run;
    run.folder = home.path;
    run.script = "at 1 quit\n";
    run.environment = {{"HOME", home.path}, {"XDG_DATA_HOME", ""}};
    run.program = launcher;
    if (geteuid() == 0) {
      run.program = "/usr/bin/setpriv";
      run.args = {"--bounding-set=-dac_override,-dac_read_search", "--inh-caps=-all", launcher};
    }
    ViewerResult result = runViewer(run);
    fs::permissions(home.file(c.readOnly), fs::perms(0755));
    std::string err = c.err;
    if (err.find("FOLDER") != std::string::npos) err.replace(err.find("FOLDER"), 6, folder);
    EXPECT_EQ(result.err, err) << c.what;
    EXPECT_EQ(result.status, c.err.empty() ? 0 : 1) << c.what;
    if (c.err.empty()) {
      EXPECT_NE(result.out.find(folder + " (read-only: F2 saves nothing there)\nSilence detected. \nOK\n"),
                std::string::npos)
          << c.what << ": " << result.out;
    }
  }
}

TEST(Launcher, SaysWhenTheDemoIssueIsMissing) {
  const std::string& prefix = installation().prefix;
  ASSERT_EQ(installation().run.status, 0) << installation().run.output;
  TestFolder copy;
  fs::create_directories(copy.file("bin"));
  fs::copy_file(prefix + "/bin/tarnwick-demo", copy.file("bin/tarnwick-demo"));
  ViewerResult run = runLauncher(copy.file("bin/tarnwick-demo"), copy.path, "");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("tarnwick-demo: the demo issue is missing: " + copy.path + "/share/tarnwick/demo/tkm02.dat"),
            std::string::npos)
      << run.err;
}

// --- The menu entry and its icon ---

TEST(DesktopEntry, IsValidAndStartsTheLauncher) {
  std::string entry = std::string(SOURCE_DIR) + "/packaging/tarnwick.desktop";
  ProgramRun valid = runProgram("desktop-file-validate", {entry}, true);
  EXPECT_EQ(valid.status, 0) << valid.output;
  EXPECT_EQ(valid.output, "");
  std::string text = readFile(entry);
  EXPECT_NE(text.find("\nExec=tarnwick-demo\n"), std::string::npos);
  EXPECT_NE(text.find("\nIcon=tarnwick\n"), std::string::npos);
}

TEST(DesktopIcon, EachSizeIsARoundedTileOnATransparentCorner) {
  for (int size : {48, 64, 128, 256}) {
    std::string path = std::string(BUILD_DIR) + "/packaging/icons/" + std::to_string(size) + "/tarnwick.png";
    const PngPixels png = readPngPixels(path, true);
    ASSERT_TRUE(png.ok) << path;
    EXPECT_EQ(png.width, size);
    EXPECT_EQ(png.height, size);
    const std::vector<uint8_t>& rgba = png.bytes;
    auto alpha = [&](int x, int y) { return rgba[(size_t(y) * size + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0) << size;
    EXPECT_EQ(alpha(size - 1, size - 1), 0) << size;
    EXPECT_EQ(alpha(size / 2, size / 2), 255) << size;
    EXPECT_EQ(alpha(size / 2, size / 16), 255) << size;  // the tile reaches near the edge
  }
}

}  // namespace
