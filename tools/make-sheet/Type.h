// The typesetter: a line's glyph masks laid out as on the canvas, outlined and painted.
#pragma once
#include <cmath>
#include <string_view>
#include <vector>

#include "Paint.h"
#include "platform/Glyphs.h"

namespace MakeSheet {

// Glyph coverage of one line, laid out as the canvas lays out text: whole-pixel advances from
// the cell's left edge. Pad pixels of room on every side leave space for outlines.
struct TextMask {
  int Width = 0;  // the text cell's width
  int Height = 0;
  int Pad = 0;
  std::vector<float> A;
  float At(int x, int y) const {
    const int w = Width + 2 * Pad;
    const int h = Height + 2 * Pad;
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    return A[static_cast<size_t>(y) * w + x];
  }
};

class Writer {
 public:
  explicit Writer(GlyphSource& glyphs) : glyphs_(glyphs) {}

  int Width(std::string_view text, int height);
  TextMask Mask(std::string_view text, int height, int pad);

 private:
  GlyphSource& glyphs_;
};

// The mask widened by `radius` pixels in every direction, for outlines.
TextMask Grow(const TextMask& m, float radius);

// Paints the mask with its cell's top-left corner at (x, y); `colour` may vary by pixel.
template <class ColourAt>
void PaintMask(Image& im, const TextMask& m, int x, int y, ColourAt colour, float alpha = 1) {
  const int w = m.Width + 2 * m.Pad;
  const int h = m.Height + 2 * m.Pad;
  for (int my = 0; my < h; ++my)
    for (int mx = 0; mx < w; ++mx) {
      const int px = x - m.Pad + mx;
      const int py = y - m.Pad + my;
      im.Blend(px, py, colour(px, py), alpha * m.A[static_cast<size_t>(my) * w + mx]);
    }
}

inline void PaintMask(Image& im, const TextMask& m, int x, int y, Rgb c, float alpha = 1) {
  PaintMask(
      im, m, x, y, [c](int, int) { return c; }, alpha);
}

struct TextStyle {
  int Height = 16;
  Rgb Colour = Hex(0x202020);
  float Outline = 0;  // width of a rim around the glyphs, 0 for none
  Rgb OutlineColour = Hex(0x000000);
};

class Typesetter {
 public:
  explicit Typesetter(Writer& w) : w_(w) {}

  int Width(std::string_view text, int height) { return w_.Width(text, height); }

  // Draws one line with its cell's top-left at (x, y); returns the cell's right edge.
  int Text(Image& im, int x, int y, std::string_view text, const TextStyle& s);
  int Centred(Image& im, int cx, int y, std::string_view text, const TextStyle& s) {
    return Text(im, cx - Width(text, s.Height) / 2, y, text, s);
  }
  int RightAligned(Image& im, int right, int y, std::string_view text, const TextStyle& s) {
    return Text(im, right - Width(text, s.Height), y, text, s);
  }
  Writer& Glyphs() { return w_; }

 private:
  Writer& w_;
};

}  // namespace MakeSheet
