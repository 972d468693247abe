#pragma once
// The host's audio output over an SDL audio device: 16-bit stereo, pushed by the audio kit on
// every timer tick into a queue that SDL plays from.
#include "platform/machine.h"

namespace tarnwick {

// The output to hand to audioKitSetOutput; SDL's audio subsystem must be initialised.
const HostAudio& sdlAudioOutput();

// Keeps the sound libraries' own messages off the terminal (ALSA's lines about a missing sound
// card, as SDL tries its drivers); call it before SDL's audio starts. The kit says "Silence".
void quietAudioLibraries();

// The queue stays a few timer ticks long: enough that the device never runs dry between two
// ticks, short enough that the music does not lag behind the screen. When the queue has run dry
// (at the start, or after a stall) silence goes in first so that it builds up to `primeFrames`
// again; what would grow it beyond `limitFrames` is dropped, so no lag can grow.
struct AudioQueueBounds {
  int primeFrames;
  int limitFrames;
};
AudioQueueBounds audioQueueBounds(int sampleRate);

struct AudioQueuePlan {
  int silenceFrames;  // queued before the new frames
  int frames;         // how many of the new frames go in
};
AudioQueuePlan planAudioQueue(int queuedFrames, int incomingFrames, const AudioQueueBounds& bounds);

}  // namespace tarnwick
