// The viewer's entry point: picks the host by TARNWICK_VIDEO and lets it run the program.
#include <cstdlib>
#include <cstring>

#include "host/host.h"

int main(int argc, char** argv) {
  const char* video = std::getenv("TARNWICK_VIDEO");
  if (video && std::strcmp(video, "headless") == 0) return runHeadlessHost(argc, argv);
  return runSdlHost(argc, argv);
}
