#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "RunFixture.h"
#include "platform/VirtualKeys.h"
#include "presentation/Techniques.h"
#include "state/Game.h"
#include "support/ScreenFace.h"

namespace {

// A timed run on an open strip with 20 enemies on the view, none next to the player, so a
// step moves all of them; Reset puts everything back for the next turn, and Show draws it, so
// the turn changes the pixels a real one does rather than redraw its own last frame.
struct TwentyEnemies {
  TwentyEnemies() : run(1) {
    // Fixed draws: every enemy takes its side steps in the same order, no new enemy appears.
    run.draws.Fallback = 0.7;
    Game& g = h.G;
    // Terrain that differs from column to column, so a step changes every tile of the view.
    for (int x = 0; x < kMapColumns; ++x)
      for (int y = 0; y < kMapRows; ++y)
        g.Map[x][y] = static_cast<uint8_t>(y < 6 || y > 256 ? 0 : 1 + (x + y) % 3);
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
  void Show() {
    Reset();
    h.Paint();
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

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The floor's pass, run beside each measured iteration on a canvas of its own, so that the
// ratio compares the two over the same moments of a machine whose load comes and goes.
struct FloorBeside {
  explicit FloorBeside(const TCanvas& like) : Canvas(like) {}
  void Run(const Graphics& gfx);
  TCanvas Canvas;
  double Total = 0;
};

void ReportRatio(benchmark::State& state, double total, const FloorBeside& floor) {
  if (floor.Total > 0) state.counters["x_floor"] = total / floor.Total;
  state.counters["floor_us"] = 1e6 * floor.Total / static_cast<double>(state.iterations());
}

// The pixels a turn cannot avoid, written with nothing to decide: 169 tiles copied in fixed
// 128-byte rows, then 21 figures in one fused pass each, d = (d & mask) | picture.
void FloorPass(TCanvas& c, const Graphics& gfx) {
  uint32_t* px = c.Pixels();
  const int w = c.Width();
  for (int i = 0; i < 13; ++i)
    for (int j = 0; j < 13; ++j) {
      const uint32_t* s = gfx.Tiles[1 + (i + j) % 3].Canvas.Pixels();
      uint32_t* d = px + 32 * j * w + 32 * i;
      for (int y = 0; y < 32; ++y) std::memcpy(d + y * w, s + 32 * y, 128);
    }
  const uint32_t* m = gfx.Tiles[7].Canvas.Pixels();
  const uint32_t* p = gfx.Tiles[5].Canvas.Pixels();
  for (int k = 0; k < 21; ++k) {
    uint32_t* d = px + 32 * (k / 13) * w + 32 * (k % 13);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) d[y * w + x] = (d[y * w + x] & m[32 * y + x]) | p[32 * y + x];
  }
}

void FloorBeside::Run(const Graphics& gfx) {
  const auto t0 = Clock::now();
  FloorPass(Canvas, gfx);
  benchmark::ClobberMemory();
  Total += Seconds(t0, Clock::now());
}

// The same pixels through the canvas, as the screens draw them.
void CanvasPass(TCanvas& c, const Graphics& gfx) {
  c.CopyMode = SRCCOPY;
  for (int i = 0; i < 13; ++i)
    for (int j = 0; j < 13; ++j) c.Draw(32 * i, 32 * j, gfx.Tiles[1 + (i + j) % 3]);
  for (int k = 0; k < 21; ++k)
    DrawSprite(c, 32 * (k % 13), 32 * (k / 13), gfx.Tiles[7], gfx.Tiles[5]);
}

}  // namespace

// The floor the turn and the repaint are held to.
static void BM_FloorTilesAndFigures(benchmark::State& state) {
  TwentyEnemies& s = Setup();
  if (FixtureFailed(state)) return;
  TCanvas& c = s.h.Window;
  const Graphics& gfx = s.h.Gfx;
  TCanvas reference = c;
  CanvasPass(reference, gfx);
  FloorPass(c, gfx);
  const size_t n = static_cast<size_t>(c.Width()) * static_cast<size_t>(c.Height());
  if (!std::equal(c.Pixels(), c.Pixels() + n, reference.Pixels())) {
    state.SkipWithError("the floor does not draw what the canvas draws");
    return;
  }
  for (auto _ : state) {
    const auto t0 = Clock::now();
    FloorPass(c, gfx);
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    state.SetIterationTime(Seconds(t0, t1));
  }
}
BENCHMARK(BM_FloorTilesAndFigures)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The floor's pixels drawn through the canvas: what the copies and masks cost alone.
static void BM_CanvasTilesAndFigures(benchmark::State& state) {
  TwentyEnemies& s = Setup();
  if (FixtureFailed(state)) return;
  TCanvas& c = s.h.Window;
  const Graphics& gfx = s.h.Gfx;
  FloorBeside floor(c);
  double total = 0;
  for (auto _ : state) {
    floor.Run(gfx);
    const auto t0 = Clock::now();
    CanvasPass(c, gfx);
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    state.SetIterationTime(Seconds(t0, t1));
    total += Seconds(t0, t1);
  }
  ReportRatio(state, total, floor);
}
BENCHMARK(BM_CanvasTilesAndFigures)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One turn as a key press runs it: a step, 20 enemies moving, the spawn draws, the view,
// the status texts.
static void BM_TurnStepWithTwentyEnemies(benchmark::State& state) {
  TwentyEnemies& s = Setup();
  if (FixtureFailed(state)) return;
  FloorBeside floor(s.h.Window);
  double total = 0;
  for (auto _ : state) {
    floor.Run(s.h.Gfx);
    s.Show();
    const auto t0 = Clock::now();
    s.h.Key(VK::Right);
    const auto t1 = Clock::now();
    state.SetIterationTime(Seconds(t0, t1));
    total += Seconds(t0, t1);
  }
  if (s.h.G.TurnResult != 1) state.SkipWithError("the step was not taken");
  FixtureFailed(state);
  ReportRatio(state, total, floor);
}
BENCHMARK(BM_TurnStepWithTwentyEnemies)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The repaint of the play screen with the same 20 enemies, timed alone: over the frame it shows
// already, as on an expose of the retained window, or over a blank window (`blank`), so that
// every pixel changes.
static void Repaint(benchmark::State& state, bool blank) {
  TwentyEnemies& s = Setup();
  if (FixtureFailed(state)) return;
  s.Reset();
  TCanvas& c = s.h.Window;
  FloorBeside floor(c);
  double total = 0;
  for (auto _ : state) {
    floor.Run(s.h.Gfx);
    if (blank) {
      c.Brush.Color = Color::ButtonFace;
      c.Pen.Color = Color::ButtonFace;
      c.Rectangle(0, 0, c.Width(), c.Height());
    }
    const auto t0 = Clock::now();
    s.h.Paint();
    const auto t1 = Clock::now();
    state.SetIterationTime(Seconds(t0, t1));
    total += Seconds(t0, t1);
  }
  ReportRatio(state, total, floor);
}
static void BM_FullRepaint(benchmark::State& state) { Repaint(state, false); }
static void BM_FullRepaintOverBlank(benchmark::State& state) { Repaint(state, true); }
BENCHMARK(BM_FullRepaint)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRepaintOverBlank)->UseManualTime()->Unit(benchmark::kMicrosecond);
