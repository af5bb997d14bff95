#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "RunFixture.h"
#include "platform/VirtualKeys.h"
#include "presentation/Techniques.h"
#include "state/Game.h"
#include "support/ScreenFace.h"

namespace {

// A timed run on an open strip with 20 enemies on the view, none next to the player, so a
// step moves all of them; Reset puts everything back for the next turn.
struct TwentyEnemies {
  TwentyEnemies() : run(1) {
    // Fixed draws: every enemy takes its side steps in the same order, no new enemy appears.
    run.draws.Fallback = 0.7;
    Game& g = h.G;
    for (auto& column : g.Map)
      for (int y = 0; y < kMapRows; ++y)
        column[y] = static_cast<uint8_t>(y < 6 || y > 256 ? 0 : 1 + y % 3);
    const int cells[20][2] = {{2, 2},  {4, 2},  {6, 2},   {8, 2},  {10, 2}, {2, 10}, {4, 10},
                              {6, 10}, {8, 10}, {10, 10}, {2, 4},  {2, 6},  {2, 8},  {10, 4},
                              {10, 6}, {10, 8}, {0, 0},   {12, 0}, {0, 12}, {12, 12}};
    std::memset(enemies, 0, sizeof enemies);
    for (const auto& c : cells) enemies[c[0] + 1][c[1] + 1] = 8;
    Reset();
    h.Key(VK::Right);  // the glyphs of the panel cached, as after the first turn of a run
    Reset();
  }
  void Reset() {
    Game& g = h.G;
    std::memcpy(g.Enemies, enemies, sizeof enemies);
    g.PlayerX = kStartX;
    g.PlayerY = 128;
    g.Stamina = 40;
  }
  // The tests' run: its own directory and files, past the countdown, with the real face, whose
  // glyphs the status texts blend.
  TimedRun run{5, ScreenFace()};
  HeadlessGame& h = run.h;
  int32_t enemies[15][15];
};

TwentyEnemies& Setup() {
  static TwentyEnemies s;
  return s;
}

// The fixture reports a failed set-up or an unexpected draw as a test failure, outside any
// test; a benchmark then stops rather than measure the wrong thing.
bool FixtureFailed(benchmark::State& state) {
  if (!testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed()) return false;
  state.SkipWithError("the run fixture reported a failure (printed above)");
  return true;
}

double gFloorSeconds = 0;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

void ReportRatio(benchmark::State& state, double total) {
  const double each = total / static_cast<double>(state.iterations());
  if (gFloorSeconds > 0) state.counters["x_floor"] = each / gFloorSeconds;
}

}  // namespace

// The floor: the pixels a turn cannot avoid, 169 tiles copied and 21 figures through masks.
static void BM_FloorTilesAndFigures(benchmark::State& state) {
  TwentyEnemies& s = Setup();
  if (FixtureFailed(state)) return;
  TCanvas& c = s.h.Window;
  const Graphics& gfx = s.h.Form.Gfx;
  double total = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    c.CopyMode = SRCCOPY;
    for (int i = 0; i < 13; ++i)
      for (int j = 0; j < 13; ++j) c.Draw(32 * i, 32 * j, gfx.Tiles[1 + (i + j) % 3]);
    for (int k = 0; k < 21; ++k)
      DrawSprite(c, 32 * (k % 13), 32 * (k / 13), gfx.Tiles[7], gfx.Tiles[5]);
    const auto t1 = Clock::now();
    state.SetIterationTime(Seconds(t0, t1));
    total += Seconds(t0, t1);
  }
  gFloorSeconds = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FloorTilesAndFigures)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One turn as a key press runs it: a step, 20 enemies moving, the spawn draws, the view,
// the status texts.
static void BM_TurnStepWithTwentyEnemies(benchmark::State& state) {
  TwentyEnemies& s = Setup();
  if (FixtureFailed(state)) return;
  double total = 0;
  for (auto _ : state) {
    s.Reset();
    const auto t0 = Clock::now();
    s.h.Key(VK::Right);
    const auto t1 = Clock::now();
    state.SetIterationTime(Seconds(t0, t1));
    total += Seconds(t0, t1);
  }
  if (s.h.G.TurnResult != 1) state.SkipWithError("the step was not taken");
  FixtureFailed(state);
  ReportRatio(state, total);
}
BENCHMARK(BM_TurnStepWithTwentyEnemies)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The repaint of the play screen with the same 20 enemies.
static void BM_FullRepaint(benchmark::State& state) {
  TwentyEnemies& s = Setup();
  if (FixtureFailed(state)) return;
  s.Reset();
  double total = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    s.h.Paint();
    const auto t1 = Clock::now();
    state.SetIterationTime(Seconds(t0, t1));
    total += Seconds(t0, t1);
  }
  ReportRatio(state, total);
}
BENCHMARK(BM_FullRepaint)->UseManualTime()->Unit(benchmark::kMicrosecond);
