#pragma once
// A moment: the program's input from its start up to one retrace, and the archive it was given.
// The program has no other input, so replaying the input at its retraces on the virtual clock
// rebuilds that retrace's state exactly. The browser host records one as the program runs; the
// record's bytes, deflated and in URL-safe base64, are the address's #moment=, and tkmtool turns the
// same bytes into a headless script.
//
// The record, before deflate:
//   "TKM" 1               magic and version
//   32 bytes              the archive's SHA-256
//   varint                the retrace the moment stands at
//   byte, bytes           the program's arguments: a length (at most 64), then the bytes
//   events to the end, each: varint (frames since the event before << 3 | kind), then
//     kind 0 key down, 1 key up:   byte: the make code, bit 7 for the E0h prefix
//     kind 2 pointer:              two zigzag varints, the change of x and y since the last pointer
//                                  event (from 0, 0)
//     kind 3 button down, 4 up:    byte: 1 left, 2 right
// Varints hold 7 bits a byte, low first, bit 7 set while more follow.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarnwick {

enum class MomentInput : uint8_t { KeyDown, KeyUp, Pointer, ButtonDown, ButtonUp };

struct MomentEvent {
  uint64_t frame;  // the retrace at which the program is given it
  MomentInput input;
  uint8_t make = 0;       // KeyDown, KeyUp: the set-1 make code
  bool extended = false;  // KeyDown, KeyUp: sent after the E0h prefix
  int x = 0, y = 0;       // Pointer: the mouse driver's position
  uint16_t button = 0;    // ButtonDown, ButtonUp: 1 left, 2 right
};

struct Moment {
  std::array<uint8_t, 32> archiveSha256{};
  uint64_t frame = 0;
  std::string arguments;  // the program's arguments, separated by spaces
  std::vector<MomentEvent> events;
};

// The bounds a moment keeps: its link at most MomentMaxLinkChars characters, its record at most
// MomentMaxBytes, at most MomentMaxFrames retraces (8 hours at 60 Hz) with pointer positions inside
// the driver's widest range.
constexpr size_t MomentMaxLinkChars = 512 * 1024;
constexpr size_t MomentMaxBytes = 4u << 20;
constexpr uint64_t MomentMaxFrames = 8ull * 3600 * 60;
constexpr size_t MomentMaxArguments = 64;
constexpr int MomentMaxCoordinate = 32767;

std::vector<uint8_t> encodeMoment(const Moment& moment);

// False, with what is wrong in `error`, for bytes that are not a whole, sound record.
bool decodeMoment(std::span<const uint8_t> bytes, Moment& moment, std::string& error);

// The SHA-256 as 64 lower-case hexadecimal digits, and back (false for anything else).
std::string momentDigestHex(const std::array<uint8_t, 32>& digest);
bool readMomentDigestHex(const std::string& hex, std::array<uint8_t, 32>& digest);

}  // namespace tarnwick
