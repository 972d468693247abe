// The moment's record: every kind of input comes back as it went in, and damaged bytes of every
// shape are refused with what is wrong, never read past their end.
#include <gtest/gtest.h>

#include "input/moment_record.h"

using namespace tarnwick;

namespace {

// A moment with every kind of input and the edges of their values: two events on one frame, a
// pointer at the far corner and back at zero, and a last event on the moment's own frame, which is
// still allowed.
Moment sampleMoment() {
  Moment m;
  // Gives 1, 8, 15 and so on up to 31 * 7 + 1 = 218: every byte fits, differs from the others and
  // is not zero, so a swapped, shifted or dropped byte shows.
  for (size_t i = 0; i < m.archiveSha256.size(); ++i) m.archiveSha256[i] = uint8_t(i * 7 + 1);
  m.frame = 200000;
  m.arguments = "/m1 /ns";
  m.events = {
      {.frame = 0, .input = MomentInput::Pointer, .x = 630, .y = 480},
      {.frame = 30, .input = MomentInput::KeyDown, .make = 0x50, .extended = true},
      {.frame = 30, .input = MomentInput::KeyUp, .make = 0x50, .extended = true},
      {.frame = 31, .input = MomentInput::Pointer, .x = 0, .y = 0},  // both coordinates going down
      {.frame = 5000, .input = MomentInput::ButtonDown, .button = 2},
      {.frame = 5001, .input = MomentInput::ButtonUp, .button = 2},
      {.frame = 199999, .input = MomentInput::KeyDown, .make = 0x7F},
      {.frame = 200000, .input = MomentInput::ButtonDown, .button = 1},
  };
  return m;
}

// Compares every field, also those the kind of input does not use. A decoded key event must
// therefore keep the default x and y and not carry over the position of the pointer event before
// it.
bool sameEvent(const MomentEvent& a, const MomentEvent& b) {
  return a.frame == b.frame && a.input == b.input && a.make == b.make && a.extended == b.extended && a.x == b.x &&
         a.y == b.y && a.button == b.button;
}

TEST(MomentRecord, EveryKindOfInputComesBack) {
  const Moment m = sampleMoment();
  Moment back;
  std::string error;
  ASSERT_TRUE(decodeMoment(encodeMoment(m), back, error)) << error;
  EXPECT_EQ(back.archiveSha256, m.archiveSha256);
  EXPECT_EQ(back.frame, m.frame);
  EXPECT_EQ(back.arguments, m.arguments);
  // An assertion that ends the test, because the loop below indexes back.events by the length of
  // m.events.
  ASSERT_EQ(back.events.size(), m.events.size());
  for (size_t i = 0; i < m.events.size(); ++i) EXPECT_TRUE(sameEvent(back.events[i], m.events[i])) << i;
}

TEST(MomentRecord, DamagedBytesAreRefusedWithWhatIsWrong) {
  const std::vector<uint8_t> good = encodeMoment(sampleMoment());
  // Four bytes of mark, the last of them the version, then the 32 bytes of the archive's digest.
  const size_t header = 4 + 32;
  // Keeps the valid first 36 bytes, so the decoder gets past mark and digest and the only fault is
  // in `rest`: the frame, the length of the arguments, the arguments, then the events.
  auto withHeader = [&](std::vector<uint8_t> rest) {
    std::vector<uint8_t> bytes(good.begin(), good.begin() + header);
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  std::vector<uint8_t> oversized(MomentMaxBytes + 1, 0);
  std::vector<uint8_t> foreign = good;
  foreign[3] = 2;  // another version
  // Numbers are varints, seven bits a byte with the lowest first and bit 7 meaning that more
  // follow: 0x80 four times and then 0x01 is 1 << 28. An event opens with frames << 3 | kind, so
  // 11 << 3 | 0 is a key on frame 11, one past the moment's frame 10. Pointer coordinates are
  // signed, so the x byte 1 lands left of zero.
  const Case cases[] = {
      {"empty", {}, "not a moment of this viewer"},
      {"another version", foreign, "not a moment of this viewer"},
      {"cut in the header", withHeader({}), "ends inside its header"},
      {"frame past the bound", withHeader({0x80, 0x80, 0x80, 0x80, 0x01, 0}), "beyond the bound of frames"},
      {"arguments longer than kept", withHeader({10, 65}), "arguments are damaged"},
      {"arguments past the end", withHeader({10, 5, 'a'}), "arguments are damaged"},
      {"a control byte in them", withHeader({10, 1, '\n'}), "arguments are damaged"},
      {"cut inside a varint", withHeader({10, 0, 0x80}), "ends inside an event"},
      {"a varint without end", withHeader({10, 0, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81}),
       "ends inside an event"},
      {"a key that is no make code", withHeader({10, 0, 0 << 3 | 0, 0x80}), "not a make code"},
      {"cut before the key", withHeader({10, 0, 1}), "not a make code"},
      {"a third button", withHeader({10, 0, 3, 3}), "neither left nor right"},
      {"a pointer left of the range", withHeader({10, 0, 2, 1, 0}), "outside the driver's range"},
      {"cut inside a pointer", withHeader({10, 0, 2, 4}), "inside a pointer event"},
      {"no known kind", withHeader({10, 0, 5}), "no known kind"},
      {"an event after the moment", withHeader({10, 0, 11 << 3 | 0, 0x1C}), "after the moment itself"},
      {"too long", oversized, "longer than a moment may be"},
  };
  for (const Case& c : cases) {
    Moment m;
    std::string error;
    // The expected text is only a part of the message, so the wording around it may change; each
    // case still has to fail for its own reason and not merely fail.
    EXPECT_FALSE(decodeMoment(c.bytes, m, error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
}

TEST(MomentRecord, DigestsReadBackFromTheirHexadecimal) {
  const Moment m = sampleMoment();
  std::array<uint8_t, 32> digest{};
  ASSERT_TRUE(readMomentDigestHex(momentDigestHex(m.archiveSha256), digest));
  EXPECT_EQ(digest, m.archiveSha256);
  // Refused are the empty text, one that is too short, 64 digits in capitals, and 64 characters
  // whose last, g, is no hexadecimal digit. Only lower case is accepted.
  for (const char* bad : {"", "00", "E39A6C12E673DE166EA9D623389B8E5C114BFD2192D5595CAD8BDDEDE7FBBB50",
                          "e39a6c12e673de166ea9d623389b8e5c114bfd2192d5595cad8bddede7fbbb5g"})
    EXPECT_FALSE(readMomentDigestHex(bad, digest)) << bad;
}

}  // namespace
