#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/Random.h"

namespace {

// The first `count` draws of Random(n) after `seed`.
std::vector<int32_t> Draws(uint64_t seed, int32_t n, int count) {
  RandomGenerator rng;
  rng.Seed(seed);
  std::vector<int32_t> out;
  for (int k = 0; k < count; ++k) out.push_back(rng.Random(n));
  return out;
}

// The same seed gives the same stream of integers and reals, interleaved as the game draws
// them; another seed gives another.
TEST(RandomGenerator, TheSameSeedGivesTheSameStream) {
  RandomGenerator a, b;
  a.Seed(20261219);
  b.Seed(20261219);
  for (int k = 0; k < 1000; ++k) {
    ASSERT_EQ(a.Random(60), b.Random(60)) << k;
    ASSERT_EQ(a.Random(), b.Random()) << k;
  }
  EXPECT_EQ(Draws(7, 1000, 100), Draws(7, 1000, 100));
  EXPECT_NE(Draws(7, 1000, 100), Draws(8, 1000, 100));
}

// Random(n) stays within 0..n-1 for every n the game uses and the extremes, and reaches both
// ends; Random() stays within [0, 1).
TEST(RandomGenerator, DrawsStayInTheirRanges) {
  RandomGenerator rng;
  rng.Seed(1);
  for (int32_t n : {1, 2, 3, 4, 7, 60, 263, 1000, 0x40000001, INT32_MAX}) {
    int32_t low = INT32_MAX, high = -1;
    for (int k = 0; k < 20000; ++k) {
      const int32_t r = rng.Random(n);
      ASSERT_GE(r, 0) << "n " << n;
      ASSERT_LT(r, n) << "n " << n;
      low = std::min(low, r);
      high = std::max(high, r);
    }
    if (n <= 1000) {
      EXPECT_EQ(low, 0) << "n " << n;
      EXPECT_EQ(high, n - 1) << "n " << n;
    }
  }
  double low = 1, high = 0;
  for (int k = 0; k < 100000; ++k) {
    const double r = rng.Random();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    low = std::min(low, r);
    high = std::max(high, r);
  }
  EXPECT_LT(low, 0.001);
  EXPECT_GT(high, 0.999);
}

// No value of a small range is favoured: each of 0..n-1 comes about as often as the others,
// also for a range that does not divide 2^32, where a plain modulo would lean low.
TEST(RandomGenerator, SmallRangesAreEven) {
  RandomGenerator rng;
  rng.Seed(99);
  for (int32_t n : {3, 7, 60}) {
    std::vector<int> counts(static_cast<size_t>(n), 0);
    const int draws = 6000 * n;
    for (int k = 0; k < draws; ++k) ++counts[static_cast<size_t>(rng.Random(n))];
    for (int32_t v = 0; v < n; ++v) {
      EXPECT_GT(counts[v], 6000 * 0.93) << "n " << n << ", value " << v;
      EXPECT_LT(counts[v], 6000 * 1.07) << "n " << n << ", value " << v;
    }
  }
}

// A range just past 2^31 rejects about half the raw draws; what comes out is still even
// between its lower and upper half.
TEST(RandomGenerator, AWideRangeIsEvenToo) {
  RandomGenerator rng;
  rng.Seed(5);
  const int32_t n = 0x40000001;
  int upper = 0;
  for (int k = 0; k < 100000; ++k) upper += rng.Random(n) >= n / 2;
  EXPECT_GT(upper, 49000);
  EXPECT_LT(upper, 51000);
}

// A script takes every draw while it is set; the generator's own stream goes on after it as if
// nothing had been drawn.
TEST(RandomGenerator, AScriptTakesTheDrawsWhileSet) {
  struct Fixed : RandomScript {
    int32_t Next(int32_t n) override { return n - 1; }
    double NextReal() override { return 0.25; }
  } fixed;
  RandomGenerator a, b;
  a.Seed(3);
  b.Seed(3);
  a.SetScript(&fixed);
  EXPECT_EQ(a.Random(10), 9);
  EXPECT_EQ(a.Random(), 0.25);
  a.SetScript(nullptr);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(a.Random(1000), b.Random(1000));
}

}  // namespace
