// Float colours and their mixing, an image made of them, antialiased shapes and strokes.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/Colors.h"

namespace MakeSheet {

// The noise lattices divide this by their cell size, so a new value must remain a multiple of 16,
// 8, 4 and 2.
constexpr int kTile = 32;

// A colour in floats, so blends and shading round only once, when the sheet is written.
struct Rgb {
  // Channels run on the 0..255 scale, not 0..1. Shading may push them past 255, and ToColor brings
  // them back into range.
  float R = 0;
  float G = 0;
  float B = 0;
};

// Takes red from the high byte: 0x3E4354 becomes 62, 67, 84.
constexpr Rgb Hex(uint32_t c) {
  return {float((c >> 16) & 255), float((c >> 8) & 255), float(c & 255)};
}

inline Rgb Mix(Rgb a, Rgb b, float t) {
  return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
}

inline Rgb Times(Rgb a, float k) { return {a.R * k, a.G * k, a.B * k}; }

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The two edges must differ, or the division has no valid result. The curve is flat at both ends,
// and halfway between them it gives 0.5.
inline float Smooth(float e0, float e1, float v) {
  const float t = Clamp01((v - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

inline TColor ToColor(Rgb c) {
  auto channel = [](float v) {
    // Clamping after rounding keeps an overbright channel from spilling into its neighbour's bits
    // when they are packed.
    return static_cast<uint32_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 255));
  };
  return (channel(c.R) << 16) | (channel(c.G) << 8) | channel(c.B);
}

class Image {
 public:
  // The pixel store is sized here once, so W and H must not be changed afterwards although they
  // are public.
  Image(int width, int height, Rgb fill)
      : W(width), H(height), px_(static_cast<size_t>(width) * height, fill) {}

  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < W && y < H; }
  // Reads outside give black and writes outside are dropped, so shapes and pastes may overlap the
  // border without clipping first.
  Rgb Get(int x, int y) const { return Inside(x, y) ? px_[Index(x, y)] : Rgb{}; }
  void Set(int x, int y, Rgb c) {
    if (Inside(x, y)) px_[Index(x, y)] = c;
  }
  void Blend(int x, int y, Rgb c, float a) {
    if (!Inside(x, y) || a <= 0) return;
    Rgb& p = px_[Index(x, y)];
    // An alpha of 1 or more writes the colour itself, so Mix never overshoots it.
    p = a >= 1 ? c : Mix(p, c, a);
  }
  // The right and bottom ends are exclusive, so neighbouring fills can share a coordinate without
  // overlapping.
  void Fill(int x1, int y1, int x2, int y2, Rgb c) {
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) Set(x, y, c);
  }
  void Paste(const Image& src, int x0, int y0) {
    for (int y = 0; y < src.H; ++y)
      for (int x = 0; x < src.W; ++x) Set(x0 + x, y0 + y, src.Get(x, y));
  }

  int W;
  int H;

 private:
  // Does no range check; callers test Inside first.
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * W + x; }
  std::vector<Rgb> px_;
};

// Spreads the edge over one pixel: a centre on the outline gets 0.5, one half a pixel inside gets
// 1, and one half a pixel outside gets 0.
inline float Coverage(float distance) { return Clamp01(0.5f - distance); }

// Fills every pixel whose centre lies inside `dist` (a signed distance, negative inside).
template <class Distance>
void FillShape(Image& im, int x1, int y1, int x2, int y2, Rgb c, float alpha, Distance dist) {
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x)
      im.Blend(x, y, c,
               alpha * Coverage(dist(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)));
}

float RoundBoxDistance(float px, float py, float x1, float y1, float x2, float y2, float r);
void FillRoundBox(Image& im, float x1, float y1, float x2, float y2, float r, Rgb c,
                  float alpha = 1);
float SegmentDistance(float px, float py, float x1, float y1, float x2, float y2);
void StrokeLine(Image& im, float x1, float y1, float x2, float y2, float width, Rgb c,
                float alpha = 1);
// A convex polygon, its corners in either order.
void FillConvex(Image& im, const std::vector<std::array<float, 2>>& pts, Rgb c, float alpha = 1);

}  // namespace MakeSheet
