#include <benchmark/benchmark.h>

#include <memory>

#include "core/NewGame.h"
#include "fonts/FreeTypeGlyphs.h"
#include "platform/Random.h"
#include "state/Game.h"

// The floor: the 700000 copy steps' three draws alone, with no copy.
static void BM_CopyStepDrawsAlone(benchmark::State& state) {
  RandomGenerator rng;
  rng.Seed(1);
  for (auto _ : state) {
    int sum = 0;
    for (int step = 0; step < 700000; ++step) {
      sum += rng.Random(kMapColumns);
      sum += rng.Random(kMapRows);
      sum += rng.Random(4);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_CopyStepDrawsAlone)->Unit(benchmark::kMillisecond);

static void BM_GenerateMap(benchmark::State& state) {
  RandomGenerator rng;
  rng.Seed(1);
  auto g = std::make_unique<Game>();
  g->Rng = &rng;
  for (auto _ : state) {
    GenerateMap(*g);
    benchmark::DoNotOptimize(g->Map);
  }
}
BENCHMARK(BM_GenerateMap)->Unit(benchmark::kMillisecond);

// The whole of what F1 costs: the play frame drawn, the strip built, the run state reset.
static void BM_NewGame(benchmark::State& state) {
  FreeTypeGlyphs glyphs;
  TCanvas window(576, 416, Color::ButtonFace, &glyphs);
  RandomGenerator rng;
  rng.Seed(1);
  auto g = std::make_unique<Game>();
  g->Rng = &rng;
  g->Canvas = &window;
  g->Level = 5;
  NewGame(*g);  // glyphs cached, as after the first run
  for (auto _ : state) {
    NewGame(*g);
    benchmark::DoNotOptimize(g->Map);
  }
}
BENCHMARK(BM_NewGame)->Unit(benchmark::kMillisecond);
