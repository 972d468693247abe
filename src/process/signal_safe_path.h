#pragma once
// A path that a signal handler may have to remove: a plain buffer, and a flag set only once the
// buffer holds the whole path.
#include <atomic>
#include <csignal>
#include <cstring>
#include <string>

namespace tarnwick {

struct SignalSafePath {
  char path[4096];
  volatile std::sig_atomic_t set = 0;

  // A path too long for the buffer is left unset.
  void note(const std::string& name) {
    set = 0;
    if (name.size() >= sizeof path) return;
    std::memcpy(path, name.c_str(), name.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    set = 1;
  }
};

}  // namespace tarnwick
