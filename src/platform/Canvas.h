#pragma once
#include <cstdint>
#include <string>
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
  // The same pixels as an SRCAND draw of `mask` then an SRCPAINT draw of `picture`, in one
  // pass where both have one size; CopyMode is left SRCCOPY.
  void DrawMasked(int x, int y, const TBitmap& mask, const TBitmap& picture);
  // Copies `area` of `source`, another canvas, to the same place here, clipped to both: for a
  // screen drawn offscreen and shown in parts. The settings are left as they were.
  void CopyArea(const TCanvas& source, const TRect& area);

  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor c);
  const uint32_t* Pixels() const { return pixels_.data(); }
  uint32_t* Pixels() { return pixels_.data(); }
  GlyphSource* Glyphs() const { return glyphs_; }

  // A blind canvas keeps its settings and its pen but draws nothing, its pixels and changed
  // areas left as they were: for running the rules where no one looks, as a check of a
  // recorded run does. The drawing operations still count as drawn.
  void SetBlind(bool blind) { blind_ = blind; }
  bool Blind() const { return blind_; }

  // True when anything has been drawn since the last call; the back end presents then.
  bool TakeDrawn();
  // The areas whose pixels changed since the last call, merged into a few rectangles (at most
  // kMaxDirty), and forgets them. A drawing that leaves every pixel as it was adds nothing.
  std::vector<TRect> TakeDirty();
  static constexpr int kMaxDirty = 8;

 private:
  // A rendered text cell, kept so the same line drawn again is copied, not blended anew.
  struct TextCell {
    uint64_t Key = 0;
    std::string Text;
    int Height = 0;
    TColor Fore = 0, Back = 0;
    int Width = 0;
    uint64_t Used = 0;  // the use count at the last hit; the least recent is replaced
    std::vector<uint32_t> Pixels;
  };
  static constexpr size_t kTextCells = 64;
  static constexpr int64_t kMaxCellPixels = 16384;  // larger cells are drawn directly

  // Adds x1..x2-1, y1..y2-1 (on the canvas, not empty) to the changed areas.
  void MarkDirty(int64_t x1, int64_t y1, int64_t x2, int64_t y2);
  // The cached cell of `text` in the current font and brush, rendered on a miss from the
  // glyphs in run_ (`width` their advances); null when a glyph reaches outside the cell or the
  // cell is too large, and the line is then drawn directly.
  TextCell* RenderCell(uint64_t key, std::string_view text, int64_t width);
  TextCell* FindCell(uint64_t key, std::string_view text);
  void DecodeRun(std::string_view text, int64_t& width);
  // Copies w x h pixels (rows `stride` apart) to (x, y), clipped, marking what changed.
  void CopyBlock(int64_t x, int64_t y, const uint32_t* src, int64_t w, int64_t h, int64_t stride);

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
  bool blind_ = false;
  TRect dirty_[kMaxDirty + 1];
  int dirtyCount_ = 0;
  std::vector<TextCell> cells_;
  uint64_t uses_ = 0;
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
