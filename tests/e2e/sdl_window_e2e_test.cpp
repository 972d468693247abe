// The real SDL window on a virtual X server without a window manager (and in one test with one), driven with key and
// mouse events of the X server's test extension (xdotool), as a keyboard and mouse send them: held keys that never
// stick, the mouse capture and its release key, one pointer, full screen that fills the display with the page whole,
// "/m1" paced by the card's refresh, the scale clamped to the display, the minimum size and no software rasterizer on
// either presentation path, a hidden window that costs nothing, the window's place remembered, the wheel scrolling as
// the arrow keys, and what needs no display. Skipped only where Xvfb or xdotool is not installed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/viewer_run.h"

#ifdef TARNWICK_TEST_XFIXES
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#endif

using namespace tarnwick;

namespace {

using namespace std::chrono_literals;

constexpr int ScreenWidth = 1600, ScreenHeight = 1200;

bool installed(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
  }
  return text;
}

// A child process with its own environment and its output in files; killed if still running.
struct Process {
  pid_t pid = -1;
  int status = -1;
  Process(const std::string& folder, const std::vector<std::string>& argv,
          const std::vector<std::pair<std::string, std::string>>& environment) {
    pid = fork();
    if (pid != 0) return;
    int out = open((folder + "/out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open((folder + "/err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(127);
    dup2(out, 1);
    dup2(err, 2);
    for (const auto& [name, value] : environment) {
      if (value.empty())
        unsetenv(name.c_str());
      else
        setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  Process(const Process&) = delete;
  ~Process() {
    if (running()) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
  }
  bool running() {
    if (pid <= 0 || status != -1) return false;
    int result = 0;
    if (waitpid(pid, &result, WNOHANG) == 0) return true;
    status = WIFEXITED(result) ? WEXITSTATUS(result) : 128;
    return false;
  }
  bool endsWithin(std::chrono::milliseconds time) {
    for (auto end = std::chrono::steady_clock::now() + time; std::chrono::steady_clock::now() < end;) {
      if (!running()) return true;
      std::this_thread::sleep_for(20ms);
    }
    return !running();
  }
  // Processor time used so far, in seconds: by the whole process, or by its first thread alone
  // (the one SDL and the window run on).
  double cpuSeconds(bool firstThreadOnly = false) const {
    const std::string task = firstThreadOnly ? "/task/" + std::to_string(pid) : "";
    std::ifstream stat("/proc/" + std::to_string(pid) + task + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
      if (i >= 14) ticks += std::stod(field);
    return ticks / double(sysconf(_SC_CLK_TCK));
  }
  int threads() const {
    int count = 0;
    for ([[maybe_unused]] const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task"))
      ++count;
    return count;
  }
};

// Xvfb without a window manager, its screen kept in a file (XWD) for reading back.
struct XServer {
  TestFolder screenFolder;
  std::string display;
  std::unique_ptr<Process> server;
  XServer() {
    const std::string numberFile = screenFolder.file("display");
    const std::string size = std::to_string(ScreenWidth) + "x" + std::to_string(ScreenHeight) + "x24";
    // Xvfb writes the display number it took to descriptor 3.
    server = std::make_unique<Process>(
        screenFolder.path,
        std::vector<std::string>{"/bin/sh", "-c",
                                 "exec Xvfb -displayfd 3 -screen 0 " + size + " -fbdir . -nolisten tcp 3>display"},
        std::vector<std::pair<std::string, std::string>>{});
    for (int i = 0; i < 100 && display.empty(); ++i) {
      std::this_thread::sleep_for(50ms);
      std::string number = readFile(numberFile);
      if (!number.empty() && number.back() == '\n') display = ":" + number.substr(0, number.size() - 1);
    }
  }
  std::string xdotool(const std::string& arguments) const {
    return output("DISPLAY=" + display + " xdotool " + arguments + " 2>/dev/null");
  }
  // The screen as 0xRRGGBB values.
  std::vector<uint32_t> screen() const {
    const std::string file = readFile(screenFolder.file("Xvfb_screen0"));
    auto word = [&](size_t at) {
      return uint32_t(uint8_t(file[at])) << 24 | uint32_t(uint8_t(file[at + 1])) << 16 |
             uint32_t(uint8_t(file[at + 2])) << 8 | uint8_t(file[at + 3]);
    };
    std::vector<uint32_t> pixels;
    if (file.size() < 100 || word(44) != 32) return pixels;  // 32 bits per pixel expected
    const size_t start = word(0) + size_t(word(76)) * 12, line = word(48);
    for (int y = 0; y < ScreenHeight; ++y)
      for (int x = 0; x < ScreenWidth; ++x) {
        const size_t at = start + y * line + size_t(x) * 4;
        pixels.push_back(uint32_t(uint8_t(file[at + 2])) << 16 | uint32_t(uint8_t(file[at + 1])) << 8 |
                         uint8_t(file[at]));
      }
    return pixels;
  }
};

struct Geometry {
  int x = -1, y = -1, width = -1, height = -1;
  bool operator==(const Geometry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Geometry& g) {
  return out << g.width << "x" << g.height << " at " << g.x << "," << g.y;
}

// The widening the window applies to a page pixel, as 0xRRGGBB.
uint32_t widened(uint16_t p) {
  const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
  return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// Where two pages differ in the contents list's rows, counting only the coloured pixels of its
// titles (the falling particles, white and grey, pass across it all the time; a moved highlight
// changes thousands).
int listTitlesDiffer(const Capture& a, const Capture& b) {
  auto coloured = [](uint16_t p) {
    const int r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
    return std::max({r, g, b}) - std::min({r, g, b}) > 80;
  };
  int differ = 0;
  for (int y = 240; y < 350; ++y)
    for (int x = 8; x < 300; ++x) differ += (coloured(a.at(x, y)) || coloured(b.at(x, y))) && a.at(x, y) != b.at(x, y);
  return differ;
}

// How many rows the reader's text moved up from `before` to `after`: the shift that brings most of
// the bright (text) pixels of one onto the other, left of the pointer's parking column excluded.
int textShift(const Capture& before, const Capture& after) {
  auto bright = [](uint16_t p) { return (p >> 11) > 20 && ((p >> 5) & 63) > 40; };
  int best = 0, bestCount = -1;
  for (int shift = -80; shift <= 80; ++shift) {
    int count = 0;
    for (int y = std::max(120, shift); y < std::min(420, 480 + shift); ++y)
      for (int x = 24; x < 640; ++x) count += bright(before.at(x, y)) && bright(after.at(x, y - shift));
    if (count > bestCount) best = shift, bestCount = count;
  }
  return best;
}

class SdlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!installed("Xvfb") || !installed("xdotool")) GTEST_SKIP() << "Xvfb and xdotool are not installed";
    x = std::make_unique<XServer>();
    ASSERT_FALSE(x->display.empty()) << "Xvfb did not start";
    std::filesystem::copy_file(std::string(DEMO_DIR) + "/tkm02.dat", folder.file("tkm02.dat"));
  }

  std::unique_ptr<Process> start(std::vector<std::string> args,
                                 std::vector<std::pair<std::string, std::string>> environment) {
    args.insert(args.begin(), TARNWICK_BIN);
    environment.push_back({"DISPLAY", x->display});
    environment.push_back({"TARNWICK_VIDEO", ""});
    environment.push_back({"TARNWICK_SCREENSHOTS", folder.path});
    environment.push_back({"XDG_CONFIG_HOME", folder.file("config")});
    // In the sanitizer build: the window system's libraries (D-Bus, the GL driver SDL loads and
    // unloads) keep memory until the process ends; the viewer's own code is leak-checked headless.
    environment.push_back({"LSAN_OPTIONS", "detect_leaks=0"});
    auto viewer = std::make_unique<Process>(folder.path, args, environment);
    // The window may be made again for its renderer before it is shown: its id counts when it stays.
    window.clear();
    std::string seen;
    for (int i = 0; i < 200 && (window.empty() || window != seen) && viewer->running(); ++i) {
      std::this_thread::sleep_for(100ms);
      seen = window;
      window = x->xdotool("search --name '^Tarnwick'");
      window = window.substr(0, window.find('\n'));
    }
    // Keys go where the focus is; without a window manager nobody else moves it, with one it is
    // asked for.
    if (!window.empty()) x->xdotool((windowManager ? "windowactivate --sync " : "windowfocus --sync ") + window);
    std::this_thread::sleep_for(300ms);  // the first frames
    return viewer;
  }

  Geometry geometry() const {
    Geometry g;
    std::sscanf(x->xdotool("getwindowgeometry " + window).c_str(),
                "Window %*s Position: %d,%d (screen: %*d) Geometry: %dx%d", &g.x, &g.y, &g.width, &g.height);
    return g;
  }
  void key(const std::string& action) const {
    x->xdotool(action);
    std::this_thread::sleep_for(100ms);
  }
  // Held across a few frames: a key pressed and released between two frames is never seen.
  void tap(const std::string& name) const {
    key("keydown " + name);
    key("keyup " + name);
  }
  // The menu's first section, then its first article: nothing on that page moves.
  void openFirstArticle() const {
    tap("Return");
    std::this_thread::sleep_for(300ms);
    tap("Return");
    std::this_thread::sleep_for(300ms);
  }
  // The page as F12 saves it now.
  Capture screenshot() {
    tap("F12");
    std::this_thread::sleep_for(300ms);
    char name[32];
    std::snprintf(name, sizeof name, "tarnwick-%04d.png", ++screenshots);
    return readCapture(folder.file(name));
  }
  // Wheel steps away from the user (Up) or towards (Down), one at a time as a hand turns it.
  void wheel(int steps) const {
    for (int i = 0; i < std::abs(steps); ++i) key(steps > 0 ? "click 4" : "click 5");
    std::this_thread::sleep_for(500ms);
  }
  // Openbox on the X server, once it has said it serves the screen; false when it is not installed.
  bool startWindowManager() {
    if (!installed("openbox")) return false;
    windowManager = std::make_unique<Process>(
        x->screenFolder.path, std::vector<std::string>{"/bin/sh", "-c", "exec openbox --sm-disable"},
        std::vector<std::pair<std::string, std::string>>{{"DISPLAY", x->display}});
    for (int i = 0; i < 100; ++i) {
      if (output("DISPLAY=" + x->display + " xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") !=
          std::string::npos)
        return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
  std::string sizeHints() const {
    return output("DISPLAY=" + x->display + " xprop -id " + window + " WM_NORMAL_HINTS");
  }

  std::unique_ptr<XServer> x;
  TestFolder folder;
  std::string window;
  int screenshots = 0;
  std::unique_ptr<Process> windowManager;
};

// Enter held, Alt pressed while it repeats: no full screen, Enter's release reaches the program,
// and Esc leaves the reader, the list and the program.
TEST_F(SdlWindowTest, HeldKeysNeverStick) {
  auto viewer = start({"/ns"}, {{"TARNWICK_SCALE", "1"}});
  ASSERT_FALSE(window.empty());
  key("keydown Return");
  std::this_thread::sleep_for(400ms);  // the list, then the reader
  key("keydown Alt_L");
  key("keydown Return");  // a repeat of the held key, now with Alt
  key("keyup Return");
  key("keyup Alt_L");
  EXPECT_EQ(geometry().width, 640);
  for (int press = 0; press < 3; ++press) {
    tap("Escape");
    std::this_thread::sleep_for(300ms);  // more than three ticks: each press is a paced action
  }
  ASSERT_TRUE(viewer->endsWithin(3s)) << "Esc did not leave: a key stuck";
  EXPECT_EQ(viewer->status, 0);
}

// The first click captures the mouse and the title says how to release it; Ctrl+F10 does.
TEST_F(SdlWindowTest, CapturedMouseIsReleasedWithCtrlF10) {
  auto viewer = start({"/ns"}, {{"TARNWICK_SCALE", "1"}});
  ASSERT_FALSE(window.empty());
  x->xdotool("mousemove --window " + window + " 320 240");
  key("click 1");
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(x->xdotool("getwindowname " + window), "Tarnwick (Ctrl+F10 releases the mouse)\n");
  key("keydown ctrl");
  tap("F10");
  key("keyup ctrl");
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(x->xdotool("getwindowname " + window), "Tarnwick\n");
}

// Without a window manager F11 covers the display: the page at twice its size in the middle,
// pixel for pixel the page (as F12 saves it) widened, the rest black; F11 again gives the window back.
TEST_F(SdlWindowTest, FullScreenWithoutWindowManager) {
  auto viewer = start({"/ns"}, {{"TARNWICK_SCALE", "1"}});
  ASSERT_FALSE(window.empty());
  openFirstArticle();
  tap("F11");
  std::this_thread::sleep_for(500ms);
  const Geometry full = geometry();
  EXPECT_EQ(full.width, ScreenWidth);
  EXPECT_EQ(full.height, ScreenHeight);
  tap("F12");
  std::this_thread::sleep_for(300ms);
  const std::vector<uint32_t> screen = x->screen();
  const Capture page = readCapture(folder.file("tarnwick-0001.png"));
  ASSERT_TRUE(page.ok) << readFile(folder.file("err.txt"));
  ASSERT_EQ(screen.size(), size_t(ScreenWidth) * ScreenHeight);
  const int left = (ScreenWidth - 1280) / 2, top = (ScreenHeight - 960) / 2;
  int wrong = 0;
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x) {
      const bool inside = x >= left && x < left + 1280 && y >= top && y < top + 960;
      const uint32_t expected = inside ? widened(page.at((x - left) / 2, (y - top) / 2)) : 0;
      wrong += screen[size_t(y) * ScreenWidth + x] != expected;
    }
  EXPECT_EQ(wrong, 0);
  tap("F11");
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(geometry().width, 640);
  EXPECT_EQ(geometry().height, 480);
}

// On the default path (OpenGL on Mesa's software rasterizer is all this X server offers) as with
// SDL's software renderer named, the window keeps its minimum size of one page, and no renderer's
// threads are started (the viewer has its main thread, the program's, the timer's and SDL's own).
TEST_F(SdlWindowTest, MinimumSizeAndNoRasterizerOnEveryPath) {
  for (const char* renderer : {"", "software"}) {
    for (const char* scale : {"1", "2"}) {
      auto viewer = start({"/ns"}, {{"TARNWICK_SCALE", scale}, {"SDL_RENDER_DRIVER", renderer}});
      ASSERT_FALSE(window.empty());
      EXPECT_NE(sizeHints().find("program specified minimum size: 640 by 480"), std::string::npos)
          << "renderer '" << renderer << "' scale " << scale << ": " << sizeHints();
      EXPECT_LE(viewer->threads(), 6) << "renderer '" << renderer << "' scale " << scale;
    }
  }
}

// The host's arrow never shows over the window, where the program draws its pointer: not before
// the first click, not while the mouse is captured, not after Ctrl+F10; beside the window it does.
TEST_F(SdlWindowTest, OnePointerAtATime) {
#ifdef TARNWICK_TEST_XFIXES
  auto viewer = start({"/ns"}, {{"TARNWICK_SCALE", "1"}});
  ASSERT_FALSE(window.empty());
  Display* display = XOpenDisplay(x->display.c_str());
  ASSERT_NE(display, nullptr);
  auto arrowShown = [&] {
    XSync(display, False);
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == nullptr) return true;
    bool opaque = false;
    for (int i = 0; i < image->width * image->height; ++i) opaque |= (image->pixels[i] >> 24) != 0;
    XFree(image);
    return opaque;
  };
  x->xdotool("mousemove 5 5");
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(arrowShown()) << "beside the window";
  x->xdotool("mousemove --window " + window + " 320 240");
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(arrowShown()) << "before the first click";
  key("click 1");
  EXPECT_FALSE(arrowShown()) << "captured";
  key("keydown ctrl");
  tap("F10");
  key("keyup ctrl");
  EXPECT_EQ(x->xdotool("getwindowname " + window), "Tarnwick\n");
  EXPECT_FALSE(arrowShown()) << "released";
  XCloseDisplay(display);
#else
  GTEST_SKIP() << "built without the X fixes library";
#endif
}

// Hidden, the window shows nothing and its thread sleeps while the program runs on; shown again
// it has the page as it is now, pixel for pixel.
TEST_F(SdlWindowTest, HiddenWindowCostsNothing) {
  auto viewer = start({"/ns"}, {{"TARNWICK_SCALE", "1"}});
  ASSERT_FALSE(window.empty());
  openFirstArticle();
  x->xdotool("windowunmap --sync " + window);
  std::this_thread::sleep_for(300ms);
  const double windowBefore = viewer->cpuSeconds(true), allBefore = viewer->cpuSeconds();
  std::this_thread::sleep_for(3s);
  const double windowUsed = viewer->cpuSeconds(true) - windowBefore, allUsed = viewer->cpuSeconds() - allBefore;
  EXPECT_LT(windowUsed, 0.03) << "the window's thread used more than 1% of a core while hidden";
  EXPECT_GT(allUsed - windowUsed, 0.0) << "the program stopped";
  std::printf("hidden for 3 s: window thread %.2f s, whole viewer %.2f s of processor time\n", windowUsed, allUsed);
  x->xdotool("windowmap --sync " + window);
  x->xdotool("windowfocus --sync " + window);
  std::this_thread::sleep_for(300ms);
  const Capture page = screenshot();
  ASSERT_TRUE(page.ok) << readFile(folder.file("err.txt"));
  const Geometry at = geometry();
  const std::vector<uint32_t> screen = x->screen();
  ASSERT_EQ(screen.size(), size_t(ScreenWidth) * ScreenHeight);
  int wrong = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) wrong += screen[size_t(y + at.y) * ScreenWidth + x + at.x] != widened(page.at(x, y));
  EXPECT_EQ(wrong, 0);
}

// The place, size and full screen are as they were left; deleting the file forgets them.
TEST_F(SdlWindowTest, WindowIsRememberedBetweenRuns) {
  const Geometry moved{100, 150, 800, 600};
  {
    auto viewer = start({"/ns"}, {});
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(geometry(), (Geometry{160, 120, 1280, 960})) << "the first run: centred, as large as fits";
    x->xdotool("windowsize --sync " + window + " 800 600");
    x->xdotool("windowmove --sync " + window + " 100 150");
    std::this_thread::sleep_for(300ms);
    tap("Escape");
    ASSERT_TRUE(viewer->endsWithin(5s));
  }
  {
    auto viewer = start({"/ns"}, {});
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(geometry(), moved);
    tap("F11");
    std::this_thread::sleep_for(500ms);
    tap("Escape");
    ASSERT_TRUE(viewer->endsWithin(5s));
  }
  {
    auto viewer = start({"/ns"}, {});
    ASSERT_FALSE(window.empty());
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(geometry(), (Geometry{0, 0, ScreenWidth, ScreenHeight})) << "left in full screen";
    tap("F11");
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(geometry(), moved) << "back from full screen";
    tap("Escape");
    ASSERT_TRUE(viewer->endsWithin(5s));
  }
  EXPECT_EQ(readFile(folder.file("err.txt")), "");
  std::filesystem::remove(folder.file("config/tarnwick/window"));
  auto viewer = start({"/ns"}, {});
  ASSERT_FALSE(window.empty());
  EXPECT_EQ(geometry(), (Geometry{160, 120, 1280, 960})) << "forgotten";
}

// A remembered window file that would wait or never end neither holds up the window nor the end:
// the window opens as new, the file is said in one line and is left as it was, and the first
// termination signal ends the run through the normal shutdown.
TEST_F(SdlWindowTest, HostileWindowFileNeitherWaitsNorGrows) {
  const std::string path = folder.file("config/tarnwick/window");
  std::filesystem::create_directories(folder.file("config/tarnwick"));
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* said;
  };
  const Case cases[] = {
      {"a FIFO", [&] { mkfifo(path.c_str(), 0600); }, "(a FIFO, not a regular file)"},
      {"a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", path); },
       "(a device, not a regular file)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path);
    c.make();
    auto viewer = start({"/ns"}, {});
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(geometry(), (Geometry{160, 120, 1280, 960})) << "opened as new";
    kill(viewer->pid, SIGTERM);
    ASSERT_TRUE(viewer->endsWithin(3s));
    EXPECT_EQ(viewer->status, 128 + SIGTERM);
    const std::string err = readFile(folder.file("err.txt"));
    EXPECT_EQ(err, "tarnwick: cannot read " + path + " " + c.said + "\ntarnwick: cannot remember the window in " +
                       path + " " + c.said + "\n");
    EXPECT_FALSE(std::filesystem::is_regular_file(path));
  }
}

// With a window manager: it keeps the window at least one page large, a minimised window's thread
// sleeps, and the window opens again where it was left (inside the manager's frame, not moved by it).
TEST_F(SdlWindowTest, WithAWindowManager) {
  if (!startWindowManager()) GTEST_SKIP() << "openbox is not installed";
  Geometry left;
  {
    auto viewer = start({"/ns"}, {{"TARNWICK_SCALE", "1"}});
    ASSERT_FALSE(window.empty());
    x->xdotool("windowsize " + window + " 500 300");  // (never reached: no --sync)
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(geometry().width, 640);
    EXPECT_EQ(geometry().height, 480);
    x->xdotool("windowminimize --sync " + window);
    std::this_thread::sleep_for(300ms);
    const double before = viewer->cpuSeconds(true);
    std::this_thread::sleep_for(2s);
    EXPECT_LT(viewer->cpuSeconds(true) - before, 0.02) << "the window's thread used more than 1% of a core minimised";
    x->xdotool("windowactivate --sync " + window);
    x->xdotool("windowmove --sync " + window + " 100 150");
    std::this_thread::sleep_for(300ms);
    left = geometry();
    tap("Escape");
    ASSERT_TRUE(viewer->endsWithin(5s));
  }
  auto viewer = start({"/ns"}, {});
  ASSERT_FALSE(window.empty());
  std::this_thread::sleep_for(1s);  // the manager's frame, then the move inside it
  EXPECT_EQ(geometry(), left);
}

// Each wheel step is a press of Up or Down: the reader's text glides a little and back, and the
// list's highlight moves one row and back, as with the keys.
TEST_F(SdlWindowTest, WheelScrollsAsTheArrowKeys) {
  auto viewer = start({"/ns"}, {{"TARNWICK_SCALE", "1"}});
  ASSERT_FALSE(window.empty());
  x->xdotool("mousemove --window " + window + " 320 240");
  tap("Return");
  std::this_thread::sleep_for(1s);  // the list, slid in
  const Capture list = screenshot();
  wheel(-1);
  const Capture listMoved = screenshot();
  wheel(1);
  const Capture listBack = screenshot();
  ASSERT_TRUE(list.ok && listMoved.ok && listBack.ok);
  const int listMovedBy = listTitlesDiffer(list, listMoved), listBackBy = listTitlesDiffer(list, listBack);
  EXPECT_GT(listMovedBy, 500) << "the highlight did not move";
  EXPECT_LT(listBackBy, 50) << "the highlight did not come back (" << listMovedBy << " pixels moved)";

  tap("Return");
  std::this_thread::sleep_for(500ms);
  const Capture top = screenshot();
  wheel(-3);
  const Capture down = screenshot();
  wheel(3);
  const Capture back = screenshot();
  std::this_thread::sleep_for(300ms);
  const Capture still = screenshot();
  ASSERT_TRUE(top.ok && down.ok && back.ok && still.ok);
  // A press lasts a few frames, a unit (2 rows) each; how many depends on how busy the machine is.
  const int moved = textShift(top, down), movedBack = textShift(down, back);
  EXPECT_GT(moved, 0) << "the text did not move up";
  EXPECT_LT(moved, 80) << "more than three short presses' worth";
  EXPECT_LT(movedBack, 0) << "the text did not come back down";
  EXPECT_LT(std::abs(textShift(top, back)), moved) << "moved " << moved << ", back " << movedBack;
  EXPECT_EQ(back.pixels, still.pixels) << "the text still moves: a key stayed down";
}

// "/m1" copies its pages at the card's refresh instead of as fast as it can: the program sleeps
// most of the time rather than filling a core.
TEST_F(SdlWindowTest, OneMegabyteModeIsPacedByTheRefresh) {
  auto viewer = start({"/ns", "/m1"}, {{"TARNWICK_SCALE", "1"}});
  ASSERT_FALSE(window.empty());
  const double before = viewer->cpuSeconds();
  std::this_thread::sleep_for(1500ms);
  EXPECT_LT(viewer->cpuSeconds() - before, 0.75) << "more than half a core over 1.5 s";
}

TEST_F(SdlWindowTest, StartsInFullScreenWithoutWindowManager) {
  auto viewer = start({"/ns"}, {{"TARNWICK_FULLSCREEN", "1"}});
  ASSERT_FALSE(window.empty());
  std::this_thread::sleep_for(300ms);
  const Geometry full = geometry();
  EXPECT_EQ(full.x, 0);
  EXPECT_EQ(full.y, 0);
  EXPECT_EQ(full.width, ScreenWidth);
  EXPECT_EQ(full.height, ScreenHeight);
}

TEST_F(SdlWindowTest, ScaleLargerThanTheDisplayIsClamped) {
  auto viewer = start({"/ns"}, {{"TARNWICK_SCALE", "9"}});
  ASSERT_FALSE(window.empty());
  EXPECT_EQ(geometry().width, 1280);
  const std::string err = readFile(folder.file("err.txt"));
  EXPECT_NE(err.find("TARNWICK_SCALE=9 does not fit the display"), std::string::npos) << err;
}

// The help, and a video setting the viewer does not know, need no display.
TEST_F(SdlWindowTest, WhatNeedsNoDisplay) {
  Process help(folder.path, {TARNWICK_BIN, "/h"}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"TARNWICK_VIDEO", ""}});
  ASSERT_TRUE(help.endsWithin(10s));
  EXPECT_EQ(help.status, 1);
  EXPECT_EQ(readFile(folder.file("out.txt")).rfind(" [Tarnwick] Issue #02\n", 0), 0u);
  EXPECT_EQ(readFile(folder.file("err.txt")), "");

  Process unknown(folder.path, {TARNWICK_BIN}, {{"TARNWICK_VIDEO", "sdl2"}});
  ASSERT_TRUE(unknown.endsWithin(10s));
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(readFile(folder.file("err.txt")),
            "tarnwick: TARNWICK_VIDEO must be \"sdl\" or \"headless\", not \"sdl2\"\n");

  Process noDisplay(folder.path, {TARNWICK_BIN, "/ns"},
                    {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"TARNWICK_VIDEO", ""}});
  ASSERT_TRUE(noDisplay.endsWithin(20s));
  EXPECT_EQ(noDisplay.status, 1);
  const std::string err = readFile(folder.file("err.txt"));
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(err.rfind("tarnwick: no display available", 0), 0u) << err;
}

}  // namespace
