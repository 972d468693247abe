#include "host/sdl/sdl_audio.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#ifdef TARNWICK_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace tarnwick {

namespace {

constexpr int Channels = 2;
constexpr int BytesPerFrame = Channels * int(sizeof(int16_t));
constexpr int TimerTicksPerSecond = 70;  // the rate the program feeds the kit at
constexpr int DeviceBufferFrames = 512;

// The kit opens and closes on the program thread and queues from the timer interrupt; the host
// may close at exit. One lock keeps the device from closing under a queue call.
std::mutex SdlAudioStateLock;
// "SDL audio (pulseaudio)": named after the driver SDL picked, once it has opened.
struct SdlAudioStateRecord {
  SDL_AudioDeviceID device = 0;
  AudioQueueBounds bounds{};
  char deviceName[30] = "SDL audio";
};
SdlAudioStateRecord SdlAudioState;

bool openOutput(int sampleRate) {
  std::lock_guard lock(SdlAudioStateLock);
  if (SdlAudioState.device != 0) return true;
  SDL_AudioSpec wanted{};
  wanted.freq = sampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = Channels;
  wanted.samples = DeviceBufferFrames;
  // No changes allowed: SDL converts to whatever the hardware wants.
  SdlAudioState.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (SdlAudioState.device == 0) return false;
  SdlAudioState.bounds = audioQueueBounds(sampleRate);
  if (const char* driver = SDL_GetCurrentAudioDriver())
    std::snprintf(SdlAudioState.deviceName, sizeof SdlAudioState.deviceName, "SDL audio (%s)", driver);
  SDL_PauseAudioDevice(SdlAudioState.device, 0);
  return true;
}

int queuedFramesLocked() {
  if (SdlAudioState.device == 0) return 0;
  return int(SDL_GetQueuedAudioSize(SdlAudioState.device) / BytesPerFrame);
}

int queuedFrames() {
  std::lock_guard lock(SdlAudioStateLock);
  return queuedFramesLocked();
}

void queueFrames(const int16_t* frames, int count) {
  std::lock_guard lock(SdlAudioStateLock);
  if (SdlAudioState.device == 0 || count <= 0) return;
  const AudioQueuePlan plan = planAudioQueue(queuedFramesLocked(), count, SdlAudioState.bounds);
  if (plan.silenceFrames > 0) {
    const std::vector<int16_t> silence(size_t(plan.silenceFrames) * Channels, 0);
    SDL_QueueAudio(SdlAudioState.device, silence.data(), Uint32(plan.silenceFrames * BytesPerFrame));
  }
  if (plan.frames > 0) SDL_QueueAudio(SdlAudioState.device, frames, Uint32(plan.frames * BytesPerFrame));
}

void closeOutput() {
  std::lock_guard lock(SdlAudioStateLock);
  if (SdlAudioState.device == 0) return;
  SDL_CloseAudioDevice(SdlAudioState.device);
  SdlAudioState.device = 0;
}

const HostAudio Output{openOutput, queueFrames, queuedFrames, closeOutput, SdlAudioState.deviceName, nullptr};

}  // namespace

const HostAudio& sdlAudioOutput() { return Output; }

#ifdef TARNWICK_HAVE_ALSA
namespace {
void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

// SDL loads the same libasound, so its handler is the one set here.
void quietAudioLibraries() { snd_lib_error_set_handler(ignoreAlsaMessage); }
#else
void quietAudioLibraries() {}
#endif

AudioQueueBounds audioQueueBounds(int sampleRate) {
  // Two ticks in the queue cover one tick's gap plus the device's own buffer. The kit itself stops
  // mixing above four ticks and adds at most one more, so the limit only guards against a
  // producer that outruns the device.
  const int tick = sampleRate / TimerTicksPerSecond;
  return {2 * tick, 5 * tick};
}

AudioQueuePlan planAudioQueue(int queuedFrames, int incomingFrames, const AudioQueueBounds& bounds) {
  AudioQueuePlan plan{0, 0};
  if (queuedFrames <= 0) plan.silenceFrames = std::max(0, bounds.primeFrames - incomingFrames);
  const int room = bounds.limitFrames - std::max(queuedFrames, 0) - plan.silenceFrames;
  plan.frames = std::clamp(incomingFrames, 0, std::max(room, 0));
  return plan;
}

}  // namespace tarnwick
