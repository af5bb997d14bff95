/*
 * Plays single turns by key press and checks what each leaves in the game: spawn chances, enemy
 * strengths, stamina, position, frame colour and the turn's result. A case resets the run, lays
 * out terrain and enemies around the player, sends the key and compares state and pixels. The
 * random draws come from the fixture, so a case can fix which chances succeed. The shift of the
 * enemy array is tested apart, by a direct call on a bare game.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "RunFixture.h"
#include "core/PlayerTurn.h"

namespace {

// gtest builds a new fixture for each TEST_F but not for each row of a table, so the tests below
// call Reset before every row.
struct Turn : ::testing::Test, TimedRun {};

struct ChanceCase {
  const char* what;
  int32_t command;
  bool blocked;  // an enemy stands on the target cell
  int times[4];  // by Edges, in multiples of BaseChance
};

}  // namespace

TEST_F(Turn, SpawnChancesOfEachCommandDecideWhichEdgesFill) {
  using namespace Commands;
  // A straight step gives 2 to the edge ahead, 1 to the two sides and 0 behind; a diagonal one
  // gives 2 to both edges ahead and 0 to both behind. A rest or a blow leaves the view where it
  // is, and all four edges get 1.
  const ChanceCase cases[] = {
      {"down-left", DownLeft, false, {0, 0, 2, 2}},
      {"down", Down, false, {0, 1, 2, 1}},
      {"down-right", DownRight, false, {0, 2, 2, 0}},
      {"left", Left, false, {1, 0, 1, 2}},
      {"rest", Rest, false, {1, 1, 1, 1}},
      {"right", Right, false, {1, 2, 1, 0}},
      {"up-left", UpLeft, false, {2, 0, 0, 2}},
      {"up", Up, false, {2, 1, 0, 1}},
      {"up-right", UpRight, false, {2, 2, 0, 0}},
      {"blocked right", Right, true, {1, 1, 1, 1}},
      {"blocked up-left", UpLeft, true, {1, 1, 1, 1}},
  };
  const double b = h.G.BaseChance;
  ASSERT_GT(b, 0);
  // Two draw values separate the three multiples: at 0.5 B edges with 1 and 2 fill and those with
  // 0 stay empty, at 1.5 B only those with 2 fill.
  for (const ChanceCase& c : cases)
    for (double share : {0.5, 1.5}) {
      SCOPED_TRACE(std::string(c.what) + ", every draw " + std::to_string(share) + " B");
      Reset();
      if (c.blocked)
        Enemy(kPlayerCell + CommandDx(c.command), kPlayerCell + CommandDy(c.command)) = 8;
      draws.Fallback = share * b;
      h.Key(CursorKey(c.command));
      ASSERT_EQ(h.G.TurnResult, c.blocked ? TurnResults::Blow : TurnResults::Acted);
      for (int e = Edges::Top; e <= Edges::Left; ++e)
        EXPECT_EQ(h.G.SpawnChance[e], c.times[e] * b) << "edge " << e;
      // The cells of an edge between its corners have one chance each: filled where r is below.
      for (int n = 1; n <= 11; ++n) {
        const int cells[4][2] = {{n, 0}, {12, n}, {n, 12}, {0, n}};  // by Edges
        for (int e = Edges::Top; e <= Edges::Left; ++e)
          EXPECT_EQ(Enemy(cells[e][0], cells[e][1]), share < c.times[e] ? 8 : 0)
              << "edge " << e << ", cell " << n;
      }
    }
}

namespace {

struct Block {
  int a1, a2, b1, b2;
  bool Holds(int a, int b) const { return a >= a1 && a <= a2 && b >= b1 && b <= b2; }
};
// The first bound lies above the last, so Holds is false for every element.
constexpr Block kNoBlock = {1, 0, 1, 0};

struct ShiftCase {
  int32_t command;
  int ma, mb;        // element [a][b] moves to [a + ma][b + mb]
  Block receive[2];  // ring elements that take the values leaving the view
  Block emptied[2];  // view elements that no value moves into
};

}  // namespace

TEST(ShiftEnemies, EachDirectionFillsTheRingBehindAndEmptiesTheSideAhead) {
  using namespace Commands;
  const ShiftCase cases[] = {
      {DownLeft, 1, -1, {{14, 14, 0, 12}, {2, 13, 0, 0}}, {{1, 1, 1, 13}, {2, 13, 13, 13}}},
      {Down, 0, -1, {{1, 13, 0, 0}, kNoBlock}, {{1, 13, 13, 13}, kNoBlock}},
      {DownRight, -1, -1, {{0, 0, 0, 12}, {1, 12, 0, 0}}, {{13, 13, 1, 13}, {1, 12, 13, 13}}},
      {Left, 1, 0, {{14, 14, 1, 13}, kNoBlock}, {{1, 1, 1, 13}, kNoBlock}},
      {Right, -1, 0, {{0, 0, 1, 13}, kNoBlock}, {{13, 13, 1, 13}, kNoBlock}},
      {UpLeft, 1, 1, {{14, 14, 2, 14}, {2, 13, 14, 14}}, {{1, 1, 1, 13}, {2, 13, 1, 1}}},
      {Up, 0, 1, {{1, 13, 14, 14}, kNoBlock}, {{1, 13, 1, 1}, kNoBlock}},
      {UpRight, -1, 1, {{0, 0, 2, 14}, {1, 12, 14, 14}}, {{13, 13, 1, 13}, {1, 12, 1, 1}}},
  };
  for (const ShiftCase& c : cases) {
    SCOPED_TRACE("command " + std::to_string(c.command));
    auto g = std::make_unique<Game>();
    // Each view element gets a value that names its own place, so a value found later tells where
    // it came from. The ring is not written: the check below counts on zeros there.
    for (int a = 1; a <= 13; ++a)
      for (int b = 1; b <= 13; ++b) g->Enemies[a][b] = 100 * a + b;
    ShiftEnemies(*g, CommandDx(c.command), CommandDy(c.command));
    for (int a = 0; a <= 14; ++a)
      for (int b = 0; b <= 14; ++b) {
        const bool ring = a == 0 || a == 14 || b == 0 || b == 14;
        const bool receives = c.receive[0].Holds(a, b) || c.receive[1].Holds(a, b);
        const bool emptied = c.emptied[0].Holds(a, b) || c.emptied[1].Holds(a, b);
        const bool filled = ring ? receives : !emptied;
        // The expected value is that of the source element: for Right, with ma -1, [4][7] must
        // hold 100 * (4 + 1) + 7 = 507, which [5][7] held before.
        EXPECT_EQ(g->Enemies[a][b], filled ? 100 * (a - c.ma) + (b - c.mb) : 0)
            << "element [" << a << "][" << b << "]";
      }
  }
}

// Each row puts the two cells on different terrain, so a mix-up shows: in the first, an enemy of 8
// loses 4 on terrain 1 and would lose 2 if the player's terrain 3 were counted. The stamina left
// is 46, 47 and 48 for a player on 1, 2 and 3.
TEST_F(Turn, BlowsLoseByTheStruckCellAndHitsByThePlayersCell) {
  struct {
    uint8_t struckOn, playerOn;
    int32_t strengthAfter, staminaAfter;
  } const cases[] = {{1, 3, 4, 48}, {2, 1, 5, 46}, {3, 2, 6, 47}};
  for (const auto& c : cases) {
    SCOPED_TRACE("struck on " + std::to_string(c.struckOn) + ", player on " +
                 std::to_string(c.playerOn));
    Reset();
    Cell(7, 6) = c.struckOn;
    Cell(6, 6) = c.playerOn;
    Enemy(7, 6) = 8;
    h.Key(VK::Right);
    EXPECT_EQ(h.G.TurnResult, TurnResults::Blow);
    EXPECT_EQ(h.G.PlayerX, kStartX);
    EXPECT_EQ(Enemy(7, 6), c.strengthAfter);
    // The struck enemy survived, still stands next to the player and hits back.
    EXPECT_EQ(h.G.Stamina, c.staminaAfter);
    EXPECT_EQ(h.G.BumpColor, Color::Red);
  }
}

// A blow takes 4, 3 or 2 on terrain 1, 2 or 3. On terrain 2 the strength goes 8, 5, 2 and then
// stops at 0, not at -1.
TEST_F(Turn, EnemyOfEightDiesAfterTwoThreeOrFourBlowsWithABlackLastFrame) {
  struct {
    uint8_t terrain;
    int blows;
    int32_t strengths[4];
  } const cases[] = {{1, 2, {4, 0}}, {2, 3, {5, 2, 0}}, {3, 4, {6, 4, 2, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE("terrain " + std::to_string(c.terrain));
    Reset(3);
    Cell(7, 6) = c.terrain;
    Enemy(7, 6) = 8;
    for (int k = 0; k < c.blows; ++k) {
      SCOPED_TRACE("blow " + std::to_string(k + 1));
      h.Key(VK::Right);
      const TColor frame = k + 1 == c.blows ? Color::Black : Color::Red;
      EXPECT_EQ(Enemy(7, 6), c.strengths[k]);
      EXPECT_EQ(h.G.BumpColor, frame);
      // The frame runs along the inner edge of the struck cell, x 224..255, y 192..223.
      EXPECT_EQ(h.Pixel(224, 200), frame);
      EXPECT_EQ(h.Pixel(255, 223), frame);
      EXPECT_EQ(h.Pixel(240, 192), frame);
      EXPECT_EQ(h.G.PlayerX, kStartX);
    }
    // With the enemy at 0 its cell is free, so the same key now steps onto it.
    h.Key(VK::Right);
    EXPECT_EQ(h.G.TurnResult, TurnResults::Acted);
    EXPECT_EQ(h.G.PlayerX, kStartX + 1);
  }
}

TEST_F(Turn, KeysThatAreNoTurnChangeAndDrawNothing) {
  struct {
    const char* what;
    uint16_t key;
    int32_t phase;
    bool wallAbove;
  } const cases[] = {
      {"step into a wall", VK::Up, Phases::Timed, true},
      {"key without meaning", VK::KeyA, Phases::Timed, false},
      {"F1 during a run", VK::F1, Phases::Timed, false},
      {"step in the countdown", VK::Right, Phases::Countdown, false},
      {"rest in the countdown", VK::Clear, Phases::Countdown, false},
      {"Esc in the countdown", VK::Escape, Phases::Countdown, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    if (c.wallAbove) Cell(6, 5) = 0;
    h.G.Phase = c.phase;
    // What a turn would touch is set so that a change shows: stamina 30 leaves room for a rest's
    // gain of two, the enemy at (2, 2) would come closer as it does after a rest, and -1 is no
    // chance a turn could set, those being multiples of a positive base.
    h.G.Stamina = 30;
    Enemy(2, 2) = 8;
    Enemy(5, 5) = 3;
    for (double& chance : h.G.SpawnChance) chance = -1;
    int32_t enemies[15][15];
    std::memcpy(enemies, h.G.Enemies, sizeof enemies);
    h.Window.TakeDrawn();
    h.Key(c.key);
    EXPECT_EQ(h.G.TurnResult, TurnResults::NoTurn);
    EXPECT_EQ(h.G.Scene, Scenes::Run);
    EXPECT_FALSE(h.Window.TakeDrawn());
    EXPECT_EQ(draws.Drawn, 0);
    EXPECT_EQ(std::memcmp(enemies, h.G.Enemies, sizeof enemies), 0);
    EXPECT_EQ(h.G.Stamina, 30);
    EXPECT_EQ(h.G.AnimFrame, 0);
    EXPECT_EQ(h.G.PlayerX, kStartX);
    EXPECT_EQ(h.G.PlayerY, 100);
    for (double chance : h.G.SpawnChance) EXPECT_EQ(chance, -1);
  }
}

TEST_F(Turn, RestGainsTwoUpToFiftyAndAlwaysRedrawsTheBar) {
  struct {
    int32_t before, after;
  } const cases[] = {{10, 12}, {49, 50}, {50, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE("stamina " + std::to_string(c.before));
    Reset();
    h.G.Stamina = c.before;
    Enemy(2, 2) = 8;
    // Blue is neither of the colours expected below, so a bar that was not redrawn shows even
    // where the stamina stays at 50.
    h.Window.SetPixel(447, 75, Color::Blue);
    h.Window.SetPixel(540, 75, Color::Blue);
    h.Key(VK::Clear);
    EXPECT_EQ(h.G.TurnResult, TurnResults::Acted);
    EXPECT_EQ(h.G.Stamina, c.after);
    EXPECT_EQ(h.Pixel(447, 75), Color::Green);
    EXPECT_EQ(h.Pixel(540, 75), c.after == 50 ? Color::Green : Color::Red);
    // The enemies take their pass after a rest too.
    EXPECT_EQ(Enemy(3, 3), 8);
    EXPECT_EQ(h.G.AnimFrame, 4);
  }
}

TEST_F(Turn, DiagonalStepPassesBetweenWallsAndColumnsWrap) {
  Reset();
  Cell(5, 6) = 0;
  Cell(6, 5) = 0;
  h.Key(VK::Home);
  EXPECT_EQ(h.G.TurnResult, TurnResults::Acted);
  EXPECT_EQ(h.G.PlayerX, kStartX - 1);
  EXPECT_EQ(h.G.PlayerY, 99);

  struct {
    int32_t column;
    uint16_t key;
    int32_t target;
    bool wall;
  } const cases[] = {
      {0, VK::Left, 59, false},
      {0, VK::Left, 59, true},
      {59, VK::Right, 0, false},
      {59, VK::Right, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("from column " + std::to_string(c.column) + (c.wall ? " into a wall" : ""));
    Reset();
    // PlayerX is compared by its remainder: kStartX lies 3 past a multiple of kMapColumns, so
    // taking 3 away gives column 0 and adding 59 the last one. A step left from column 0 must
    // leave the remainder 59.
    h.G.PlayerX = kStartX - 3 + c.column;
    h.G.Map[c.target][100] = c.wall ? 0 : 2;
    h.Key(c.key);
    EXPECT_EQ(h.G.TurnResult, c.wall ? TurnResults::NoTurn : TurnResults::Acted);
    EXPECT_EQ(h.G.PlayerX % kMapColumns, c.wall ? c.column : c.target);
  }
}
