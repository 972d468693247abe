// The background music: tk_theme.xm played through the audio kit. No result of the kit is
// examined; without a module there is simply no music.
#include "music/music.h"

#include <cstdio>

#include "platform/audio_kit.h"

namespace tarnwick {

namespace {

constexpr uint16_t MusicSampleRate = 44100;

struct MusicStateRecord {
  AudioDeviceRequest musicDevice{};
  AudioModule* musicModule = nullptr;
};
MusicStateRecord MusicState;

}  // namespace

void startMusic() {
  audioInitialize();
  MusicState.musicDevice = {AudioAutoDevice, AudioFormat16BitStereo, MusicSampleRate};
  audioOpenDevice(MusicState.musicDevice);
  AudioDeviceCaps caps{};
  audioDeviceCaps(MusicState.musicDevice.deviceNumber, caps);
  std::printf("%.*s detected. \n", int(sizeof caps.name), caps.name);
  audioLoadModule(MusicFileName, 0, &MusicState.musicModule);
  if (!MusicState.musicModule) return;
  audioOpenVoices(audioModuleChannels(MusicState.musicModule));
  audioPlayModule(MusicState.musicModule);
}

void stopMusic() {
  audioStopModule();
  audioCloseVoices();
  if (MusicState.musicModule) {
    audioFreeModule(MusicState.musicModule);
    MusicState.musicModule = nullptr;
  }
  audioCloseDevice();
}

}  // namespace tarnwick
