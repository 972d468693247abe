#pragma once
// A value shared between the main loop and an interrupt handler. On the original machine it was a
// byte or a word written in one instruction; here a handler may run on another thread, so every
// access is atomic (relaxed: no ordering with other data is relied on).
#include <atomic>

namespace tarnwick {

template <typename T>
struct InterruptShared {
  std::atomic<T> value{};

  operator T() const { return value.load(std::memory_order_relaxed); }
  InterruptShared& operator=(T v) {
    value.store(v, std::memory_order_relaxed);
    return *this;
  }
  InterruptShared& operator=(const InterruptShared& other) { return *this = T(other); }
};

}  // namespace tarnwick
