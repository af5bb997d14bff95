#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Colors.h"

struct Glyph;
class GlyphSource;
class TBitmap;

// How Draw combines a bitmap's pixels with the canvas: copy, AND, OR of the colour values.
enum TCopyMode { SRCCOPY, SRCAND, SRCPAINT };

// A rectangle covering Left..Right-1, Top..Bottom-1.
struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

struct TPen {
  TColor Color = Color::Black;
};

struct TBrush {
  TColor Color = Color::White;
};

struct TFont {
  int Height = 12;  // height of the text cell in pixels
  TColor Color = Color::Black;
};

// A software canvas of 0x00RRGGBB pixels. Settings persist between calls, as the screens
// rely on; every operation clips to the canvas and touches nothing outside it.
class TCanvas {
 public:
  TCanvas(int width, int height, TColor fill, GlyphSource* glyphs);

  int Width() const { return width_; }
  int Height() const { return height_; }

  TCopyMode CopyMode = SRCCOPY;
  TPen Pen;
  TBrush Brush;
  TFont Font;

  // Fills x1..x2-1, y1..y2-1 with the brush and draws that area's edge pixels with the pen.
  void Rectangle(int x1, int y1, int x2, int y2);
  // Draws only the edge pixels of r, in the brush colour.
  void FrameRect(const TRect& r);
  void MoveTo(int x, int y);
  // A 1-pixel line in the pen colour from the pen position to (x, y), the end point excluded.
  void LineTo(int x, int y);
  // Fills the text cell (the sum of the advances by Font.Height) with the brush colour, then
  // blends the glyphs in the font colour. `text` is UTF-8.
  void TextOut(int x, int y, std::string_view text);
  // The width of the cell TextOut would fill for `text` at the current Font.Height.
  int TextWidth(std::string_view text);
  // Combines the whole bitmap with the canvas per CopyMode, its top-left corner at (x, y).
  void Draw(int x, int y, const TBitmap& bitmap);

  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor c);
  const uint32_t* Pixels() const { return pixels_.data(); }
  uint32_t* Pixels() { return pixels_.data(); }
  GlyphSource* Glyphs() const { return glyphs_; }

  // True when anything has been drawn since the last call; the back end presents then.
  bool TakeDrawn();

 private:
  // Fills x1..x2-1, y1..y2-1 clipped to the canvas; 64-bit so no edge arithmetic overflows.
  void FillRect(int64_t x1, int64_t y1, int64_t x2, int64_t y2, TColor c);
  void FillEdges(int64_t x1, int64_t y1, int64_t x2, int64_t y2, TColor c);
  void BlendGlyph(const Glyph& g, int64_t left, int64_t top, TColor c);
  int width_;
  int height_;
  std::vector<uint32_t> pixels_;
  GlyphSource* glyphs_;
  int penX_ = 0;
  int penY_ = 0;
  bool drawn_ = false;
  std::vector<const Glyph*> run_;  // the glyphs of the text being drawn, kept to spare allocations
};

// A pixel buffer of a fixed size with a canvas of its own. A new bitmap is white.
class TBitmap {
 public:
  TBitmap() : Canvas(0, 0, Color::White, nullptr) {}
  TBitmap(int width, int height, GlyphSource* glyphs = nullptr)
      : Canvas(width, height, Color::White, glyphs) {}

  int Width() const { return Canvas.Width(); }
  int Height() const { return Canvas.Height(); }

  TCanvas Canvas;
};
