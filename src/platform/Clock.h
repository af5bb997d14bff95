#pragma once
#include <cstdint>

// The millisecond clock; only differences of two readings, in wrapping 32-bit arithmetic,
// mean anything.
class MsClock {
 public:
  virtual ~MsClock() = default;
  virtual int32_t NowMs() = 0;
};

// A steady clock, immune to changes of the system's date and time.
class SteadyClock : public MsClock {
 public:
  int32_t NowMs() override;
};

// A clock that moves only when told to, for tests and tools.
class ManualClock : public MsClock {
 public:
  int32_t NowMs() override { return static_cast<int32_t>(Now); }
  void Advance(uint32_t ms) { Now += ms; }
  uint32_t Now = 0;
};

// The difference a - b of two clock readings, wrapping as the 32-bit clock does.
inline int32_t MsBetween(int32_t later, int32_t earlier) {
  return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

// The date and time of day: milliseconds since 1970-01-01 00:00 UTC, as the system is set, which
// the player may change. Only today's strip reads it, to tell which day it is.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual int64_t UnixMs() = 0;
};

class SystemWallClock : public WallClock {
 public:
  int64_t UnixMs() override;
};

class ManualWallClock : public WallClock {
 public:
  int64_t UnixMs() override { return Now; }
  int64_t Now = 0;
};
