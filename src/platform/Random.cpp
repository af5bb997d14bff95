#include <unistd.h>

#include <chrono>

#include "platform/Random.h"

void RandomGenerator::Randomize() {
  const auto now = std::chrono::system_clock::now().time_since_epoch().count();
  Seed(static_cast<uint64_t>(now) ^ (static_cast<uint64_t>(getpid()) << 40));
}
