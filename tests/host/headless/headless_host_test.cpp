// The headless host: its script's lines and file, and runs of the real viewer through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "host/headless/script.h"
#include "support/test_issue.h"
#include "support/viewer_run.h"

using namespace tarnwick;

namespace {

// Every field beyond the frame and action stays at its value-initialized default. The comparison
// below checks all fields, so a parser that fills in one the line never mentioned fails.
ScriptCommand expect(uint64_t frame, ScriptAction action) {
  ScriptCommand command{};
  command.frame = frame;
  command.action = action;
  return command;
}
// make is the scan code without its prefix. extended stands for the E0h prefix, so GreyPageDown is
// expected as 0x51 with true and Escape as 0x01 with false.
ScriptCommand expectKey(uint64_t frame, ScriptAction action, uint8_t make, bool extended) {
  ScriptCommand command = expect(frame, action);
  command.key = {make, extended};
  return command;
}

TEST(Script, LinesAndTheirCommands) {
  // Coordinates come back as written, negative ones included: the parser neither clamps nor
  // refuses them.
  ScriptCommand mouse = expect(5, ScriptAction::Mouse);
  mouse.x = -10;
  mouse.y = 700;
  ScriptCommand right = expect(5, ScriptAction::ButtonDown);
  right.button = 2;
  ScriptCommand left = expect(6, ScriptAction::ButtonUp);
  left.button = 1;
  ScriptCommand capture = expect(7, ScriptAction::Capture);
  // A file name may hold a space, so it runs to the end of the line. The blank that ends the
  // script line below is not part of it.
  capture.file = "shots/menu one.png";
  // Besides one line for each kind of command, these cover what the parser must tolerate: a
  // leading tab, a trailing blank or carriage return, a comment after the command, and a key given
  // as a hex code instead of a name.
  const std::vector<std::pair<std::string, ScriptCommand>> good = {
      {"at 0 key down Escape", expectKey(0, ScriptAction::KeyDown, 0x01, false)},
      {"at 12 key up GreyPageDown  # grey keys carry E0h", expectKey(12, ScriptAction::KeyUp, 0x51, true)},
      {"at 3 key down 0x2A", expectKey(3, ScriptAction::KeyDown, 0x2A, false)},
      {"at 3 key down S\r", expectKey(3, ScriptAction::KeyDown, 0x1F, false)},
      {"at 5 mouse -10 700", mouse},
      {"at 5 button right down", right},
      {"at 6 button left up", left},
      {"at 7 capture shots/menu one.png ", capture},
      {"\tat 9 quit", expect(9, ScriptAction::Quit)},
  };
  for (const auto& [line, want] : good) {
    SCOPED_TRACE(line);
    ScriptCommand command{};
    // Starts as the opposite of what is expected, so the parser has to set it. The blank lines
    // below start from true for the same reason.
    bool isCommand = false;
    std::string error;
    ASSERT_TRUE(parseScriptLine(line, command, isCommand, error)) << error;
    EXPECT_TRUE(isCommand);
    EXPECT_EQ(command.frame, want.frame);
    EXPECT_EQ(command.action, want.action);
    EXPECT_EQ(command.key.make, want.key.make);
    EXPECT_EQ(command.key.extended, want.key.extended);
    EXPECT_EQ(command.x, want.x);
    EXPECT_EQ(command.y, want.y);
    EXPECT_EQ(command.button, want.button);
    EXPECT_EQ(command.file, want.file);
  }
  // A line without a command is a success, not an error; only isCommand tells the caller to skip
  // it.
  for (const std::string line : {"", "   # a comment", "\r"}) {
    ScriptCommand command{};
    bool isCommand = true;
    std::string error;
    EXPECT_TRUE(parseScriptLine(line, command, isCommand, error));
    EXPECT_FALSE(isCommand) << line;
  }
  // Each line breaks one rule: a frame that is negative, not a number or too big for 64 bits
  // (twenty nines), a missing part, an unknown word, a key code of 0x80 or 0xE0, or words left
  // over after a complete command.
  const std::vector<std::string> bad = {
      "at -1 quit",
      "at x quit",
      "at 1",
      "quit",
      "at 1 key down Home",
      "at 1 key down 0x80",
      "at 1 key down 0xE0",
      "at 1 key sideways Up",
      "at 1 key down Up Down",
      "at 1 mouse 10",
      "at 1 mouse ten 10",
      "at 1 button middle down",
      "at 1 capture",
      "at 1 quit now",
      "at 1 jump",
      "at 99999999999999999999 quit",
  };
  for (const std::string& line : bad) {
    ScriptCommand command{};
    bool isCommand = false;
    std::string error;
    EXPECT_FALSE(parseScriptLine(line, command, isCommand, error)) << line;
    EXPECT_FALSE(error.empty()) << line;
  }
}

TEST(Script, FileIsOrderedByFrameAndErrorsNameTheLine) {
  // The frames stand as 5, 2, 5, 2 in the file. Sorting must be stable: both commands of frame 2
  // come first, key down before key up, then quit before capture, as written.
  std::string good = writeTempFile("platform_test_good.txt",
                                   "at 5 quit\n# wait\nat 2 key down Up\nat 5 capture a.png\nat 2 key up Up\n");
  std::vector<ScriptCommand> commands;
  std::string error;
  ASSERT_TRUE(readScript(good.c_str(), commands, error)) << error;
  std::vector<ScriptAction> order;
  for (const ScriptCommand& c : commands) order.push_back(c.action);
  EXPECT_EQ(order, (std::vector<ScriptAction>{ScriptAction::KeyDown, ScriptAction::KeyUp, ScriptAction::Quit,
                                              ScriptAction::Capture}));
  std::string bad = writeTempFile("platform_test_bad.txt", "at 1 quit\n\nat 2 kye down Up\n");
  EXPECT_FALSE(readScript(bad.c_str(), commands, error));
  EXPECT_NE(error.find("line 3"), std::string::npos) << error;
  EXPECT_FALSE(readScript("/nonexistent/script.txt", commands, error));
  std::remove(good.c_str());
  std::remove(bad.c_str());
}

ViewerResult runHeadless(const std::string& folder, const std::string& script, const std::string& card = "",
                         std::vector<std::string> args = {"/ns"}) {
  ViewerRun run;
  run.folder = folder;
  run.script = script;
  run.card = card;
  run.args = std::move(args);
  // Bounds a run that never ends, which the tests then see as timedOut.
  run.timeoutSeconds = 60;
  return runViewer(run);
}

TEST(HeadlessHost, BadScriptOrCardIsOneMessageBeforeTheProgramRuns) {
  struct Case {
    std::string script, card;
    std::string message;  // part of the one line on standard error
  };
  const std::vector<Case> cases = {
      {"at 1 quit\nat 2 key down Home\n", "", "line 2"},
      {"at 1 quit\n", "memory=lots", "TARNWICK_CARD"},
  };
  for (const Case& c : cases) {
    TestFolder folder;
    ViewerResult result = runHeadless(folder.path, c.script, c.card);
    EXPECT_EQ(result.status, 2) << c.message;
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // Exactly one newline means one finished line, with nothing printed after it.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
}

TEST(HeadlessHost, SameScriptGivesTheSameFramesAndARunEndsByItself) {
  TestFolder folder;
  writeIssue(folder.path, standardIssue());
  // No quit here: the run has to end by itself once the commands are used up. Frame 0 is captured
  // before the first key, frame 60 after the last.
  const std::string script =
      "at 0 capture a0.png\nat 3 key down Down\nat 40 key up Down\nat 41 mouse 300 200\n"
      "at 45 key down Enter\nat 46 key up Enter\nat 60 capture a60.png\n";
  ViewerResult first = runHeadless(folder.path, script);
  // Read before the second run, which writes captures of the same names into the same folder.
  std::vector<Capture> shots;
  for (const char* name : {"a0.png", "a60.png"}) shots.push_back(readCapture(folder.file(name)));
  ViewerResult second = runHeadless(folder.path, script);
  EXPECT_FALSE(first.timedOut);
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_FALSE(first.machineCheckFailed()) << first.err;
  EXPECT_EQ(first.out, second.out);
  EXPECT_EQ(first.err, second.err);
  int index = 0;
  for (const char* name : {"a0.png", "a60.png"}) {
    Capture again = readCapture(folder.file(name));
    ASSERT_TRUE(shots[index].ok && again.ok) << name;
    EXPECT_TRUE(shots[index].pixels == again.pixels) << name;
    ++index;
  }
  // Guards the comparison above, which would also pass if every frame were the same picture.
  EXPECT_FALSE(shots[0].pixels == shots[1].pixels) << "the keys changed the screen";

  // Without a script the run ends on its own, as after a window close.
  ViewerResult unscripted = runHeadless(folder.path, "");
  EXPECT_FALSE(unscripted.timedOut);
  EXPECT_EQ(unscripted.status, 0) << unscripted.err;
  EXPECT_FALSE(unscripted.machineCheckFailed()) << unscripted.err;
}

}  // namespace
