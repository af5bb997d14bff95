#include "backends/web/CanvasGlyphs.h"

#include <cmath>
#include <cstddef>

#include "backends/web/WebLibrary.h"

namespace {

// The shipped face's cell in font units (IPAPGothic: units per em, usWinAscent,
// usWinDescent); the font build checks that the subset keeps them.
constexpr double kUnitsPerEm = 2048;
constexpr double kWinAscent = 1802;
constexpr double kWinDescent = 401;

}  // namespace

int CanvasGlyphs::Baseline(int cellHeight) {
  return static_cast<int>(std::lround(cellHeight * kWinAscent / (kWinAscent + kWinDescent)));
}

int64_t CanvasGlyphs::Em26(int cellHeight) {
  return std::lround(cellHeight * kUnitsPerEm * 64.0 / (kWinAscent + kWinDescent));
}

int CanvasGlyphs::AdvancePixels(int32_t units, int cellHeight) {
  const int64_t scale =
      (Em26(cellHeight) * 65536 + int64_t(kUnitsPerEm) / 2) / int64_t(kUnitsPerEm);
  const int64_t advance26 = (int64_t{units} * scale + 0x8000) >> 16;
  return static_cast<int>((advance26 + 32) >> 6);
}

const Glyph& CanvasGlyphs::GetGlyph(char32_t ch, int cellHeight) {
  const uint64_t key = (uint64_t(uint32_t(cellHeight)) << 32) | uint32_t(ch);
  auto found = cache_.find(key);
  if (found != cache_.end()) return found->second;
  return cache_.emplace(key, Render(ch, cellHeight)).first->second;
}

Glyph CanvasGlyphs::Render(char32_t ch, int cellHeight) {
  Glyph g;
  if (cellHeight <= 0 || cellHeight > 4096) return g;
  // Room around the cell for ink that reaches past the advance or the cell's top and bottom.
  const int pad = cellHeight / 4 + 2;
  const int width = 2 * cellHeight + 2 * pad;
  const int height = cellHeight + 2 * pad;
  scratch_.resize(size_t(width) * size_t(height));
  int32_t box[5] = {};
  KyuRenderGlyph(static_cast<int32_t>(ch), double(Em26(cellHeight)) / 64.0, kUnitsPerEm,
                 Baseline(cellHeight), pad, width, height, scratch_.data(), box);
  g.Advance = box[0] > 0 ? AdvancePixels(box[0], cellHeight) : 0;
  if (box[3] <= 0 || box[4] <= 0) return g;
  g.Left = box[1];
  g.Top = box[2];
  g.Width = box[3];
  g.Height = box[4];
  g.Coverage.assign(scratch_.begin(), scratch_.begin() + ptrdiff_t(g.Width) * g.Height);
  return g;
}
