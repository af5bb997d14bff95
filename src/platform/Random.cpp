/*
 * Seeds from system clock ticks, with the process id separating simultaneous starts.
 */
#include "platform/Random.h"

#include <unistd.h>

#include <chrono>

void RandomGenerator::Randomize() {
  const auto now = std::chrono::system_clock::now().time_since_epoch().count();
  Seed(static_cast<uint64_t>(now) ^ (static_cast<uint64_t>(getpid()) << 40));
}
