/*
 * Reads the standard library's steady and system clocks as millisecond counts.
 */
#include "platform/Clock.h"

#include <chrono>

int32_t SteadyClock::NowMs() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  // Keeps only the low 32 bits, so readings wrap and MsBetween still subtracts correctly.
  return static_cast<int32_t>(static_cast<uint32_t>(ms.count()));
}

int64_t SystemWallClock::UnixMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}
