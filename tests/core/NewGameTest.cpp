#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/NewGame.h"
#include "platform/Random.h"
#include "support/TestSupport.h"

namespace {

constexpr int kCells = kMapColumns * kMapRows;

// The fill gets f(x, y); then the listed copy steps; then steps that change nothing (row 0
// copying itself) to make up the 700000.
class CopyStepScript : public RandomScript {
 public:
  struct Step {
    int x, y, d;
  };
  CopyStepScript(int (*fill)(int, int), std::vector<Step> steps)
      : fill_(fill), steps_(std::move(steps)) {}

  int32_t Next(int32_t n) override {
    const long k = calls_++;
    if (k < kCells) {
      EXPECT_EQ(n, 4);
      return fill_(static_cast<int>(k / kMapRows), static_cast<int>(k % kMapRows));
    }
    const long step = (k - kCells) / 3;
    const int part = static_cast<int>((k - kCells) % 3);
    EXPECT_EQ(n, part == 0 ? 60 : part == 1 ? 263 : 4);
    const Step s = step < static_cast<long>(steps_.size()) ? steps_[step] : Step{0, 0, 1};
    return part == 0 ? s.x : part == 1 ? s.y : s.d;
  }
  double NextReal() override {
    ADD_FAILURE() << "the map takes no real draws";
    return 0;
  }
  long Calls() const { return calls_; }

 private:
  int (*fill_)(int, int);
  std::vector<Step> steps_;
  long calls_ = 0;
};

std::unique_ptr<Game> MakeGame(RandomGenerator& rng) {
  auto g = std::make_unique<Game>();
  g->Rng = &rng;
  return g;
}

void ExpectFixedRows(const Game& g) {
  for (int x = 0; x < kMapColumns; ++x)
    for (int y = 0; y < kMapRows; ++y) {
      const int v = g.Map[x][y];
      if (y <= 5 || y >= 257)
        ASSERT_EQ(v, 0) << x << "," << y;
      else if (y <= 12 || y >= 250)
        ASSERT_EQ(v, 2) << x << "," << y;
      else
        ASSERT_LE(v, 3) << x << "," << y;
    }
}

}  // namespace

TEST(GenerateMap, WallsAndBandsInEveryColumnForSeveralSeeds) {
  for (uint64_t seed : {1u, 2u, 77u, 123456789u}) {
    RandomGenerator rng;
    rng.Seed(seed);
    auto g = MakeGame(rng);
    GenerateMap(*g);
    ExpectFixedRows(*g);
    int counts[4] = {};
    for (int x = 0; x < kMapColumns; ++x)
      for (int y = 13; y <= 249; ++y) ++counts[g->Map[x][y]];
    for (int v = 0; v < 4; ++v) EXPECT_GT(counts[v], 0) << "seed " << seed << " value " << v;
  }
}

TEST(GenerateMap, DrawsInTheStatedOrderAndCount) {
  RandomGenerator rng;
  CopyStepScript script([](int x, int y) { return (x + y) % 4; }, {});
  rng.SetScript(&script);
  auto g = MakeGame(rng);
  GenerateMap(*g);
  EXPECT_EQ(script.Calls(), kCells + 3L * 700000);
  EXPECT_EQ(g->Map[7][100], (7 + 100) % 4);
}

TEST(GenerateMap, CopyStepsAtTheBorders) {
  // Columns 0, 1, 58 and 59 are told apart by their fill; row 0 and row 262 by theirs.
  auto fill = [](int x, int y) {
    if (y == 0) return 1;
    if (y == 262) return 3;
    return x == 59 ? 3 : x == 0 ? 1 : 2;
  };
  std::vector<CopyStepScript::Step> steps = {
      {0, 100, 0},   // column 0 takes from column 59
      {59, 101, 2},  // column 59 takes from column 0
      {1, 120, 0},   // an inner cell takes from its left neighbour
      {10, 0, 1},    // row 0 has no cell above: it stays 1
  };
  // Carry row 0 down to row 13 through the cells above, so the result shows after the walls.
  for (int y = 1; y <= 13; ++y) steps.push_back({10, y, 1});
  steps.push_back({20, 262, 3});  // row 262 has no cell below: it stays 3
  for (int y = 261; y >= 249; --y) steps.push_back({20, y, 3});

  RandomGenerator rng;
  CopyStepScript script(fill, steps);
  rng.SetScript(&script);
  auto g = MakeGame(rng);
  GenerateMap(*g);
  EXPECT_EQ(g->Map[0][100], 3);
  EXPECT_EQ(g->Map[59][101], 1);
  EXPECT_EQ(g->Map[1][120], 1);
  EXPECT_EQ(g->Map[10][13], 1);
  EXPECT_EQ(g->Map[20][249], 3);
  EXPECT_EQ(g->Map[20][250], 2);  // the band is laid over the carried value
}

namespace {

// What a seed's strip looks like: a checksum of the whole strip, the count of each terrain,
// and the generated rows nearest the start, one digit a cell.
std::string Describe(uint64_t seed) {
  RandomGenerator rng;
  rng.Seed(seed);
  auto g = MakeGame(rng);
  GenerateMap(*g);
  uint32_t hash = 2166136261u;
  int counts[4] = {};
  for (int x = 0; x < kMapColumns; ++x)
    for (int y = 0; y < kMapRows; ++y) {
      hash = (hash ^ g->Map[x][y]) * 16777619u;
      ++counts[g->Map[x][y]];
    }
  std::ostringstream out;
  char line[128];
  std::snprintf(line, sizeof line, "seed %llu  fnv1a %08x  terrain 0:%d 1:%d 2:%d 3:%d\n",
                static_cast<unsigned long long>(seed), hash, counts[0], counts[1], counts[2],
                counts[3]);
  out << line;
  for (int y = 237; y <= 249; ++y) {
    std::snprintf(line, sizeof line, "%3d ", y);
    out << line;
    for (int x = 0; x < kMapColumns; ++x) out << static_cast<char>('0' + g->Map[x][y]);
    out << '\n';
  }
  return out.str();
}

}  // namespace

TEST(GenerateMap, StripsOfFixedSeedsMatchTheCatalogue) {
  std::string now;
  for (uint64_t seed : {1u, 2u, 3u}) now += Describe(seed) + "\n";
  CheckCatalogue(now, KYU_STRIP_CATALOGUE);
}

TEST(NewGame, StartsTheRunFromScratch) {
  RandomGenerator rng;
  rng.Seed(5);
  TCanvas window(576, 416, Color::ButtonFace, nullptr);
  auto g = MakeGame(rng);
  g->Canvas = &window;
  g->Level = 7;
  g->BaseChance = 7 * 0.0006;
  g->Scene = Scenes::SettingUp;
  g->AnimFrame = 4;
  g->BumpColor = Color::Red;
  g->TickCount = 33;
  g->ShownCs = 900;
  g->Stamina = 3;
  for (auto& column : g->Enemies)
    for (int32_t& e : column) e = 8;
  for (auto& column : g->MovedFlags)
    for (uint8_t& m : column) m = 1;
  NewGame(*g);
  EXPECT_EQ(g->Scene, Scenes::Run);
  EXPECT_EQ(g->Phase, Phases::Countdown);
  EXPECT_EQ(g->PlayerX, 1073741823);
  EXPECT_EQ(g->PlayerX % 60, 3);
  EXPECT_EQ(g->PlayerY, 256);
  EXPECT_EQ(g->Stamina, 50);
  EXPECT_EQ(g->TickCount, 0);
  EXPECT_EQ(g->ShownCs, 0);
  EXPECT_EQ(g->Level, 7);
  EXPECT_EQ(g->AnimFrame, 4);
  EXPECT_EQ(g->BumpColor, Color::Red);
  for (int a = 0; a < 15; ++a)
    for (int b = 0; b < 15; ++b) {
      EXPECT_EQ(g->Enemies[a][b], 0);
      EXPECT_EQ(g->MovedFlags[a][b], 0);
    }
  EXPECT_EQ(g->Map[3][256], 2);
  EXPECT_EQ(g->Map[3][257], 0);
  EXPECT_GT(g->Map[2][256], 0);
  EXPECT_GT(g->Map[4][256], 0);
  EXPECT_GT(g->Map[3][255], 0);
  EXPECT_EQ(window.Pixel(100, 100), Color::Black);  // the play frame, view still blank
}
