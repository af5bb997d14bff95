#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>

#include "backends/headless/Headless.h"
#include "core/KeyTable.h"
#include "platform/Random.h"
#include "platform/VirtualKeys.h"
#include "state/Game.h"
#include "support/TestSupport.h"

// The reals a turn draws, as the test decides them: the queued ones first, then Fallback.
class ScriptedDraws : public RandomScript {
 public:
  int32_t Next(int32_t) override {
    ADD_FAILURE() << "a turn drew an integer";
    return 0;
  }
  double NextReal() override {
    ++Drawn;
    if (Reals.empty()) return Fallback;
    const double r = Reals.front();
    Reals.pop_front();
    return r;
  }
  std::deque<double> Reals;
  double Fallback = 0.99;
  int Drawn = 0;
};

// A timed run on the headless form, past its countdown, with a scripted generator. Reset
// turns it into a plain strip so that each case can place its walls and enemies. The texts are
// drawn with `glyphs`: code glyphs for the rules, a real face to time the drawing.
struct TimedRun {
  explicit TimedRun(uint64_t seed = 5, GlyphSource& glyphs = CodeGlyphs()) : h(glyphs) {
    SeedGameFiles(dir);
    EXPECT_TRUE(h.Create(seed));
    h.Tick();
    h.Key(VK::F1);
    h.Tick(70);
    EXPECT_EQ(h.G.Phase, Phases::Timed);
    h.Rng.SetScript(&draws);
  }

  // Terrain `t` everywhere between the wall rows, no enemies, the player on `row` at full
  // stamina, the draws back to the fallback.
  void Reset(uint8_t t = 1, int32_t row = 100) {
    Game& g = h.G;
    for (auto& column : g.Map)
      for (int y = 0; y < kMapRows; ++y) column[y] = y < 6 || y > 256 ? 0 : t;
    std::memset(g.Enemies, 0, sizeof g.Enemies);
    std::memset(g.MovedFlags, 0, sizeof g.MovedFlags);
    g.Scene = Scenes::Run;
    g.Phase = Phases::Timed;
    g.PlayerX = kStartX;
    g.PlayerY = row;
    g.Stamina = kMaxStamina;
    g.AnimFrame = 0;
    g.TurnResult = TurnResults::Acted;
    draws.Reals.clear();
    draws.Fallback = 0.99;
    draws.Drawn = 0;
  }

  // The map cell under view cell (i, j), ring included, for the player where it stands now.
  uint8_t& Cell(int i, int j) {
    return h.G.Map[(h.G.PlayerX - 6 + i) % kMapColumns][h.G.PlayerY - 6 + j];
  }
  // The enemy element of view cell (i, j), ring included.
  int32_t& Enemy(int i, int j) { return h.G.Enemies[i + 1][j + 1]; }

  int EnemyCount() const {
    int n = 0;
    for (const auto& column : h.G.Enemies)
      for (int32_t e : column) n += e != 0;
    return n;
  }

  ScratchDir dir;
  ScriptedDraws draws;
  HeadlessGame h;
};

// The cursor-block key of command 1..9; the rest (5) is Clear, keypad 5 with Num Lock off.
inline uint16_t CursorKey(int command) { return CommandKey(0, command); }
