// Moment links and tkmtool moment: a link in any of its forms gives its record back, a bad one is
// refused with one reason, and the script tkmtool writes replays a headless session natively to the
// same frame.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "support/test_issue.h"
#include "support/tool_run.h"
#include "support/viewer_run.h"
#include "web_edition/base64.h"
#include "web_edition/moment_link.h"

using namespace tarnwick;

namespace {

// The session that tests below share, its events in frame order. The replay test repeats it as a
// hand-written script, so a change here needs the same change there: make 0x1C is that script's
// Enter, 0x50 its Down, and 0x50 with extended set its GreyDown.
Moment sessionMoment() {
  Moment m;
  m.archiveSha256.fill(0xAB);
  m.frame = 150;
  m.events = {
      {.frame = 20, .input = MomentInput::Pointer, .x = 300, .y = 160},  // onto the second entry
      {.frame = 40, .input = MomentInput::ButtonDown, .button = 1},      // a click opens it
      {.frame = 42, .input = MomentInput::ButtonUp, .button = 1},
      {.frame = 70, .input = MomentInput::KeyDown, .make = 0x50, .extended = true},
      {.frame = 75, .input = MomentInput::KeyUp, .make = 0x50, .extended = true},
      {.frame = 90, .input = MomentInput::KeyDown, .make = 0x1C},  // the reader
      {.frame = 92, .input = MomentInput::KeyUp, .make = 0x1C},
      {.frame = 110, .input = MomentInput::KeyDown, .make = 0x50},  // held: the typematic repeats it
      {.frame = 148, .input = MomentInput::KeyUp, .make = 0x50},
  };
  return m;
}

// Packs bytes into a link value whose base64 and compression are sound, so that a refusal must
// come from the size or content of what it unpacks to. The window bits of -15 ask zlib for a raw
// stream, without header or checksum.
std::string rawDeflated(const std::vector<uint8_t>& bytes) {
  z_stream s{};
  deflateInit2(&s, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  // deflateBound() gives room for the worst case, so one deflate() call with Z_FINISH ends the
  // stream; the buffer is then cut to the bytes written.
  std::vector<uint8_t> out(deflateBound(&s, uLong(bytes.size())));
  s.next_in = const_cast<Bytef*>(bytes.data());
  s.avail_in = uInt(bytes.size());
  s.next_out = out.data();
  s.avail_out = uInt(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return base64Url(out);
}

TEST(MomentLink, ReadsTheMomentFromAnAddressAFragmentOrTheValue) {
  const Moment m = sessionMoment();
  const std::string value = momentLinkValue(m);
  // The first form has a parameter on each side of the moment, so the reader has to stop at the
  // next '&'.
  for (const std::string& link : {"https://example.org/web/viewer.html#args=/ns&moment=" + value + "&hold",
                                  "#moment=" + value, "moment=" + value, value}) {
    Moment back;
    std::string error;
    ASSERT_TRUE(readMomentLink(link, back, error)) << link << ": " << error;
    EXPECT_EQ(back.frame, m.frame);
    // Only the number of events is compared here; the replay test below depends on their contents.
    EXPECT_EQ(back.events.size(), m.events.size());
    EXPECT_EQ(back.archiveSha256, m.archiveSha256);
  }
}

TEST(MomentLink, RefusesBadLinksWithOneReason) {
  const std::string value = momentLinkValue(sessionMoment());
  std::vector<uint8_t> packed;
  ASSERT_TRUE(readBase64Url(value, packed));
  packed.push_back(0);  // after the stream's end
  struct Case {
    const char* what;
    std::string link;
    const char* error;
  };
  // The '*' replaces one character and is outside the URL-safe alphabet, so the length stays the
  // same. The run of 'T' is one byte past the bound yet packs small, and the 'A's are valid
  // base64, so the alphabet can't be what refuses them.
  const Case cases[] = {
      {"no moment", "viewer.html#args=/ns", "holds no moment"},
      {"an empty one", "viewer.html#moment=", "holds no moment"},
      {"not base64", "#moment=" + value.substr(0, 10) + "*" + value.substr(11), "not URL-safe base64"},
      {"cut", "#moment=" + value.substr(0, value.size() / 2), "compressed data is broken"},
      {"more after its end", "#moment=" + base64Url(packed), "compressed data is broken"},
      {"foreign", "#moment=" + rawDeflated({'h', 'e', 'l', 'l', 'o'}), "not a moment of this viewer"},
      {"unpacking past the bound", "#moment=" + rawDeflated(std::vector<uint8_t>(MomentMaxBytes + 1, 'T')),
       "longer than a moment may be"},
      {"too long a link", "#moment=" + std::string(MomentMaxLinkChars + 1, 'A'), "longer than a moment link may be"},
  };
  for (const Case& c : cases) {
    Moment m;
    std::string error;
    EXPECT_FALSE(readMomentLink(c.link, m, error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
}

// The same input as a hand-written script and as tkmtool moment's: the same frame.
TEST(TkmtoolMoment, ItsScriptReplaysTheSessionNatively) {
  TestFolder place;
  const Moment m = sessionMoment();
  const ToolResult made = runTkmtool("moment 'viewer.html#moment=" + momentLinkValue(m) + "' --script '" +
                                     place.file("moment.script") + "'");
  ASSERT_EQ(made.status, 0) << made.output;
  EXPECT_TRUE(made.output.empty()) << made.output;

  // Runs the viewer in a folder of its own with its own copy of the archive, so neither run can
  // pick up the other's capture. A failed run is only EXPECTed, because ASSERT_ can't be used in a
  // lambda that returns a value.
  auto capture = [&](const std::string& name, const std::string& script) {
    const std::string folder = place.file(name);
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(DEMO_DIR "/tkm02.dat", folder + "/tkm02.dat");
    ViewerRun run;
    run.folder = folder;
    run.script = script;
    EXPECT_EQ(runViewer(run).status, 0) << name;
    return readCapture(folder + "/" + (name == "tool" ? "moment.png" : "hand.png"));
  };
  const Capture tool = capture("tool", readFile(place.file("moment.script")));
  // The capture stands at 151, one past the moment's frame of 150.
  const Capture hand = capture("hand",
                               "at 20 mouse 300 160\nat 40 button left down\nat 42 button left up\n"
                               "at 70 key down GreyDown\nat 75 key up GreyDown\nat 90 key down Enter\n"
                               "at 92 key up Enter\nat 110 key down Down\nat 148 key up Down\nat 151 capture hand.png\n");
  ASSERT_TRUE(tool.ok && hand.ok);
  EXPECT_EQ(tool.pixels, hand.pixels);
}

// An unreadable link exits with 1, a call without arguments with 2. Comparing the whole output
// also shows that nothing else is printed.
TEST(TkmtoolMoment, ABadLinkIsOneLineAndNoScript) {
  TestFolder place;
  const ToolResult bad = runTkmtool("moment 'viewer.html#moment=@@' --script '" + place.file("s") + "'");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.output, "tkmtool moment: the link is not a moment: it is not URL-safe base64\n");
  EXPECT_FALSE(std::filesystem::exists(place.file("s")));
  EXPECT_EQ(runTkmtool("moment").status, 2);
}

}  // namespace
