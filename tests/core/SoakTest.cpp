#include <gtest/gtest.h>

#include <cstdio>

#include "backends/headless/Headless.h"
#include "core/KeyTable.h"
#include "core/PlayerTurn.h"
#include "platform/Random.h"
#include "platform/VirtualKeys.h"
#include "state/Game.h"
#include "support/GameRules.h"
#include "support/TestSupport.h"

namespace {

// A million key presses in sixteen shards, which CTest runs side by side.
constexpr int kShards = 16;
constexpr int kKeyPresses = 1000000 / kShards;

// The keys of the three blocks, each in the order of the commands DownLeft..UpRight.
// On the title the way to the level wanted, now and then the ranking, then a start. In a run mostly
// a blow when an enemy stands next to the player (so that runs last and enemies die), else a step,
// upward more often than not so that some runs reach the goal; now and then a rest or a key without
// meaning, rarely a give-up. Esc on the title would end the program: left out.
uint16_t PickKey(const Game& g, RandomGenerator& dice, int level) {
  const int r = dice.Random(4000);
  const int block = dice.Random(3);
  if (g.Scene == Scenes::Title) {
    if (g.Level != level)
      return CommandKey(block, g.Level < level ? Commands::Right : Commands::Left);
    return r < 200 ? VK::F2 : VK::F1;
  }
  if (r < 1) return VK::Escape;
  if (r < 120) return static_cast<uint16_t>(dice.Random(256));
  if (r < 320) return CommandKey(block, Commands::Rest);
  if (g.Scene == Scenes::Run && dice.Random(10) < 9)
    for (int32_t c : {Commands::DownLeft, Commands::Down, Commands::DownRight, Commands::Left,
                      Commands::Right, Commands::UpLeft, Commands::Up, Commands::UpRight})
      if (ViewEnemy(g, kPlayerCell + CommandDx(c), kPlayerCell + CommandDy(c)) > 0)
        return CommandKey(block, c);
  // Upward (UpLeft, Up, UpRight) more often than not, else any of the nine.
  const int32_t command =
      r < 2400 ? Commands::UpLeft + dice.Random(3) : Commands::DownLeft + dice.Random(9);
  return CommandKey(block, command);
}

}  // namespace

class Soak : public ::testing::TestWithParam<int> {};

TEST_P(Soak, RandomKeysAndTicksKeepTheRulesOfATurn) {
  ScratchDir dir;
  SeedGameFiles(dir);
  HeadlessGame h{CodeGlyphs()};
  ASSERT_TRUE(h.Create(2024 + GetParam()));
  RandomGenerator dice;
  dice.Seed(77 + GetParam());
  const Game& g = h.G;
  int runs = 0, gaveUp = 0, exhausted = 0, goals = 0;
  bool levelPlayed[11] = {};
  int level = 1 + dice.Random(10);
  for (int n = 0; n < kKeyPresses; ++n) {
    h.Tick(dice.Random(3));
    const uint16_t key = PickKey(g, dice, level);
    const int32_t scene = g.Scene;
    h.Key(key);
    if (const char* rule = BrokenTurnRule(g)) {
      FAIL() << rule << " after key press " << n << " (key " << key << ", scene " << scene << ")";
    }
    if (scene == Scenes::Title && g.Scene == Scenes::Run) {
      ++runs;
      levelPlayed[g.Level] = true;
      level = 1 + dice.Random(10);
      // One run in eight starts in the open band below the goal, so goals are soaked too.
      if (dice.Random(8) == 0) h.G.PlayerY = 12;
    }
    if (scene == Scenes::Run && g.Scene == Scenes::GameOverWait)
      ++(key == VK::Escape ? gaveUp : exhausted);
    if (scene == Scenes::Run && g.Scene == Scenes::GoalWait) ++goals;
  }
  std::printf("%d runs: %d given up, %d exhausted, %d goals\n", runs, gaveUp, exhausted, goals);
  EXPECT_TRUE(h.Errors.empty());
  EXPECT_FALSE(h.Terminated);
  // The presses went through many whole runs of every level and all three endings.
  EXPECT_GE(runs, 50);
  EXPECT_GT(gaveUp, 0);
  EXPECT_GT(exhausted, 0);
  EXPECT_GT(goals, 0);
  for (int n = 1; n <= 10; ++n) EXPECT_TRUE(levelPlayed[n]) << "level " << n;
}

INSTANTIATE_TEST_SUITE_P(Shards, Soak, ::testing::Range(0, kShards));
