#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "fonts/FreeTypeGlyphs.h"
#include "platform/Canvas.h"

namespace {

constexpr std::string_view kLine = "何かキーを押して下さい！";
constexpr std::u32string_view kChars = U"何かキーを押して下さい！";
constexpr int kHeight = 20;
constexpr int kX = 8, kY = 8;

FreeTypeGlyphs& Glyphs() {
  static FreeTypeGlyphs glyphs;
  return glyphs;
}

TCanvas Window() {
  TCanvas c(576, 416, Color::Black, &Glyphs());
  c.Font.Height = kHeight;
  c.Font.Color = Color::Aqua;
  c.Brush.Color = Color::Navy;
  return c;
}

// The same rounding blend the canvas uses, written out here so the floor owes it nothing.
inline uint32_t Blend(uint32_t bg, uint32_t fg, uint32_t a) {
  const uint32_t ia = 255 - a;
  uint32_t rb = (bg & 0xFF00FF) * ia + (fg & 0xFF00FF) * a + 0x800080;
  uint32_t g = (bg & 0x00FF00) * ia + (fg & 0x00FF00) * a + 0x008000;
  rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
  g = ((g + ((g >> 8) & 0x00FF00)) >> 8) & 0x00FF00;
  return rb | g;
}

// The least work that gives TextOut's pixels: the glyphs are known and lie inside the canvas,
// so there is no decoding, no lookup and no clipping; `fill` says whether to paint the cell.
void Floor(TCanvas& c, const std::vector<const Glyph*>& run, int cellWidth, bool fill) {
  uint32_t* px = c.Pixels();
  const int w = c.Width();
  if (fill) {
    uint32_t* first = px + kY * w + kX;
    std::fill(first, first + cellWidth, c.Brush.Color);
    for (int y = 1; y < kHeight; ++y)
      std::memcpy(first + y * w, first, static_cast<size_t>(cellWidth) * sizeof(uint32_t));
  }
  int pen = kX;
  for (const Glyph* g : run) {
    for (int y = 0; y < g->Height; ++y) {
      const uint8_t* cov = g->Coverage.data() + y * g->Width;
      uint32_t* row = px + (kY + g->Top + y) * w + pen + g->Left;
      for (int x = 0; x < g->Width; ++x) {
        const uint32_t a = cov[x];
        if (a == 255) {
          row[x] = c.Font.Color;
        } else if (a != 0) {
          row[x] = Blend(row[x], c.Font.Color, a);
        }
      }
    }
    pen += g->Advance;
  }
}

void BM_TextOut(benchmark::State& state) {
  TCanvas c = Window();
  c.TextOut(kX, kY, kLine);
  for (auto _ : state) {
    c.TextOut(kX, kY, kLine);
    benchmark::DoNotOptimize(c.Pixels());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kChars.size()));
}
BENCHMARK(BM_TextOut);

void RunFloor(benchmark::State& state, bool fill) {
  std::vector<const Glyph*> run;
  int width = 0;
  for (char32_t ch : kChars) {
    run.push_back(&Glyphs().GetGlyph(ch, kHeight));
    width += run.back()->Advance;
  }
  TCanvas c = Window(), reference = Window();
  reference.TextOut(kX, kY, kLine);
  Floor(c, run, width, true);
  if (!std::equal(c.Pixels(), c.Pixels() + c.Width() * c.Height(), reference.Pixels())) {
    state.SkipWithError("the floor does not draw what TextOut draws");
    return;
  }
  for (auto _ : state) {
    Floor(c, run, width, fill);
    benchmark::DoNotOptimize(c.Pixels());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kChars.size()));
}

// The floor TextOut is held to: the same cell fill and glyph blends, nothing else.
void BM_TextFloor(benchmark::State& state) { RunFloor(state, true); }
BENCHMARK(BM_TextFloor);

// The blends alone, to show what the cell fill costs.
void BM_TextFloorBlendOnly(benchmark::State& state) { RunFloor(state, false); }
BENCHMARK(BM_TextFloorBlendOnly);

}  // namespace
