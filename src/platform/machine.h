#pragma once
// The machine the stand-ins belong to: its clock, interrupt delivery (vector 8 at the rate the
// interval timer is programmed to, vector 9 for every byte the keyboard sends, never two handlers
// at once: one interrupt lock) and the check at exit that every vector and the timer rate are back
// as they were and the audio kit is closed.
#include <cstdint>
#include <string>

#include "platform/card_config.h"

namespace tarnwick {

// The page the card shows, the display draws and every host presents: 640 x 480 pixels of 2 bytes.
constexpr int PageWidth = 640;
constexpr int PageHeight = 480;

// --- For the program ---

// True once the host has asked the program to end (window closed, headless script done).
// The main loop then ends as with Esc on the menu and runs the normal shutdown.
bool machineCloseRequested();

// --- For the hosts ---

enum class MachineClock {
  Real,     // wall-clock time; a timer thread delivers vector 8
  Virtual,  // time moves only while the program waits (for a retrace on port 3DAh, a key, a
            // delay), or by one refresh period per page copied in the unpaced presentation; it
            // stands still until the program installs its keyboard handler, so start-up takes
            // none. Timer interrupts and the retrace hook run on the program's thread, in time
            // order, as the clock reaches them.
};

// Boots the machine: conventional memory, the BIOS handlers in vectors 8 and 9 (BIOS tick count,
// keyboard buffer), the standard timer rate, the mouse driver, a closed audio kit without output,
// and the card as `card` (from parseCardConfig) describes it. False, with the reason in `error`,
// when the card's video memory cannot be had. Booting again starts afresh.
bool machineBoot(MachineClock clock, const CardConfig& card, std::string& error);

uint64_t machineNanoseconds();   // machine time since boot
uint64_t machineRetraceCount();  // vertical retraces since the graphics mode was set
uint32_t machineBiosTicks();     // the BIOS time-of-day count kept by the BIOS timer handler

// A byte from the keyboard: latched at port 60h, then vector 9 runs under the interrupt lock.
void machineKeyboardByte(uint8_t byte);
void machineRequestClose();

// Copies the card's visible page (640x480 pixels of the video memory at the display start) into
// `out`; false while the card is in text mode.
bool cardVisiblePage(uint16_t* out);

// The mouse driver's own position moves by the host's relative motion; the buttons are bit 0
// left, bit 1 right.
void mouseDriverMove(int dx, int dy);
void mouseDriverSetPosition(int x, int y);  // clamped to the driver's ranges
void mouseDriverButtons(uint16_t buttons);

// The host's audio output, as the audio kit uses it. Without one the kit has only "Silence".
// A host that plays a rendition of the module of its own (the browser page) has no queue: the kit
// mixes nothing and tells it through moduleState when the module starts and stops playing.
struct HostAudio {
  bool (*open)(int sampleRate);                     // 16-bit stereo
  void (*queue)(const int16_t* frames, int count);  // interleaved left, right; null: nothing is mixed
  int (*queuedFrames)();
  void (*close)();
  const char* name;                   // the device name the kit reports; null: "Host audio output"
  void (*moduleState)(bool playing);  // null where the host only plays what it is queued
};
void audioKitSetOutput(const HostAudio* output);

// Hooks run on the program's thread; any may be null.
struct MachineHooks {
  void (*programStarted)() = nullptr;         // virtual clock: the program installed its keyboard handler, frame 0
  void (*retrace)(uint64_t frame) = nullptr;  // virtual clock: retrace `frame` is about to be shown
  void (*exiting)(int status) = nullptr;      // dosExit, after the exit check
  // Virtual clock: the clock is about to move on to `time` (ns since boot). A host whose clock
  // follows a clock of its own waits here (or yields to what runs it) until its time is there;
  // without the hook time simply jumps.
  void (*waitUntil)(uint64_t time) = nullptr;
};
void machineSetHooks(const MachineHooks& hooks);

// The exit check: false, with the reason in `why`, if a vector or the timer rate is not back or
// the audio kit is still open.
bool machineExitCheck(const char** why);

}  // namespace tarnwick
