#pragma once
#include <cstdint>
#include <vector>

// One rendered character, placed relative to the top-left corner of its text cell.
struct Glyph {
  int Advance = 0;  // whole pixels from this glyph's pen position to the next one's
  int Left = 0;     // coverage column 0 lies this many pixels right of the pen position
  int Top = 0;      // coverage row 0 lies this many pixels below the cell's top
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Coverage;  // Width * Height values, 0 (none) to 255 (full), row by row
};

// Where the canvas gets its glyphs: FreeType on the desktop, something else in a browser.
class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  // The glyph of `ch` for a text cell `cellHeight` pixels tall. The reference stays valid
  // for the life of the source, so callers may keep it while they draw.
  virtual const Glyph& GetGlyph(char32_t ch, int cellHeight) = 0;
};
