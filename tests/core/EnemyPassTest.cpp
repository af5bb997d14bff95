#include <gtest/gtest.h>

#include <string>

#include "RunFixture.h"

namespace {

struct EnemyPass : ::testing::Test, TimedRun {
  // The ring around the view holds nobody.
  bool RingEmpty() const {
    for (int k = 0; k < 15; ++k)
      if (h.G.Enemies[k][0] || h.G.Enemies[k][14] || h.G.Enemies[0][k] || h.G.Enemies[14][k])
        return false;
    return true;
  }
};

struct ViewCell {
  int i, j;
};

// A rest places no enemy with the fallback draws; each of the 52 edge slots draws once.
constexpr int kSpawnDraws = 52;

}  // namespace

TEST_F(EnemyPass, TriesBySectorWithTheCoinBelowAndAboveOneHalf) {
  struct {
    const char* what;
    ViewCell from;
    ViewCell tries[3];
  } const sectors[] = {
      {"up-left", {3, 3}, {{4, 4}, {4, 3}, {3, 4}}},
      {"down-right", {9, 9}, {{8, 8}, {8, 9}, {9, 8}}},
      {"down-left", {3, 9}, {{4, 8}, {3, 8}, {4, 9}}},
      {"up-right", {9, 3}, {{8, 4}, {9, 4}, {8, 3}}},
      {"straight above", {6, 3}, {{6, 4}, {7, 4}, {5, 4}}},
      {"straight below", {6, 9}, {{6, 8}, {5, 8}, {7, 8}}},
      {"straight left", {3, 6}, {{4, 6}, {4, 5}, {4, 7}}},
      {"straight right", {9, 6}, {{8, 6}, {8, 7}, {8, 5}}},
  };
  struct {
    int walled;  // bit k: the target of try k + 1 is a wall
    double r;
    int lands;  // the try whose target the enemy ends on, 0 when it stays
  } const variants[] = {
      {0, 0.2, 1}, {0, 0.7, 1}, {1, 0.2, 2}, {1, 0.5, 3}, {1, 0.7, 3},
      {5, 0.7, 2}, {3, 0.2, 3}, {7, 0.2, 0}, {7, 0.7, 0},
  };
  for (const auto& s : sectors)
    for (const auto& v : variants) {
      SCOPED_TRACE(std::string(s.what) + ", walls " + std::to_string(v.walled) + ", r " +
                   std::to_string(v.r));
      Reset();
      Enemy(s.from.i, s.from.j) = 5;
      for (int k = 0; k < 3; ++k)
        if (v.walled & (1 << k)) Cell(s.tries[k].i, s.tries[k].j) = 0;
      draws.Reals = {v.r};
      h.Key(VK::Clear);
      const ViewCell to = v.lands ? s.tries[v.lands - 1] : s.from;
      EXPECT_EQ(Enemy(to.i, to.j), 5);
      EXPECT_EQ(EnemyCount(), 1);
      // The coin is drawn whether or not the first try succeeded.
      EXPECT_EQ(draws.Drawn, 1 + kSpawnDraws);
    }
}

TEST_F(EnemyPass, OfTwoInARowTheEarlierVisitedMovesFirst) {
  struct {
    const char* what;
    ViewCell nearer, farther;
    double r;
    ViewCell nearerTo, fartherTo;
  } const cases[] = {
      {"right: both straight", {8, 6}, {9, 6}, 0.7, {7, 6}, {8, 6}},
      {"below: both straight", {6, 8}, {6, 9}, 0.7, {6, 7}, {6, 8}},
      {"left: farther steps aside, r below", {4, 6}, {3, 6}, 0.2, {5, 6}, {4, 5}},
      {"left: farther steps aside, r above", {4, 6}, {3, 6}, 0.7, {5, 6}, {4, 7}},
      {"above: farther steps aside, r below", {6, 4}, {6, 3}, 0.2, {6, 5}, {7, 4}},
      {"above: farther steps aside, r above", {6, 4}, {6, 3}, 0.7, {6, 5}, {5, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    Enemy(c.nearer.i, c.nearer.j) = 6;
    Enemy(c.farther.i, c.farther.j) = 7;
    draws.Reals = {c.r, c.r};
    h.Key(VK::Clear);
    EXPECT_EQ(Enemy(c.nearerTo.i, c.nearerTo.j), 6);
    EXPECT_EQ(Enemy(c.fartherTo.i, c.fartherTo.j), 7);
    EXPECT_EQ(EnemyCount(), 2);
    // The one that stepped next to the player hits only from the next turn on.
    EXPECT_EQ(h.G.Stamina, 50);
    h.Key(VK::Clear);
    EXPECT_EQ(h.G.Stamina, 46);
  }
}

TEST_F(EnemyPass, EnemiesNextToThePlayerHitEveryTurnAndNeverMove) {
  Reset();
  Enemy(5, 5) = 8;
  Enemy(7, 7) = 8;
  h.Key(VK::Clear);
  EXPECT_EQ(h.G.Stamina, 42);  // two hits of 4 on terrain 1
  h.Key(VK::Clear);
  EXPECT_EQ(h.G.Stamina, 36);
  EXPECT_EQ(Enemy(5, 5), 8);
  EXPECT_EQ(Enemy(7, 7), 8);
  EXPECT_EQ(EnemyCount(), 2);
  EXPECT_EQ(draws.Drawn, 2 * kSpawnDraws);  // no coin for an enemy that hits
}

TEST_F(EnemyPass, ExhaustionStopsAtZeroAndTheRestOfTheTurnGoesOn) {
  struct {
    const char* what;
    int32_t stamina;
    bool secondNeighbour;
  } const cases[] = {
      {"one hit lands exactly on 0", 4, false},
      {"one hit below 0, a second at 0", 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    h.G.Stamina = c.stamina;
    Enemy(7, 6) = 8;  // struck, survives and hits
    if (c.secondNeighbour) Enemy(5, 7) = 8;
    Enemy(2, 2) = 8;
    draws.Fallback = 0;  // every draw below every chance
    h.Key(VK::Right);
    EXPECT_EQ(h.G.Stamina, 0);
    EXPECT_EQ(h.G.Command, Commands::EndRun);
    EXPECT_EQ(Enemy(7, 6), 4);
    EXPECT_EQ(Enemy(3, 3), 8) << "the far enemy still moved";
    EXPECT_EQ(Enemy(0, 6), 8) << "new enemies still came";
    EXPECT_EQ(Enemy(12, 12), 8);
    // The turn is drawn in full, without the player, the bar all red; then the game is over.
    EXPECT_EQ(h.Pixel(208, 208), TestTileColor(1));
    EXPECT_EQ(h.Pixel(447, 75), Color::Red);
    EXPECT_EQ(h.G.Scene, Scenes::GameOverWait);
    EXPECT_EQ(h.G.TurnResult, TurnResults::NoTurn);
  }
}

TEST_F(EnemyPass, NoHitLowersStaminaOnTheGoalRowButTheBarIsRedrawn) {
  Reset(2, 7);
  h.G.Stamina = 30;
  Enemy(5, 4) = 8;  // next to the player once the step up has scrolled the grid
  Enemy(7, 4) = 8;
  h.Window.SetPixel(520, 75, Color::Blue);
  h.Key(VK::Up);
  EXPECT_EQ(h.G.PlayerY, kGoalRow);
  EXPECT_EQ(h.G.Stamina, 30);
  EXPECT_EQ(h.Pixel(520, 75), Color::Red);
  EXPECT_EQ(h.G.Scene, Scenes::GoalWait);
}

TEST_F(EnemyPass, EnemiesPushedIntoTheRingComeBackOrAreGone) {
  // The enemy on view cell (0, 12) is in the ring at (0, 13) after a step up. Its tries,
  // in view cells after the step: (1, 12), (0, 12), (1, 13) along the ring.
  const ViewCell tries[3] = {{1, 12}, {0, 12}, {1, 13}};
  struct {
    int walled;
    double r;
    bool back;
    ViewCell at;
  } const cases[] = {
      {0, 0.2, true, {1, 12}}, {1, 0.2, true, {0, 12}}, {3, 0.2, false, {}},
      {1, 0.7, false, {}},     {7, 0.2, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("walls " + std::to_string(c.walled) + ", r " + std::to_string(c.r));
    Reset();
    Enemy(0, 12) = 5;
    for (int k = 0; k < 3; ++k)
      if (c.walled & (1 << k)) Cell(tries[k].i, tries[k].j - 1) = 0;  // rows before the step
    draws.Reals = {c.r};
    h.Key(VK::Up);
    ASSERT_EQ(h.G.PlayerY, 99);
    EXPECT_TRUE(RingEmpty());
    EXPECT_EQ(EnemyCount(), c.back ? 1 : 0);
    if (c.back) {
      EXPECT_EQ(Enemy(c.at.i, c.at.j), 5);
    }
  }
}

TEST_F(EnemyPass, CornersGetASecondChanceOnlyWhenTheFirstPlacedNothing) {
  struct {
    const char* what;
    ViewCell corner;
    int first, second;  // which of the rest's spawn draws are its two chances
  } const cases[] = {
      {"top-left: top, then left", {0, 0}, 0, 3},
      {"top-right: right, then top", {12, 0}, 1, 48},
      {"bottom-left: bottom, then left", {0, 12}, 2, 51},
      {"bottom-right: right, then bottom", {12, 12}, 49, 50},
  };
  for (const auto& c : cases)
    for (bool firstPlaces : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (firstPlaces ? ", first places" : ", second places"));
      Reset();
      draws.Reals.assign(kSpawnDraws, 0.99);
      draws.Reals[firstPlaces ? c.first : c.second] = 0;
      h.Key(VK::Clear);
      EXPECT_EQ(Enemy(c.corner.i, c.corner.j), 8);
      EXPECT_EQ(EnemyCount(), 1);
      // An occupied cell draws nothing, so a corner filled at once skips its second draw.
      EXPECT_EQ(draws.Drawn, firstPlaces ? kSpawnDraws - 1 : kSpawnDraws);
    }
}

TEST_F(EnemyPass, NewEnemiesOfEightOnlyOnFreeOpenEdgeCells) {
  Reset();
  for (int i = 0; i <= 12; ++i)
    if (i != 4) Cell(i, 0) = 0;
  Enemy(0, 6) = 3;  // walled in, so it stays on its edge cell
  Cell(1, 5) = Cell(1, 6) = Cell(1, 7) = 0;
  draws.Fallback = 0;
  h.Key(VK::Clear);
  for (int n = 0; n <= 12; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Enemy(n, 0), n == 4 ? 8 : 0);
    EXPECT_EQ(Enemy(12, n), n == 0 ? 0 : 8);
    EXPECT_EQ(Enemy(n, 12), 8);
    EXPECT_EQ(Enemy(0, n), n == 0 ? 0 : n == 6 ? 3 : 8);
  }
  EXPECT_TRUE(RingEmpty());
}

TEST_F(EnemyPass, AnimationFlipsOncePerTurnTaken) {
  Reset();
  Cell(6, 5) = 0;
  const uint16_t keys[] = {VK::Clear, VK::Clear, VK::Up, VK::KeyA, VK::Clear};
  const int32_t frames[] = {4, 0, 0, 0, 4};
  for (int k = 0; k < 5; ++k) {
    h.Key(keys[k]);
    EXPECT_EQ(h.G.AnimFrame, frames[k]) << "key " << k;
  }
}
