// The background music: tk_theme.xm played through the audio kit. No result of the kit is
// examined; without a module there is simply no music.
#include "music/music.h"

#include <cstdio>

#include "platform/audio_kit.h"

namespace tarnwick {

namespace {

constexpr uint16_t MusicSampleRate = 44100;

AudioDeviceRequest MusicDevice{};
AudioModule* MusicModule = nullptr;

}  // namespace

void startMusic() {
  audioInitialize();
  MusicDevice = {AudioAutoDevice, AudioFormat16BitStereo, MusicSampleRate};
  audioOpenDevice(MusicDevice);
  AudioDeviceCaps caps{};
  audioDeviceCaps(MusicDevice.deviceNumber, caps);
  std::printf("%.*s detected. \n", int(sizeof caps.name), caps.name);
  audioLoadModule(MusicFileName, 0, &MusicModule);
  if (!MusicModule) return;
  audioOpenVoices(audioModuleChannels(MusicModule));
  audioPlayModule(MusicModule);
}

void stopMusic() {
  audioStopModule();
  audioCloseVoices();
  if (MusicModule) {
    audioFreeModule(MusicModule);
    MusicModule = nullptr;
  }
  audioCloseDevice();
}

}  // namespace tarnwick
