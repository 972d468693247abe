// The audio kit: its module player mixes the module; the mixed sound goes to the host's audio
// output, or nowhere on the silent device. A host that plays a rendition of the module itself is
// told when the module starts and stops instead.
#include "platform/audio_kit.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/machine_internal.h"
#include "platform/module_player.h"
#include "platform/regular_file.h"

namespace tarnwick {

struct AudioModule {
  ModulePlayer* player;
  uint16_t channels;
};

namespace {
// Results of the kit's operations.
constexpr int AudioOk = 0;
constexpr int AudioBadState = 1;
constexpr int AudioNoDevice = 2;
constexpr int AudioLoadFailed = 3;

constexpr uint32_t SilentDevice = 0;
constexpr uint32_t HostDevice = 1;

// The update runs 70 times a second and mixes one stretch each time. The host queue is kept
// between one and a few stretches: enough that it never runs dry, little enough that the sound
// never lags behind.
constexpr int UpdatesPerSecond = 70;
constexpr int QueueHighStretches = 4;
// A module file larger than this is not a module the kit plays.
constexpr long MaxModuleBytes = 64L << 20;
// The mixing rates and channel counts the players take.
constexpr int MinSampleRate = 4000;
constexpr int MaxChannels = 64;

struct AudioKitStateRecord {
  const HostAudio* output = nullptr;
  bool initialized = false;
  bool deviceOpen = false;
  uint32_t device = SilentDevice;
  int sampleRate = 44100;
  uint16_t voices = 0;
  AudioModule* playing = nullptr;
  std::vector<int16_t> mixBuffer;
  std::atomic_flag updating;  // clear: no update is running
};
AudioKitStateRecord AudioKitState;

void copyName(const char* name, AudioDeviceCaps& caps) { std::snprintf(caps.name, sizeof caps.name, "%s", name); }

// A module that cannot be played is said in one line; the program goes on without music.
int moduleFailed(const char* path, const char* why) {
  std::fprintf(stderr, "tarnwick: no music: %s: %s\n", path, why);
  return AudioLoadFailed;
}

bool readModuleFile(const char* path, uint32_t offset, std::vector<uint8_t>& bytes, std::string& reason) {
  std::FILE* file = openRegularFileToRead(path, reason);
  if (!file) return false;
  errno = 0;
  bool ok = std::fseek(file, 0, SEEK_END) == 0;
  long size = ok ? std::ftell(file) : -1;
  ok = size >= 0 && uint64_t(offset) < uint64_t(size) && uint64_t(size) - offset <= uint64_t(MaxModuleBytes) &&
       std::fseek(file, long(offset), SEEK_SET) == 0;
  if (ok) {
    bytes.resize(size_t(size - long(offset)));
    ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  }
  std::fclose(file);
  if (!ok) reason = errno != 0 ? std::strerror(errno) : "cannot be read whole";
  return ok;
}

int stretchFrames() { return AudioKitState.sampleRate / UpdatesPerSecond; }

void mixToHost() {
  if (!AudioKitState.output->queue) return;  // the host plays its own rendition
  int stretch = stretchFrames();
  int queued = AudioKitState.output->queuedFrames();
  if (queued > QueueHighStretches * stretch) return;
  // Running low (the timer was late): mix a second stretch so the output does not run dry.
  int frames = queued < stretch ? 2 * stretch : stretch;
  if (!modulePlayerMix(AudioKitState.playing->player, AudioKitState.mixBuffer.data(), frames)) return;
  AudioKitState.output->queue(AudioKitState.mixBuffer.data(), frames);
}
}  // namespace

uint16_t audioModuleChannels(const AudioModule* module) { return module ? module->channels : 0; }

void audioKitSetOutput(const HostAudio* output) { AudioKitState.output = output; }

bool audioKitIsOpen() { return AudioKitState.deviceOpen; }

void audioKitReset() {
  if (AudioKitState.deviceOpen) audioCloseDevice();
  resetState(AudioKitState);
}

int audioInitialize() {
  AudioKitState.initialized = true;
  return AudioOk;
}

int audioOpenDevice(AudioDeviceRequest& request) {
  if (!AudioKitState.initialized || AudioKitState.deviceOpen) return AudioBadState;
  int rate = std::clamp<int>(request.sampleRate, MinSampleRate, 48000);
  uint32_t wanted = request.deviceNumber;
  if (wanted != AudioAutoDevice && wanted != SilentDevice && wanted != HostDevice) return AudioNoDevice;
  bool hostOpened = false;
  if (wanted != SilentDevice && AudioKitState.output) hostOpened = AudioKitState.output->open(rate);
  if (wanted == HostDevice && !hostOpened) return AudioNoDevice;
  AudioKitState.device = hostOpened ? HostDevice : SilentDevice;
  AudioKitState.sampleRate = rate;
  AudioKitState.mixBuffer.assign(size_t(2 * stretchFrames()) * 2, 0);
  AudioKitState.deviceOpen = true;
  request.deviceNumber = AudioKitState.device;
  request.format = AudioFormat16BitStereo;
  request.sampleRate = uint16_t(rate);
  return AudioOk;
}

int audioDeviceCaps(uint32_t deviceNumber, AudioDeviceCaps& caps) {
  if (deviceNumber == SilentDevice) {
    copyName("Silence", caps);
    return AudioOk;
  }
  if (deviceNumber == HostDevice && AudioKitState.output) {
    copyName(AudioKitState.output->name ? AudioKitState.output->name : "Host audio output", caps);
    return AudioOk;
  }
  return AudioNoDevice;
}

int audioLoadModule(const char* path, uint32_t offset, AudioModule** module) {
  *module = nullptr;
  std::vector<uint8_t> bytes;
  std::string reason;
  if (!readModuleFile(path, offset, bytes, reason)) return moduleFailed(path, reason.c_str());
  uint16_t channels = 0;
  const char* why = nullptr;
  ModulePlayer* player = modulePlayerLoad(bytes.data(), bytes.size(), channels, why);
  if (!player) return moduleFailed(path, why);
  *module = new AudioModule{player, channels};
  return AudioOk;
}

int audioOpenVoices(uint16_t count) {
  if (!AudioKitState.deviceOpen || count == 0 || count > MaxChannels) return AudioBadState;
  AudioKitState.voices = count;
  return AudioOk;
}

int audioPlayModule(AudioModule* module) {
  if (!AudioKitState.deviceOpen || !module || AudioKitState.voices < module->channels || AudioKitState.playing)
    return AudioBadState;
  if (!modulePlayerStart(module->player, AudioKitState.sampleRate)) return AudioBadState;
  AudioKitState.playing = module;
  if (AudioKitState.device == HostDevice && AudioKitState.output->moduleState) AudioKitState.output->moduleState(true);
  return AudioOk;
}

int audioUpdate() {
  if (!AudioKitState.deviceOpen) return AudioOk;
  if (AudioKitState.updating.test_and_set()) return AudioOk;  // an update is already running
  if (AudioKitState.playing && AudioKitState.device == HostDevice) mixToHost();
  AudioKitState.updating.clear();
  return AudioOk;
}

int audioStopModule() {
  if (!AudioKitState.playing) return AudioBadState;
  modulePlayerStop(AudioKitState.playing->player);
  AudioKitState.playing = nullptr;
  if (AudioKitState.device == HostDevice && AudioKitState.output->moduleState) AudioKitState.output->moduleState(false);
  return AudioOk;
}

int audioCloseVoices() {
  if (AudioKitState.voices == 0) return AudioBadState;
  AudioKitState.voices = 0;
  return AudioOk;
}

int audioFreeModule(AudioModule* module) {
  if (!module) return AudioBadState;
  if (module == AudioKitState.playing) audioStopModule();
  modulePlayerRelease(module->player);
  delete module;
  return AudioOk;
}

int audioCloseDevice() {
  if (!AudioKitState.deviceOpen) return AudioBadState;
  if (AudioKitState.playing) audioStopModule();
  if (AudioKitState.device == HostDevice) AudioKitState.output->close();
  AudioKitState.deviceOpen = false;
  AudioKitState.voices = 0;
  return AudioOk;
}

}  // namespace tarnwick
