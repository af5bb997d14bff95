#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RunFixture.h"
#include "backends/headless/Headless.h"
#include "backends/headless/Playback.h"
#include "core/NewGame.h"
#include "core/Replay.h"
#include "core/ReplayHashes.h"
#include "platform/Random.h"
#include "platform/VirtualKeys.h"
#include "presentation/PlayScreen.h"
#include "state/Game.h"
#include "support/FileBytes.h"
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
    std::memcpy(stepped, g.Enemies, sizeof stepped);
    steppedFrame = g.AnimFrame;
    Reset();
  }
  void Reset() {
    Game& g = h.G;
    std::memcpy(g.Enemies, enemies, sizeof enemies);
    g.PlayerX = kStartX;
    g.PlayerY = 128;
    g.Stamina = 40;
    g.AnimFrame = 0;  // each enemy pass turns the figures' frame over
  }
  void Show() {
    Reset();
    h.Paint();
  }
  // The state the turn leaves, over the frame it starts from, nothing drawn yet.
  void ShowThenStep() {
    Show();
    std::memcpy(h.G.Enemies, stepped, sizeof stepped);
    h.G.PlayerX = kStartX + 1;
    h.G.AnimFrame = steppedFrame;
  }
  // The tests' run: its own directory and files, past the countdown, with the real face, whose
  // glyphs the status texts blend.
  TimedRun run{5, ScreenFace()};
  HeadlessGame& h = run.h;
  int32_t enemies[15][15];
  int32_t stepped[15][15];
  int32_t steppedFrame = 0;
};

TwentyEnemies& Setup() {
  static TwentyEnemies s;
  return s;
}

// A run of its own for the recorder's cost: recorded until a benchmark turns the recorder off.
TwentyEnemies& SetupRecording() {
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

using Frame = std::vector<uint32_t>;

Frame Copy(const TCanvas& c) {
  return Frame(c.Pixels(), c.Pixels() + static_cast<size_t>(c.Width()) * c.Height());
}

bool Same(const TCanvas& c, const Frame& f) { return std::equal(f.begin(), f.end(), c.Pixels()); }

constexpr int kView = 13;
constexpr int kTile = 32;

// The floor of a drawing that ends in a known frame: every pixel the drawing writes, each once
// with its final value and nothing to decide. A cell of the view is its tile copied, or fused
// with the figure standing on it, (tile & mask) | picture; the other pixels written (the
// panel's texts and bar) are copied from the final frame, as a cache of whole lines gives them.
struct Floor {
  struct Cell {
    const uint32_t* Tile = nullptr;
    const uint32_t* Mask = nullptr;  // null where no figure stands
    const uint32_t* Picture = nullptr;
  };
  struct Span {
    size_t At, Count;
  };
  Cell Cells[kView][kView];
  std::vector<Span> Spans;
  Frame Final;
  int Width = 0;
};

[[gnu::always_inline]] inline void CopyTile(uint32_t* __restrict d, int w,
                                            const uint32_t* __restrict t) {
  for (int y = 0; y < kTile; ++y) std::memcpy(d + y * w, t + kTile * y, kTile * sizeof *t);
}

[[gnu::always_inline]] inline void MaskTile(uint32_t* __restrict d, int w,
                                            const uint32_t* __restrict t,
                                            const uint32_t* __restrict m,
                                            const uint32_t* __restrict p) {
  for (int y = 0; y < kTile; ++y, d += w, t += kTile, m += kTile, p += kTile)
    for (int x = 0; x < kTile; ++x) d[x] = (t[x] & m[x]) | p[x];
}

// Built for the widest vectors the processor has, as the canvas's own tile copy is.
#if defined(__x86_64__)
[[gnu::target_clones("avx2", "default")]]
#endif
void FloorPass(TCanvas& c, const Floor& f) {
  uint32_t* __restrict px = c.Pixels();
  const int w = f.Width;
  for (int i = 0; i < kView; ++i)
    for (int j = 0; j < kView; ++j) {
      const Floor::Cell& cell = f.Cells[i][j];
      uint32_t* d = px + kTile * j * w + kTile * i;
      if (cell.Mask)
        MaskTile(d, w, cell.Tile, cell.Mask, cell.Picture);
      else
        CopyTile(d, w, cell.Tile);
    }
  const uint32_t* __restrict final = f.Final.data();
  for (const Floor::Span& s : f.Spans)
    std::memcpy(px + s.At, final + s.At, s.Count * sizeof *final);
}

// What a measured drawing starts from (`prepare`, untimed) and the drawing itself.
struct Drawing {
  std::function<void()> Prepare;
  std::function<void()> Draw;
};

// Learns the floor of `d` from the pixels it writes, found by running it over two different
// fillings (a written pixel ends the same over both), and from the view the state then
// shows; checks that the floor draws what d draws, over d's starting frame and both fillings.
bool LearnFloor(TwentyEnemies& s, const Drawing& d, Floor& f, const char*& error) {
  TCanvas& c = s.h.Window;
  const size_t n = static_cast<size_t>(c.Width()) * c.Height();
  Frame over[2];
  const uint32_t fillings[2] = {0x00123456, 0x00FEDCBA};
  for (int k = 0; k < 2; ++k) {
    d.Prepare();
    std::fill(c.Pixels(), c.Pixels() + n, fillings[k]);
    d.Draw();
    over[k] = Copy(c);
  }
  f.Width = c.Width();
  const Game& g = s.h.G;
  const Graphics& gfx = *g.Gfx;
  bool whole = true;
  const auto tile = [&gfx, &whole](int k) {
    const TBitmap& b = gfx.Tiles[k];
    whole = whole && b.Width() == kTile && b.Height() == kTile;
    return b.Canvas.Pixels();
  };
  for (int i = 0; i < kView; ++i)
    for (int j = 0; j < kView; ++j) {
      Floor::Cell& cell = f.Cells[i][j];
      cell = {tile(ViewTerrain(g, i, j))};
      // The player's figure's mask and picture are tiles 6 and 4, an enemy's 7 and 5.
      const int mask = g.Stamina > 0 && i == kPlayerCell && j == kPlayerCell ? 6
                       : ViewEnemy(g, i, j) > 0                              ? 7
                                                                             : 0;
      if (mask == 0) continue;
      cell.Mask = tile(g.AnimFrame + mask);
      cell.Picture = tile(g.AnimFrame + mask - 2);
    }
  if (!whole) {
    error = "a tile of the sheet is not 32 x 32";
    return false;
  }
  const int viewSide = kView * kTile;
  for (int y = 0; y < c.Height(); ++y) {
    const size_t row = static_cast<size_t>(y) * c.Width();
    for (int x = 0; x < c.Width(); ++x) {
      const bool written = over[0][row + x] == over[1][row + x];
      const bool inView = x < viewSide && y < viewSide;
      if (inView && !written) {
        error = "the drawing leaves pixels of the view as they were";
        return false;
      }
      if (inView || !written) continue;
      if (!f.Spans.empty() && f.Spans.back().At + f.Spans.back().Count == row + x)
        ++f.Spans.back().Count;
      else
        f.Spans.push_back({row + x, 1});
    }
  }
  d.Prepare();
  d.Draw();
  f.Final = Copy(c);
  // Over the drawing's own starting frame and over both fillings, so that a pixel the floor
  // leaves out shows even where the drawing does not change it.
  d.Prepare();
  FloorPass(c, f);
  bool same = Same(c, f.Final);
  for (int k = 0; k < 2 && same; ++k) {
    std::fill(c.Pixels(), c.Pixels() + n, fillings[k]);
    FloorPass(c, f);
    same = Same(c, over[k]);
  }
  if (!same) {
    error = "the floor does not draw the pixels the drawing draws";
    return false;
  }
  return true;
}

// Times `d` and, in the same iteration and from the same starting frame on the same canvas
// (as warm as the drawing finds it), its floor; reports the ratio of the two totals.
void MeasureBesideFloor(benchmark::State& state, TwentyEnemies& s, const Drawing& d) {
  Floor f;
  const char* error = nullptr;
  if (!LearnFloor(s, d, f, error)) {
    state.SkipWithError(error);
    return;
  }
  double total = 0, floorTotal = 0;
  for (auto _ : state) {
    d.Prepare();
    auto t0 = Clock::now();
    FloorPass(s.h.Window, f);
    benchmark::ClobberMemory();
    auto t1 = Clock::now();
    floorTotal += Seconds(t0, t1);
    d.Prepare();
    t0 = Clock::now();
    d.Draw();
    benchmark::ClobberMemory();
    t1 = Clock::now();
    state.SetIterationTime(Seconds(t0, t1));
    total += Seconds(t0, t1);
  }
  if (!Same(s.h.Window, f.Final)) state.SkipWithError("the last drawing differs from the first");
  if (floorTotal > 0) state.counters["x_floor"] = total / floorTotal;
  state.counters["floor_us"] = 1e6 * floorTotal / static_cast<double>(state.iterations());
}

Drawing Turn(TwentyEnemies& s) {
  return {[&s] { s.Show(); }, [&s] { s.h.Key(VK::Right); }};
}

}  // namespace

// The turn's floor alone, over and over on one canvas: the warmest it gets.
static void BM_TurnFloor(benchmark::State& state) {
  TwentyEnemies& s = Setup();
  if (FixtureFailed(state)) return;
  Floor f;
  const char* error = nullptr;
  if (!LearnFloor(s, Turn(s), f, error)) {
    state.SkipWithError(error);
    return;
  }
  for (auto _ : state) {
    const auto t0 = Clock::now();
    FloorPass(s.h.Window, f);
    benchmark::ClobberMemory();
    state.SetIterationTime(Seconds(t0, Clock::now()));
  }
}
BENCHMARK(BM_TurnFloor)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The view the turn leaves, drawn through the canvas as the screens draw it, over the frame
// before the turn: what the copies and masks cost without the rules and the texts.
static void BM_TurnView(benchmark::State& state) {
  TwentyEnemies& s = Setup();
  if (FixtureFailed(state)) return;
  MeasureBesideFloor(state, s, {[&s] { s.ShowThenStep(); }, [&s] { DrawView(s.h.G); }});
}
BENCHMARK(BM_TurnView)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One turn as a key press runs it: a step, 20 enemies moving, the spawn draws, the view,
// the status texts.
static void BM_TurnStepWithTwentyEnemies(benchmark::State& state) {
  TwentyEnemies& s = Setup();
  if (FixtureFailed(state)) return;
  MeasureBesideFloor(state, s, Turn(s));
  if (s.h.G.TurnResult != 1) state.SkipWithError("the step was not taken");
  FixtureFailed(state);
}
BENCHMARK(BM_TurnStepWithTwentyEnemies)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The repaint of the play screen with the same 20 enemies: over the frame it shows already, as
// on an expose of the retained window, or over a blank window (`blank`), so that every pixel
// changes. Its floor writes the whole frame.
static void Repaint(benchmark::State& state, bool blank) {
  TwentyEnemies& s = Setup();
  if (FixtureFailed(state)) return;
  TCanvas& c = s.h.Window;
  MeasureBesideFloor(state, s,
                     {[&s, &c, blank] {
                        s.Show();
                        if (!blank) return;
                        c.Brush.Color = Color::ButtonFace;
                        c.Pen.Color = Color::ButtonFace;
                        c.Rectangle(0, 0, c.Width(), c.Height());
                      },
                      [&s] { s.h.Paint(); }});
}
static void BM_FullRepaint(benchmark::State& state) { Repaint(state, false); }
static void BM_FullRepaintOverBlank(benchmark::State& state) { Repaint(state, true); }
BENCHMARK(BM_FullRepaint)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRepaintOverBlank)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The turn with the host recording the run (1), then with its recorder off (0), on one run,
// so that both turn the same canvas and pictures in memory: the recorder's cost is the
// difference of the two, each beside its floor.
static void BM_TurnRecording(benchmark::State& state) {
  TwentyEnemies& s = SetupRecording();
  if (FixtureFailed(state)) return;
  const bool on = state.range(0) == 1;
  if (!on) s.h.SetRecording(false);
  if (s.h.Recording() != on) {
    state.SkipWithError("the recording ended before its benchmark");
    return;
  }
  MeasureBesideFloor(state, s, Turn(s));
  if (s.h.G.TurnResult != 1) state.SkipWithError("the step was not taken");
  if (s.h.Recording() != on) state.SkipWithError("the recording ended");
  FixtureFailed(state);
}
BENCHMARK(BM_TurnRecording)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The replay `kyu --verify` is checked on in every build: the catalogue's level 1 climb to the
// goal, read from its file.
const Replay& CatalogueGoal() {
  static const ReplayRead kept = FromText(ReadFileBytes(KYU_KEPT_REPLAY));
  return kept.Run;
}

// The playback of a whole recorded run, the kept climb, on a headless game of the playback's
// own, drawn and checked.
static void BM_PlayReplay(benchmark::State& state) {
  const Replay& climb = CatalogueGoal();
  if (FixtureFailed(state)) return;
  if (climb.Events.empty()) {
    state.SkipWithError("the kept replay does not read");
    return;
  }
  for (auto _ : state) {
    const ReplayCheck c = PlayReplay(climb);
    if (!c.Ok) state.SkipWithError("the playback differs");
  }
  state.counters["turns"] = climb.Turns;
  state.counters["events"] = static_cast<double>(climb.Events.size());
}
BENCHMARK(BM_PlayReplay)->Unit(benchmark::kMillisecond);

// The kept climb watched in the window's viewer, every event due at once: its own form's
// frames copied to the window and the mark drawn after each event. Beside it, in the same
// iteration, its floor: the same run played on a headless game of its own and drawn, which the
// viewer's playback does and then shows.
static void BM_ViewerPlayback(benchmark::State& state) {
  const Replay& climb = CatalogueGoal();
  if (climb.Events.empty()) {
    state.SkipWithError("the kept replay does not read");
    return;
  }
  PlainGlyphs glyphs;
  PlaybackFiles files;
  double total = 0, floorTotal = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    const ReplayCheck c = PlayReplay(climb);
    auto t1 = Clock::now();
    floorTotal += Seconds(t0, t1);
    if (!c.Ok) state.SkipWithError("the playback differs");
    HeadlessGame h(glyphs, files);
    h.Create(1);
    h.Tick();
    t0 = Clock::now();
    h.OpenReplay(climb);
    h.Clock.Advance(static_cast<uint32_t>(climb.Events.back().Ms));
    h.RunDueTicks();
    t1 = Clock::now();
    state.SetIterationTime(Seconds(t0, t1));
    total += Seconds(t0, t1);
    if (h.Viewer().EventsPlayed() != climb.Events.size()) state.SkipWithError("events unplayed");
  }
  if (floorTotal > 0) state.counters["x_floor"] = total / floorTotal;
  state.counters["floor_ms"] = 1e3 * floorTotal / static_cast<double>(state.iterations());
  state.counters["events"] = static_cast<double>(climb.Events.size());
}
BENCHMARK(BM_ViewerPlayback)->UseManualTime()->Unit(benchmark::kMillisecond);

// A person's climb of 369 turns in 124 s through the desktop's loop, every tick of its timer
// run (kept by the playback's tests).
const Replay& PersonsClimb() {
  static const ReplayRead kept = FromText(ReadFileBytes(KYU_PERSONS_REPLAY));
  return kept.Run;
}

// What `kyu --verify` plays: the kept replay (0) or a person's climb (1) played blind and
// checked. Beside it, in the same iteration, its floor: the map F1 generates from the replay's
// seed, which no verification can skip, every later draw depending on it.
static void BM_VerifyReplay(benchmark::State& state) {
  const Replay& r = state.range(0) == 1 ? PersonsClimb() : CatalogueGoal();
  if (r.Events.empty()) {
    state.SkipWithError("the kept replay does not read");
    return;
  }
  PlaybackOptions blind;
  blind.Draw = false;
  RandomGenerator rng;
  auto g = std::make_unique<Game>();
  g->Rng = &rng;
  double total = 0, floorTotal = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    rng.Seed(r.Seed);
    GenerateMap(*g);
    benchmark::DoNotOptimize(g->Map);
    auto t1 = Clock::now();
    floorTotal += Seconds(t0, t1);
    t0 = Clock::now();
    const ReplayCheck c = PlayReplay(r, blind);
    t1 = Clock::now();
    state.SetIterationTime(Seconds(t0, t1));
    total += Seconds(t0, t1);
    if (!c.Ok) state.SkipWithError("the playback differs");
  }
  if (StripHash(*g) != r.Strip) state.SkipWithError("the floor's map is not the run's");
  if (floorTotal > 0) state.counters["x_floor"] = total / floorTotal;
  state.counters["floor_ms"] = 1e3 * floorTotal / static_cast<double>(state.iterations());
  state.counters["turns"] = r.Turns;
  state.counters["events"] = static_cast<double>(r.Events.size());
}
BENCHMARK(BM_VerifyReplay)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
