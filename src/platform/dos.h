#pragma once
// DOS services the viewer uses (INT 21h): interrupt vectors, console input, process exit.
// The file services behind buffered file I/O are the host's own files (std::FILE).
#include <cstdint>

namespace tarnwick {

// An interrupt handler as the vector table holds it. Chaining to a previous handler is a call.
using InterruptHandler = void (*)();

// Function 35h: the handler in vector `vector`.
InterruptHandler dosGetVector(uint8_t vector);
// Function 25h: installs `handler` in vector `vector`.
void dosSetVector(uint8_t vector, InterruptHandler handler);

// Function 0Bh: true when the BIOS keyboard buffer holds a character.
bool dosInputStatus();
// Function 08h: the next character of the BIOS keyboard buffer, without echo (waits for one).
uint8_t dosReadNoEcho();

// The C library's delay(): waits `milliseconds`. On the virtual clock start-up takes no time, so
// before the main loop it returns at once.
void dosDelay(uint32_t milliseconds);

// Function 4Ch: ends the process with `status`. Standard output is flushed; in headless mode the
// machine's exit check runs first (see machine.h).
[[noreturn]] void dosExit(int status);

}  // namespace tarnwick
