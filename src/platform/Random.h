#pragma once
#include <cstdint>

// Draws a test wants the game to see, in place of the generator's own.
class RandomScript {
 public:
  virtual ~RandomScript() = default;
  virtual int32_t Next(int32_t n) = 0;  // stands for Random(n)
  virtual double NextReal() = 0;        // stands for Random()
};

// The program's one generator: wyrand (a 64-bit counter through a 128-bit multiply), with
// Lemire's bounded method for Random(n), so the same seed gives the same strips on every
// platform. Its state advances by an add, so consecutive draws do not wait on each other: the
// map generation draws two million numbers inside one key press. Inline for the same reason.
class RandomGenerator {
 public:
  void Seed(uint64_t seed) { state_ = seed; }
  // The whole state: Seed(State()) later draws again what followed this point.
  uint64_t State() const { return state_; }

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
    return static_cast<double>(Next64() >> 11) * (1.0 / 9007199254740992.0);
  }

  // While set, every draw comes from the script.
  void SetScript(RandomScript* script) { script_ = script; }

 private:
  __extension__ typedef unsigned __int128 Wide;

  uint64_t Next64() {
    state_ += 0xa0761d6478bd642fULL;
    const Wide t = static_cast<Wide>(state_) * (state_ ^ 0xe7037ed1a0b428dbULL);
    return static_cast<uint64_t>(t >> 64) ^ static_cast<uint64_t>(t);
  }
  uint32_t Next32() { return static_cast<uint32_t>(Next64() >> 32); }

  uint64_t state_ = 0;
  RandomScript* script_ = nullptr;
};
