#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/Glyphs.h"

// Glyphs drawn by the browser's own text rendering in the face the page ships, read back as
// coverage, cached by cell height and character. The cell follows the same rule as on the
// desktop: the face's Windows ascent plus descent scaled to the cell height.
class CanvasGlyphs : public GlyphSource {
 public:
  const Glyph& GetGlyph(char32_t ch, int cellHeight) override;

  // Pixels from the top of a cell `cellHeight` tall down to the baseline.
  static int Baseline(int cellHeight);
  // The em of a cell `cellHeight` tall in 1/64 pixels, as the desktop sets it.
  static int64_t Em26(int cellHeight);
  // An advance of `units` font units in whole pixels, rounded as FreeType rounds it (in 26.6
  // fixed point, then to the pixel), so a line is exactly as wide as on the desktop.
  static int AdvancePixels(int32_t units, int cellHeight);

 private:
  Glyph Render(char32_t ch, int cellHeight);
  std::unordered_map<uint64_t, Glyph> cache_;
  std::vector<uint8_t> scratch_;
};
