#pragma once
// The audio kit: plays an XM module on the host's audio output, or on the silent device
// "Silence" when there is none. Operations in the order the music code calls them; every one
// returns 0 on success. audioUpdate returns at once when no device is open and guards itself
// against re-entry, so the timer interrupt may call it at any moment.
#include <cstdint>

namespace tarnwick {

constexpr uint32_t AudioAutoDevice = 0xFFFF;  // let the kit pick the first device that answers
constexpr uint16_t AudioFormat16BitStereo = 0x0101;

struct AudioDeviceRequest {
  uint32_t deviceNumber;  // written back with the device chosen
  uint16_t format;
  uint16_t sampleRate;
};

struct AudioDeviceCaps {
  char name[30];  // zero-terminated
};

struct AudioModule;  // the kit's loaded module
uint16_t audioModuleChannels(const AudioModule* module);

int audioInitialize();
int audioOpenDevice(AudioDeviceRequest& device);
int audioDeviceCaps(uint32_t deviceNumber, AudioDeviceCaps& caps);
int audioLoadModule(const char* path, uint32_t offset, AudioModule** module);
int audioOpenVoices(uint16_t count);
int audioPlayModule(AudioModule* module);
int audioUpdate();
int audioStopModule();
int audioCloseVoices();
int audioFreeModule(AudioModule* module);
int audioCloseDevice();

}  // namespace tarnwick
