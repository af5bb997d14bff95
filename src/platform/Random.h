#pragma once
#include <cstdint>

// Draws a test wants the game to see, in place of the generator's own.
class RandomScript {
 public:
  virtual ~RandomScript() = default;
  virtual int32_t Next(int32_t n) = 0;  // stands for Random(n)
  virtual double NextReal() = 0;        // stands for Random()
};

// The program's one generator: PCG32, with Lemire's bounded method for Random(n), so the same
// seed gives the same strips on every platform. Inline because the map generation draws
// two million numbers inside one key press.
class RandomGenerator {
 public:
  void Seed(uint64_t seed) {
    state_ = 0;
    Next32();
    state_ += seed;
    Next32();
  }

  // Seeds from the clock and the process, as the program does once at start-up.
  void Randomize();

  // A uniform integer 0..n-1 with no modulo bias; n must be at least 1.
  int32_t Random(int32_t n) {
    if (script_) [[unlikely]]
      return script_->Next(n);
    const uint32_t range = static_cast<uint32_t>(n);
    uint64_t m = uint64_t{Next32()} * range;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < range) {
      const uint32_t threshold = (0u - range) % range;
      while (low < threshold) {
        m = uint64_t{Next32()} * range;
        low = static_cast<uint32_t>(m);
      }
    }
    return static_cast<int32_t>(m >> 32);
  }

  // A uniform real in [0, 1), with 53 random bits.
  double Random() {
    if (script_) [[unlikely]]
      return script_->NextReal();
    const uint64_t high = Next32() >> 5;
    const uint64_t low = Next32() >> 6;
    return static_cast<double>((high << 26) | low) * (1.0 / 9007199254740992.0);
  }

  // While set, every draw comes from the script.
  void SetScript(RandomScript* script) { script_ = script; }

 private:
  uint32_t Next32() {
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + kIncrement;
    const uint32_t xorShifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
    const uint32_t rot = static_cast<uint32_t>(old >> 59);
    return (xorShifted >> rot) | (xorShifted << ((32 - rot) & 31));
  }

  static constexpr uint64_t kIncrement = 1442695040888963407ULL;
  uint64_t state_ = 0x853c49e6748fea9bULL;
  RandomScript* script_ = nullptr;
};
