// make-sheet OUTDIR: draws the game's graphics sheet from code and writes OUTDIR/gra.bmp, an
// empty ranking OUTDIR/data.dat and the desktop icons OUTDIR/icons/kyu-{32,64,128}.png. Every
// texture comes from fixed seeds and plain arithmetic, so a rebuild with the same font face
// gives the same bytes.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/BmpFile.h"
#include "platform/Canvas.h"
#include "platform/FreeTypeGlyphs.h"
#include "platform/sdl/FigureIcon.h"

namespace {

constexpr int kSheetWidth = 576;
constexpr int kSheetHeight = 448;
constexpr int kTile = 32;
constexpr int kTitleTop = 32;
constexpr int kTitleWidth = 576;
constexpr int kTitleHeight = 416;

// A colour in floats, so blends and shading round only once, when the sheet is written.
struct Rgb {
  float R = 0;
  float G = 0;
  float B = 0;
};

constexpr Rgb Hex(uint32_t c) {
  return {float((c >> 16) & 255), float((c >> 8) & 255), float(c & 255)};
}

Rgb Mix(Rgb a, Rgb b, float t) {
  return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
}

Rgb Times(Rgb a, float k) { return {a.R * k, a.G * k, a.B * k}; }

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

float Smooth(float e0, float e1, float v) {
  const float t = Clamp01((v - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

TColor ToColor(Rgb c) {
  auto channel = [](float v) {
    return static_cast<uint32_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 255));
  };
  return (channel(c.R) << 16) | (channel(c.G) << 8) | channel(c.B);
}

class Image {
 public:
  Image(int width, int height, Rgb fill)
      : W(width), H(height), px_(static_cast<size_t>(width) * height, fill) {}

  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < W && y < H; }
  Rgb Get(int x, int y) const { return Inside(x, y) ? px_[Index(x, y)] : Rgb{}; }
  void Set(int x, int y, Rgb c) {
    if (Inside(x, y)) px_[Index(x, y)] = c;
  }
  void Blend(int x, int y, Rgb c, float a) {
    if (!Inside(x, y) || a <= 0) return;
    Rgb& p = px_[Index(x, y)];
    p = a >= 1 ? c : Mix(p, c, a);
  }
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
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * W + x; }
  std::vector<Rgb> px_;
};

uint32_t Hash(uint32_t a, uint32_t b, uint32_t seed) {
  uint32_t h = seed ^ (a * 0x9E3779B1u) ^ (b * 0x85EBCA77u);
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

float Unit(uint32_t h) { return static_cast<float>(h >> 8) / 16777216.0f; }

int Wrap(int v, int n) { return ((v % n) + n) % n; }

// A xorshift generator for placing details; each use starts from its own seed.
class Xorshift {
 public:
  explicit Xorshift(uint32_t seed) : s_(seed ? seed : 1u) {}
  uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  float Float() { return Unit(Next()); }
  float Range(float lo, float hi) { return lo + (hi - lo) * Float(); }

 private:
  uint32_t s_;
};

// Value noise on a lattice of `cell` pixels that wraps every tile, so tiles meet seamlessly.
float ValueNoise(float x, float y, int cell, uint32_t seed) {
  const int n = kTile / cell;
  const float fx = x / static_cast<float>(cell);
  const float fy = y / static_cast<float>(cell);
  const int ix = static_cast<int>(std::floor(fx));
  const int iy = static_cast<int>(std::floor(fy));
  const float tx = Smooth(0, 1, fx - static_cast<float>(ix));
  const float ty = Smooth(0, 1, fy - static_cast<float>(iy));
  auto v = [&](int i, int j) { return Unit(Hash(Wrap(i, n), Wrap(j, n), seed)); };
  const float top = v(ix, iy) + (v(ix + 1, iy) - v(ix, iy)) * tx;
  const float bottom = v(ix, iy + 1) + (v(ix + 1, iy + 1) - v(ix, iy + 1)) * tx;
  return top + (bottom - top) * ty;
}

// Octaves of value noise in 0..1, repeating every tile.
float Fbm(float x, float y, uint32_t seed) {
  return 0.45f * ValueNoise(x, y, 16, seed) + 0.3f * ValueNoise(x, y, 8, seed + 1) +
         0.15f * ValueNoise(x, y, 4, seed + 2) + 0.1f * ValueNoise(x, y, 2, seed + 3);
}

// Bends straight borders into natural ones: the point moved by up to `amount` pixels along a
// tile-periodic noise.
std::array<float, 2> Warp(float x, float y, float amount, uint32_t seed) {
  return {x + amount * (ValueNoise(x, y, 8, seed) - 0.5f),
          y + amount * (ValueNoise(x, y, 8, seed + 1) - 0.5f)};
}

// The nearest stone of a jittered grid that wraps every tile: Edge is the distance to the
// border with the next stone, Dx/Dy the offset from the stone's centre.
struct Stone {
  float Edge = 0;
  float Dx = 0;
  float Dy = 0;
  uint32_t Id = 0;
};

Stone NearestStone(float x, float y, int cell, uint32_t seed) {
  const int n = kTile / cell;
  const int ix = static_cast<int>(std::floor(x / static_cast<float>(cell)));
  const int iy = static_cast<int>(std::floor(y / static_cast<float>(cell)));
  float best[2] = {1e9f, 1e9f};
  float bx[2] = {0, 0};
  float by[2] = {0, 0};
  uint32_t id = 0;
  for (int j = iy - 2; j <= iy + 2; ++j) {
    for (int i = ix - 2; i <= ix + 2; ++i) {
      const uint32_t h = Hash(Wrap(i, n), Wrap(j, n), seed);
      const float px = (static_cast<float>(i) + 0.2f + 0.6f * Unit(h)) * static_cast<float>(cell);
      const float py =
          (static_cast<float>(j) + 0.2f + 0.6f * Unit(Hash(h, 7, seed))) * static_cast<float>(cell);
      const float d = (x - px) * (x - px) + (y - py) * (y - py);
      if (d < best[0]) {
        best[1] = best[0];
        bx[1] = bx[0];
        by[1] = by[0];
        best[0] = d;
        bx[0] = px;
        by[0] = py;
        id = h;
      } else if (d < best[1]) {
        best[1] = d;
        bx[1] = px;
        by[1] = py;
      }
    }
  }
  Stone s;
  const float sep =
      std::sqrt((bx[1] - bx[0]) * (bx[1] - bx[0]) + (by[1] - by[0]) * (by[1] - by[0]));
  s.Edge = (best[1] - best[0]) / (2 * std::max(sep, 1e-3f));
  s.Dx = x - bx[0];
  s.Dy = y - by[0];
  s.Id = id;
  return s;
}

// A height per pixel of one tile; its slopes shade the tile as if lit from the upper left.
class HeightField {
 public:
  float& At(int x, int y) { return v_[Wrap(y, kTile) * kTile + Wrap(x, kTile)]; }
  float Get(int x, int y) const { return v_[Wrap(y, kTile) * kTile + Wrap(x, kTile)]; }
  float Light(int x, int y) const {
    const float gx = (Get(x + 1, y) - Get(x - 1, y)) * 0.5f;
    const float gy = (Get(x, y + 1) - Get(x, y - 1)) * 0.5f;
    const float len = std::sqrt(gx * gx + gy * gy + 1);
    const float lambert = (0.55f * gx + 0.65f * gy + 0.52f) / len;
    return lambert / 0.52f;
  }

 private:
  std::array<float, kTile * kTile> v_{};
};

float Coverage(float distance) { return Clamp01(0.5f - distance); }

// Fills every pixel whose centre lies inside `dist` (a signed distance, negative inside).
template <class Distance>
void FillShape(Image& im, int x1, int y1, int x2, int y2, Rgb c, float alpha, Distance dist) {
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x)
      im.Blend(x, y, c,
               alpha * Coverage(dist(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)));
}

float RoundBoxDistance(float px, float py, float x1, float y1, float x2, float y2, float r) {
  const float cx = (x1 + x2) / 2;
  const float cy = (y1 + y2) / 2;
  const float qx = std::fabs(px - cx) - ((x2 - x1) / 2 - r);
  const float qy = std::fabs(py - cy) - ((y2 - y1) / 2 - r);
  const float ox = std::max(qx, 0.0f);
  const float oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

void FillRoundBox(Image& im, float x1, float y1, float x2, float y2, float r, Rgb c,
                  float alpha = 1) {
  FillShape(im, static_cast<int>(x1) - 1, static_cast<int>(y1) - 1, static_cast<int>(x2) + 1,
            static_cast<int>(y2) + 1, c, alpha,
            [&](float px, float py) { return RoundBoxDistance(px, py, x1, y1, x2, y2, r); });
}

float SegmentDistance(float px, float py, float x1, float y1, float x2, float y2) {
  const float dx = x2 - x1;
  const float dy = y2 - y1;
  const float len2 = dx * dx + dy * dy;
  const float t = len2 > 0 ? Clamp01(((px - x1) * dx + (py - y1) * dy) / len2) : 0;
  const float ex = px - (x1 + t * dx);
  const float ey = py - (y1 + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

void StrokeLine(Image& im, float x1, float y1, float x2, float y2, float width, Rgb c,
                float alpha = 1) {
  const int left = static_cast<int>(std::min(x1, x2) - width) - 1;
  const int top = static_cast<int>(std::min(y1, y2) - width) - 1;
  const int right = static_cast<int>(std::max(x1, x2) + width) + 2;
  const int bottom = static_cast<int>(std::max(y1, y2) + width) + 2;
  FillShape(im, left, top, right, bottom, c, alpha, [&](float px, float py) {
    return SegmentDistance(px, py, x1, y1, x2, y2) - width / 2;
  });
}

// A convex polygon, its corners in either order.
void FillConvex(Image& im, const std::vector<std::array<float, 2>>& pts, Rgb c, float alpha = 1) {
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
  float area = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const auto& a = pts[i];
    const auto& b = pts[(i + 1) % pts.size()];
    area += a[0] * b[1] - b[0] * a[1];
  }
  const float turn = area < 0 ? -1.0f : 1.0f;
  for (const auto& p : pts) {
    minX = std::min(minX, p[0]);
    minY = std::min(minY, p[1]);
    maxX = std::max(maxX, p[0]);
    maxY = std::max(maxY, p[1]);
  }
  FillShape(im, static_cast<int>(minX) - 1, static_cast<int>(minY) - 1, static_cast<int>(maxX) + 2,
            static_cast<int>(maxY) + 2, c, alpha, [&](float px, float py) {
              float d = -1e9f;
              for (size_t i = 0; i < pts.size(); ++i) {
                const auto& a = pts[i];
                const auto& b = pts[(i + 1) % pts.size()];
                const float ex = b[0] - a[0];
                const float ey = b[1] - a[1];
                const float len = std::sqrt(ex * ex + ey * ey);
                d = std::max(d, turn * ((px - a[0]) * ey - (py - a[1]) * ex) / len);
              }
              return d;
            });
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= extra && i + k < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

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

  int Width(std::string_view text, int height) {
    int w = 0;
    for (char32_t ch : DecodeUtf8(text)) w += glyphs_.GetGlyph(ch, height).Advance;
    return w;
  }

  TextMask Mask(std::string_view text, int height, int pad) {
    TextMask m;
    m.Width = Width(text, height);
    m.Height = height;
    m.Pad = pad;
    const int w = m.Width + 2 * pad;
    const int h = height + 2 * pad;
    m.A.assign(static_cast<size_t>(w) * h, 0.0f);
    int pen = 0;
    for (char32_t ch : DecodeUtf8(text)) {
      const Glyph& g = glyphs_.GetGlyph(ch, height);
      for (int gy = 0; gy < g.Height; ++gy) {
        for (int gx = 0; gx < g.Width; ++gx) {
          const int x = pad + pen + g.Left + gx;
          const int y = pad + g.Top + gy;
          if (x < 0 || y < 0 || x >= w || y >= h) continue;
          float& a = m.A[static_cast<size_t>(y) * w + x];
          a = std::max(a, g.Coverage[static_cast<size_t>(gy) * g.Width + gx] / 255.0f);
        }
      }
      pen += g.Advance;
    }
    return m;
  }

 private:
  GlyphSource& glyphs_;
};

// The mask widened by `radius` pixels in every direction, for outlines.
TextMask Grow(const TextMask& m, float radius) {
  TextMask out = m;
  const int w = m.Width + 2 * m.Pad;
  const int h = m.Height + 2 * m.Pad;
  const int r = static_cast<int>(std::ceil(radius)) + 1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float best = 0;
      for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
          const float a = m.At(x + dx, y + dy);
          if (a <= best) continue;
          const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
          best = std::max(best, a * Clamp01(radius + 0.5f - d));
        }
      }
      out.A[static_cast<size_t>(y) * w + x] = best;
    }
  }
  return out;
}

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

void PaintMask(Image& im, const TextMask& m, int x, int y, Rgb c, float alpha = 1) {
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
  int Text(Image& im, int x, int y, std::string_view text, const TextStyle& s) {
    const int pad = static_cast<int>(std::ceil(s.Outline)) + 2;
    const TextMask m = w_.Mask(text, s.Height, pad);
    // Another face or an edited text must not slip out of the picture unnoticed.
    if (x < 0 || y < 0 || x + m.Width > im.W || y + s.Height > im.H)
      throw std::runtime_error("文字が絵からはみ出します: " + std::string(text));
    if (s.Outline > 0) PaintMask(im, Grow(m, s.Outline), x, y, s.OutlineColour);
    PaintMask(im, m, x, y, s.Colour);
    return x + m.Width;
  }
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

// Map value 0: rock nobody can stand on, the darkest tile: domed boulders with deep gaps.
Image WallTile() {
  Image t(kTile, kTile, Rgb{});
  HeightField h;
  std::array<Stone, kTile * kTile> stones;
  for (int y = 0; y < kTile; ++y)
    for (int x = 0; x < kTile; ++x) {
      const float fx = static_cast<float>(x) + 0.5f;
      const float fy = static_cast<float>(y) + 0.5f;
      const auto w = Warp(fx, fy, 6, 14);
      const Stone s = NearestStone(w[0], w[1], 16, 0x5EED0001u);
      stones[y * kTile + x] = s;
      const float k = 1 - Smooth(0.5f, 8.0f, s.Edge);
      h.At(x, y) = 6.0f * std::sqrt(Clamp01(1 - k * k)) + 1.2f * Fbm(fx, fy, 11);
    }
  for (int y = 0; y < kTile; ++y)
    for (int x = 0; x < kTile; ++x) {
      const Stone& s = stones[y * kTile + x];
      const float tint = 0.85f + 0.3f * Unit(s.Id);
      const float grain = 1 + 0.1f * (Unit(Hash(x, y, 13)) - 0.5f);
      const float light = std::clamp(h.Light(x, y), 0.3f, 1.7f);
      Rgb c = Times(Hex(0x3E4354), tint * grain * light);
      c = Mix(c, Hex(0x07080C), 1 - Smooth(0.6f, 2.2f, s.Edge));
      t.Set(x, y, c);
    }
  return t;
}

// Map value 1: hard bare rock, the lightest tile: pale slabs with a few hairline cracks.
Image HardTile() {
  Image t(kTile, kTile, Rgb{});
  HeightField h;
  for (int y = 0; y < kTile; ++y)
    for (int x = 0; x < kTile; ++x)
      h.At(x, y) = 1.0f * Fbm(static_cast<float>(x), static_cast<float>(y), 21);
  for (int y = 0; y < kTile; ++y)
    for (int x = 0; x < kTile; ++x) {
      const float fx = static_cast<float>(x) + 0.5f;
      const float fy = static_cast<float>(y) + 0.5f;
      const auto w = Warp(fx, fy, 7, 27);
      const Stone s = NearestStone(w[0], w[1], 16, 0x5EED0002u);
      const float grit = Unit(Hash(x, y, 23)) - 0.5f;
      const float slab = Unit(s.Id) - 0.5f;
      const float mottle = Fbm(fx, fy, 24) - 0.5f;
      Rgb c = Times(Hex(0xD6CEB8), (1 + 0.05f * slab + 0.06f * mottle + 0.05f * grit) *
                                       std::clamp(h.Light(x, y), 0.85f, 1.12f));
      const float crack = 1 - Smooth(0.2f, 0.8f, s.Edge);
      const float gate = Smooth(0.45f, 0.6f, ValueNoise(fx, fy, 16, 25));
      c = Mix(c, Hex(0xA0977F), 0.7f * crack * gate);
      if (Unit(Hash(x, y, 26)) < 0.025f) c = Times(c, 0.86f);
      t.Set(x, y, c);
    }
  return t;
}

// Map value 2: ordinary earth in the middle of the lightness scale, with a few small pebbles.
Image EarthTile() {
  Image t(kTile, kTile, Rgb{});
  for (int y = 0; y < kTile; ++y)
    for (int x = 0; x < kTile; ++x) {
      const float fx = static_cast<float>(x) + 0.5f;
      const float fy = static_cast<float>(y) + 0.5f;
      const auto w = Warp(fx, fy, 8, 34);
      const float mottle = Fbm(w[0], w[1], 31) - 0.5f;
      const float grit = Unit(Hash(x, y, 33)) - 0.5f;
      Rgb c = Times(Hex(0xA6815B), 1 + 0.24f * mottle + 0.08f * grit);
      if (Unit(Hash(x, y, 35)) < 0.03f) c = Times(c, 0.8f);
      t.Set(x, y, c);
    }
  Xorshift rng(0x5EED0003u);
  for (int i = 0; i < 4; ++i) {
    const float px = (static_cast<float>(i % 2) + rng.Range(0.1f, 0.9f)) * kTile / 2;
    const float py = (static_cast<float>(i / 2) + rng.Range(0.1f, 0.9f)) * kTile / 2;
    if (i == 1) continue;  // one quarter stays bare, so the pebbles line up in no grid
    const float rx = rng.Range(1.0f, 2.4f);
    const float ry = rx * rng.Range(0.65f, 0.9f);
    const Rgb stone = Times(Hex(0xC3AE8E), rng.Range(0.9f, 1.08f));
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const float ox = px + static_cast<float>(dx * kTile);
        const float oy = py + static_cast<float>(dy * kTile);
        auto ellipse = [&](float sx, float sy, float qx, float qy) {
          const float ex = (qx - sx) / rx;
          const float ey = (qy - sy) / ry;
          return (std::sqrt(ex * ex + ey * ey) - 1) * std::min(rx, ry);
        };
        FillShape(t, 0, 0, kTile, kTile, Hex(0x5E4530), 0.55f,
                  [&](float qx, float qy) { return ellipse(ox + 0.7f, oy + 0.8f, qx, qy); });
        FillShape(t, 0, 0, kTile, kTile, stone, 1,
                  [&](float qx, float qy) { return ellipse(ox, oy, qx, qy); });
        FillShape(t, 0, 0, kTile, kTile, Hex(0xE6D8C0), 0.6f, [&](float qx, float qy) {
          return ellipse(ox - rx * 0.35f, oy - ry * 0.4f, qx, qy) + std::min(rx, ry) * 0.55f;
        });
      }
  }
  return t;
}

// Map value 3: soft grass, darker than earth: short tufts that give cover.
Image GrassTile() {
  Image t(kTile, kTile, Rgb{});
  for (int y = 0; y < kTile; ++y)
    for (int x = 0; x < kTile; ++x) {
      const float fx = static_cast<float>(x) + 0.5f;
      const float fy = static_cast<float>(y) + 0.5f;
      const float mottle = Fbm(fx, fy, 41) - 0.5f;
      const float grit = Unit(Hash(x, y, 43)) - 0.5f;
      t.Set(x, y, Times(Hex(0x376429), 1 + 0.25f * mottle + 0.1f * grit));
    }
  Xorshift rng(0x5EED0004u);
  for (int i = 0; i < 38; ++i) {
    const float bx = rng.Range(0, kTile);
    const float by = rng.Range(0, kTile);
    const float lean = rng.Range(-1.6f, 1.6f);
    const float len = rng.Range(2.5f, 4.5f);
    const Rgb blade = Mix(Hex(0x5E9440), Hex(0x8CC05A), rng.Float());
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const float ox = bx + static_cast<float>(dx * kTile);
        const float oy = by + static_cast<float>(dy * kTile);
        StrokeLine(t, ox + 0.6f, oy + 0.6f, ox + lean + 0.6f, oy - len + 0.6f, 1.1f, Hex(0x21401C),
                   0.5f);
        StrokeLine(t, ox, oy, ox + lean, oy - len, 1.0f, blade, 0.95f);
      }
  }
  return t;
}

struct Ramp {
  Rgb Dark;
  Rgb Base;
  Rgb Light;
};

struct Sprite {
  std::array<Rgb, kTile * kTile> Picture{};
  std::array<bool, kTile * kTile> On{};
};

// Paints figures part by part, later parts over earlier ones; each pixel keeps the part that
// covers it and a shade from the part's rounded shape, lit from the upper left.
class FigureBuilder {
 public:
  FigureBuilder(std::vector<Ramp> ramps, Rgb outline, bool mirror)
      : ramps_(std::move(ramps)), outline_(outline), mirror_(mirror) {
    part_.fill(-1);
  }

  void Ellipse(float cx, float cy, float rx, float ry, int ramp, float yMax = 99) {
    cx = X(cx);
    for (int y = 0; y < kTile; ++y)
      for (int x = 0; x < kTile; ++x) {
        const float px = static_cast<float>(x) + 0.5f;
        const float py = static_cast<float>(y) + 0.5f;
        if (py > yMax) continue;
        const float nx = (px - cx) / rx;
        const float ny = (py - cy) / ry;
        const float d2 = nx * nx + ny * ny;
        if (d2 > 1) continue;
        Put(x, y, ramp, Shade(nx, ny, std::sqrt(1 - d2)));
      }
  }

  // A limb from (x1, y1) with radius r1 to (x2, y2) with radius r2, shaded as a cylinder.
  void Limb(float x1, float y1, float r1, float x2, float y2, float r2, int ramp) {
    x1 = X(x1);
    x2 = X(x2);
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float len2 = dx * dx + dy * dy;
    for (int y = 0; y < kTile; ++y)
      for (int x = 0; x < kTile; ++x) {
        const float px = static_cast<float>(x) + 0.5f;
        const float py = static_cast<float>(y) + 0.5f;
        const float t = len2 > 0 ? Clamp01(((px - x1) * dx + (py - y1) * dy) / len2) : 0;
        const float ex = px - (x1 + t * dx);
        const float ey = py - (y1 + t * dy);
        const float r = r1 + (r2 - r1) * t;
        const float d2 = (ex * ex + ey * ey) / (r * r);
        if (d2 > 1) continue;
        Put(x, y, ramp, Shade(ex / r, ey / r, std::sqrt(1 - d2)));
      }
  }

  // One pixel of a given part and shade (0 dark, 1 base, 2 light), for faces and details.
  void Dot(int x, int y, int ramp, int level) {
    x = mirror_ ? kTile - 1 - x : x;
    if (x < 0 || y < 0 || x >= kTile || y >= kTile) return;
    part_[y * kTile + x] = ramp;
    level_[y * kTile + x] = level;
  }

  // Recolours the pixels of part `from` in rows y1..y2 with part `to`, keeping their shade.
  void Band(int y1, int y2, int from, int to) {
    for (int y = y1; y <= y2; ++y)
      for (int x = 0; x < kTile; ++x)
        if (part_[y * kTile + x] == from) part_[y * kTile + x] = to;
  }

  Sprite Finish() const {
    Sprite s;
    for (int y = 0; y < kTile; ++y)
      for (int x = 0; x < kTile; ++x) {
        const int i = y * kTile + x;
        if (part_[i] >= 0) {
          const Ramp& r = ramps_[part_[i]];
          s.Picture[i] = level_[i] == 0 ? r.Dark : level_[i] == 1 ? r.Base : r.Light;
          s.On[i] = true;
        } else if (Filled(x - 1, y) || Filled(x + 1, y) || Filled(x, y - 1) || Filled(x, y + 1)) {
          s.Picture[i] = outline_;
          s.On[i] = true;
        }
      }
    return s;
  }

 private:
  float X(float x) const { return mirror_ ? kTile - x : x; }
  bool Filled(int x, int y) const {
    return x >= 0 && y >= 0 && x < kTile && y < kTile && part_[y * kTile + x] >= 0;
  }
  static float Shade(float nx, float ny, float nz) { return -0.48f * nx - 0.56f * ny + 0.67f * nz; }
  void Put(int x, int y, int ramp, float shade) {
    part_[y * kTile + x] = ramp;
    level_[y * kTile + x] = shade > 0.72f ? 2 : shade > 0.2f ? 1 : 0;
  }

  std::vector<Ramp> ramps_;
  Rgb outline_;
  bool mirror_;
  std::array<int, kTile * kTile> part_{};
  std::array<int, kTile * kTile> level_{};
};

enum PlayerPart { kSkin, kJacket, kPants, kBoots, kHair, kBand, kScarf, kEye, kMouth, kCheek };

// The climber: white headband, yellow scarf and a blue jacket, reaching up with one arm; the
// second frame swaps arms and legs.
Sprite PlayerFigure(int frame) {
  std::vector<Ramp> ramps = {
      {Hex(0xC98A5E), Hex(0xF2BD90), Hex(0xFFDCB8)},  // skin
      {Hex(0x1E4CAE), Hex(0x3A80F0), Hex(0x8CC0FF)},  // jacket
      {Hex(0x181C30), Hex(0x2C3350), Hex(0x48527A)},  // trousers
      {Hex(0x3A2212), Hex(0x6A4024), Hex(0x93603A)},  // boots
      {Hex(0x24160C), Hex(0x4A2D1A), Hex(0x704A2E)},  // hair
      {Hex(0xB8C2D8), Hex(0xEEF2FA), Hex(0xFFFFFF)},  // headband
      {Hex(0xC98600), Hex(0xFFC628), Hex(0xFFEE8A)},  // scarf
      {Hex(0x140C18), Hex(0x140C18), Hex(0x140C18)},  // eyes
      {Hex(0xA0563C), Hex(0xA0563C), Hex(0xA0563C)},  // mouth
      {Hex(0xF59A86), Hex(0xF59A86), Hex(0xF59A86)},  // cheeks
  };
  FigureBuilder f(ramps, Hex(0x0E0A14), frame == 1);
  f.Limb(13.2f, 24.0f, 2.6f, 12.0f, 28.2f, 2.3f, kPants);
  f.Limb(18.8f, 24.0f, 2.6f, 20.4f, 26.6f, 2.3f, kPants);
  f.Ellipse(11.6f, 29.2f, 3.3f, 1.9f, kBoots);
  f.Ellipse(20.9f, 27.6f, 3.3f, 1.9f, kBoots);
  f.Ellipse(16.0f, 20.6f, 6.8f, 5.6f, kJacket);
  f.Limb(10.2f, 18.2f, 2.3f, 6.8f, 23.0f, 1.9f, kJacket);
  f.Ellipse(6.3f, 24.2f, 2.2f, 2.1f, kSkin);
  f.Limb(21.8f, 18.2f, 2.3f, 25.2f, 13.4f, 1.9f, kJacket);
  f.Ellipse(25.8f, 12.2f, 2.2f, 2.1f, kSkin);
  f.Ellipse(16.0f, 15.8f, 5.6f, 2.1f, kScarf);
  f.Limb(12.4f, 16.2f, 1.7f, 8.4f, 19.6f, 1.1f, kScarf);
  f.Ellipse(16.0f, 8.9f, 7.0f, 6.2f, kSkin);
  f.Ellipse(16.0f, 7.6f, 7.5f, 5.6f, kHair, 7.5f);
  f.Band(7, 8, kHair, kBand);
  f.Band(7, 8, kSkin, kBand);
  f.Limb(9.4f, 8.0f, 1.2f, 4.6f, 9.4f, 0.8f, kBand);
  f.Limb(9.4f, 8.4f, 1.1f, 5.0f, 12.2f, 0.8f, kBand);
  for (int y = 10; y <= 11; ++y) {
    f.Dot(13, y, kEye, 1);
    f.Dot(18, y, kEye, 1);
  }
  f.Dot(12, 12, kCheek, 1);
  f.Dot(19, 12, kCheek, 1);
  f.Dot(15, 13, kMouth, 1);
  f.Dot(16, 13, kMouth, 1);
  return f.Finish();
}

enum EnemyPart { kBody, kHorn, kEyeWhite, kPupil, kMouthInside, kTooth, kBelly };

// The foe: a round red beast with cream horns and an angry stare, squat in one frame and
// springing up with its mouth open in the other.
Sprite EnemyFigure(int frame) {
  std::vector<Ramp> ramps = {
      {Hex(0x8A1A2A), Hex(0xD1303E), Hex(0xFF6B5E)},  // body
      {Hex(0xA58A5E), Hex(0xEEDDB2), Hex(0xFFFAE6)},  // horns
      {Hex(0xFFFFFF), Hex(0xFFFFFF), Hex(0xFFFFFF)},  // eye whites
      {Hex(0x120A10), Hex(0x120A10), Hex(0x120A10)},  // pupils and brows
      {Hex(0x3A0A14), Hex(0x3A0A14), Hex(0x3A0A14)},  // mouth
      {Hex(0xFFFFFF), Hex(0xFFFFFF), Hex(0xFFFFFF)},  // fangs
      {Hex(0xC8585E), Hex(0xF08A80), Hex(0xFFB0A4)},  // belly
  };
  FigureBuilder f(ramps, Hex(0x0E0A14), false);
  const bool up = frame == 1;
  const float lift = up ? -1.5f : 0.0f;
  f.Limb(9.0f, 12.5f + lift, 2.6f, 6.2f, 4.6f + lift, 0.8f, kHorn);
  f.Limb(23.0f, 12.5f + lift, 2.6f, 25.8f, 4.6f + lift, 0.8f, kHorn);
  if (up) {
    f.Ellipse(10.5f, 27.8f, 2.8f, 1.9f, kBody);
    f.Ellipse(21.5f, 27.8f, 2.8f, 1.9f, kBody);
    f.Limb(6.5f, 18.0f, 2.0f, 3.4f, 12.6f, 1.6f, kBody);
    f.Limb(25.5f, 18.0f, 2.0f, 28.6f, 12.6f, 1.6f, kBody);
    f.Ellipse(16.0f, 18.4f, 10.4f, 9.4f, kBody);
  } else {
    f.Ellipse(10.0f, 28.8f, 3.4f, 1.9f, kBody);
    f.Ellipse(22.0f, 28.8f, 3.4f, 1.9f, kBody);
    f.Limb(5.2f, 21.5f, 2.0f, 2.6f, 24.6f, 1.6f, kBody);
    f.Limb(26.8f, 21.5f, 2.0f, 29.4f, 24.6f, 1.6f, kBody);
    f.Ellipse(16.0f, 19.8f, 11.6f, 8.8f, kBody);
  }
  const float cy = up ? 18.4f : 19.8f;
  f.Ellipse(16.0f, cy + 5.0f, 6.0f, 3.4f, kBelly);
  f.Ellipse(12.2f, cy - 2.4f, 2.5f, 2.9f, kEyeWhite);
  f.Ellipse(19.8f, cy - 2.4f, 2.5f, 2.9f, kEyeWhite);
  const int ey = static_cast<int>(cy) - 2;
  f.Dot(13, ey, kPupil, 1);
  f.Dot(13, ey + 1, kPupil, 1);
  f.Dot(18, ey, kPupil, 1);
  f.Dot(18, ey + 1, kPupil, 1);
  for (int i = 0; i < 4; ++i) {
    f.Dot(9 + i, ey - 4 + i / 2, kPupil, 1);
    f.Dot(22 - i, ey - 4 + i / 2, kPupil, 1);
  }
  const int my = static_cast<int>(cy) + 3;
  if (up) {
    f.Ellipse(16.0f, static_cast<float>(my) + 1.6f, 4.6f, 2.3f, kMouthInside);
    f.Dot(13, my, kTooth, 1);
    f.Dot(18, my, kTooth, 1);
    f.Dot(13, my + 1, kTooth, 1);
    f.Dot(18, my + 1, kTooth, 1);
  } else {
    for (int x = 12; x <= 19; ++x) f.Dot(x, my + 1, kMouthInside, 1);
    f.Dot(13, my + 2, kTooth, 1);
    f.Dot(18, my + 2, kTooth, 1);
  }
  return f.Finish();
}

Image PictureTile(const Sprite& s) {
  Image t(kTile, kTile, Rgb{});
  for (int i = 0; i < kTile * kTile; ++i)
    if (s.On[i]) t.Set(i % kTile, i / kTile, s.Picture[i]);
  return t;
}

Image MaskTile(const Sprite& s) {
  Image t(kTile, kTile, Hex(0xFFFFFF));
  for (int i = 0; i < kTile * kTile; ++i)
    if (s.On[i]) t.Set(i % kTile, i / kTile, Rgb{});
  return t;
}

// A figure drawn over a picture, each pixel enlarged to scale x scale.
void PutSprite(Image& im, const Sprite& s, int x0, int y0, int scale) {
  for (int i = 0; i < kTile * kTile; ++i) {
    if (!s.On[i]) continue;
    im.Fill(x0 + (i % kTile) * scale, y0 + (i / kTile) * scale, x0 + (i % kTile + 1) * scale,
            y0 + (i / kTile + 1) * scale, s.Picture[i]);
  }
}

struct Art {
  std::array<Image, 4> Terrain{Image(0, 0, {}), Image(0, 0, {}), Image(0, 0, {}), Image(0, 0, {})};
  std::array<Sprite, 2> Player{};
  std::array<Sprite, 2> Enemy{};
};

// Where the program draws over the title picture (window coordinates).
constexpr int kBandTop = 323;
constexpr int kBandBottom = 357;
constexpr int kLevelX = 169;
constexpr int kLevelY = 362;

const Rgb kInk = Hex(0x1E2235);
const Rgb kPaper = Hex(0xFBF7EC);

struct KeyLook {
  Rgb Face;
  Rgb Side;
  Rgb Label;
};

const KeyLook kPlainKey{Hex(0xFFFFFF), Hex(0x9AA0B4), Hex(0x1E2235)};
const KeyLook kRestKey{Hex(0xBDEBB0), Hex(0x5E9A55), Hex(0x12351A)};
const KeyLook kStartKey{Hex(0xFFA23A), Hex(0xB05A10), Hex(0x2A1200)};
const KeyLook kCommandKey{Hex(0x2F3A5E), Hex(0x12182C), Hex(0xFFFFFF)};

// A key cap: a rounded face raised over a darker side, its label centred on the face.
void DrawKey(Image& im, Typesetter& ts, int x, int y, int w, int h, std::string_view label,
             int height, const KeyLook& look) {
  FillRoundBox(im, static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w),
               static_cast<float>(y + h), 4, look.Side);
  FillRoundBox(im, static_cast<float>(x + 1), static_cast<float>(y), static_cast<float>(x + w - 1),
               static_cast<float>(y + h - 3), 3.5f, look.Face);
  TextStyle s;
  s.Height = height;
  s.Colour = look.Label;
  if (ts.Width(label, height) > w - 4)
    throw std::runtime_error("キーの文字がキーに収まりません: " + std::string(label));
  ts.Centred(im, x + w / 2, y + (h - 3 - height) / 2, label, s);
}

// Eight arrows around a green centre: the eight steps and the rest of every key block.
void DrawCompass(Image& im, float x, float y, float size) {
  const float cx = x + size / 2;
  const float cy = y + size / 2;
  const float step = size / 3;
  FillRoundBox(im, x, y, x + size, y + size, 4, kPlainKey.Side);
  FillRoundBox(im, x + 1, y, x + size - 1, y + size - 2, 3.5f, kPlainKey.Face);
  FillRoundBox(im, cx - step / 2 + 1, cy - step / 2, cx + step / 2 - 1, cy + step / 2 - 2, 1.5f,
               kRestKey.Side);
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx == 0 && dy == 0) continue;
      const float len = std::sqrt(static_cast<float>(dx * dx + dy * dy));
      const float ux = static_cast<float>(dx) / len;
      const float uy = static_cast<float>(dy) / len;
      const float ox = cx + static_cast<float>(dx) * step * 0.92f;
      const float oy = cy - 1 + static_cast<float>(dy) * step * 0.92f;
      const float r = step * 0.42f;
      FillConvex(im,
                 {{{ox + ux * r, oy + uy * r},
                   {ox - ux * r * 0.6f - uy * r * 0.85f, oy - uy * r * 0.6f + ux * r * 0.85f},
                   {ox - ux * r * 0.6f + uy * r * 0.85f, oy - uy * r * 0.6f - ux * r * 0.85f}}},
                 kInk);
    }
}

struct KeyBlock {
  std::string_view Caption;
  std::array<std::string_view, 9> Labels;  // rows from the top, as on the keyboard
  int LabelHeight;
};

constexpr int kKeyW = 36;
constexpr int kKeyH = 23;
constexpr int kKeyGap = 3;

void DrawKeyBlock(Image& im, Typesetter& ts, int x, int y, const KeyBlock& b) {
  TextStyle cap;
  cap.Height = 14;
  cap.Colour = kInk;
  const int blockW = 3 * kKeyW + 2 * kKeyGap;
  ts.Centred(im, x + blockW / 2, y, b.Caption, cap);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const int i = r * 3 + c;
      DrawKey(im, ts, x + c * (kKeyW + kKeyGap), y + 17 + r * (kKeyH + kKeyGap), kKeyW, kKeyH,
              b.Labels[i], b.LabelHeight, i == 4 ? kRestKey : kPlainKey);
    }
}

void DrawSky(Image& im, int bottom) {
  for (int y = 0; y < bottom; ++y) {
    const float t = static_cast<float>(y) / static_cast<float>(bottom);
    const Rgb c = Mix(Hex(0x1A2350), Hex(0x6E8FC8), t * t);
    for (int x = 0; x < im.W; ++x) im.Set(x, y, c);
  }
  Xorshift rng(0x5EED0010u);
  for (int i = 0; i < 60; ++i) {
    const int x = static_cast<int>(rng.Range(0, static_cast<float>(im.W)));
    const int y = static_cast<int>(rng.Range(0, static_cast<float>(bottom) * 0.55f));
    const float a = rng.Range(0.25f, 0.8f);
    im.Blend(x, y, Hex(0xFFFFFF), a);
  }
}

// A mountain ridge of tents (x of the peak, y of the peak, slope), filled down to `bottom`, each
// peak capped with snow down to `snowDepth` below it.
void DrawRidge(Image& im, int bottom, const std::vector<std::array<float, 3>>& peaks, Rgb fill,
               Rgb snow, float snowDepth) {
  for (int x = 0; x < im.W; ++x) {
    const float fx = static_cast<float>(x) + 0.5f;
    float top = 1e9f;
    float peakX = 0;
    float peakY = 0;
    for (const auto& p : peaks) {
      const float t = p[1] + std::fabs(fx - p[0]) * p[2];
      if (t < top) {
        top = t;
        peakX = p[0];
        peakY = p[1];
      }
    }
    const float jag = 2.5f * std::fabs(static_cast<float>(Wrap(x, 12)) - 6) / 6;
    for (int y = 0; y < bottom; ++y) {
      const float fy = static_cast<float>(y) + 0.5f;
      const float a = Clamp01(fy - top + 0.5f);
      if (a <= 0) continue;
      const float depth = Clamp01((fy - peakY) / static_cast<float>(bottom));
      const float side = fx < peakX ? 1.1f : 0.86f;
      const Rgb base = fy < peakY + snowDepth + jag ? snow : Times(fill, 1.1f - 0.3f * depth);
      im.Blend(x, y, Times(base, side), a);
    }
  }
}

void DrawLogo(Image& im, Typesetter& ts, int x, int y) {
  const int height = 112;
  const TextMask m = ts.Glyphs().Mask("キュー", height, 10);
  PaintMask(im, Grow(m, 7), x + 5, y + 6, Hex(0x0B0F24), 0.55f);
  PaintMask(im, Grow(m, 5), x, y, kInk);
  PaintMask(im, Grow(m, 2.5f), x, y, Hex(0xFFFFFF));
  PaintMask(im, m, x, y, [&](int, int py) {
    const float t = Clamp01(static_cast<float>(py - y - 18) / 80.0f);
    return t < 0.5f ? Mix(Hex(0xFFF27A), Hex(0xFFC02E), t * 2)
                    : Mix(Hex(0xFFC02E), Hex(0xFF7A1C), (t - 0.5f) * 2);
  });
}

void DrawTitle(Image& im, const Art& art, Typesetter& ts) {
  const int skyBottom = 150;
  DrawSky(im, skyBottom);
  DrawRidge(im, skyBottom, {{110, 72, 0.9f}, {300, 58, 0.8f}, {420, 50, 1.0f}}, Hex(0x3A4A84),
            Hex(0xB8C4E6), 12);
  DrawRidge(im, skyBottom, {{40, 112, 0.7f}, {230, 104, 0.6f}, {505, 18, 0.95f}}, Hex(0x27335F),
            Hex(0xEEF2FF), 16);

  // The goal flag on the highest peak, the climber near it and a foe springing in the way.
  StrokeLine(im, 505.5f, 1, 505.5f, 19, 1.6f, Hex(0xE6E6E6));
  FillConvex(im, {{{506.5f, 2}, {524, 6.5f}, {506.5f, 11}}}, Hex(0xE8323C));
  PutSprite(im, art.Player[0], 410, 14, 2);
  PutSprite(im, art.Enemy[1], 338, 52, 2);

  DrawLogo(im, ts, 26, 2);

  TextStyle tag;
  tag.Height = 20;
  tag.Colour = Hex(0xFFFFFF);
  tag.Outline = 2.2f;
  tag.OutlineColour = Hex(0x141a38);
  ts.Centred(im, kTitleWidth / 2, 122, "体力が尽きる前に、250 歩上の頂上へ最速で登りきれ！", tag);

  // The page of keys: three blocks that do the same, what they do, and what the ground does.
  im.Fill(0, skyBottom, kTitleWidth, kBandTop, kPaper);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < kTitleWidth; ++x)
      im.Blend(x, skyBottom + y, Hex(0x27335F), 0.45f - 0.11f * static_cast<float>(y));
  const int blocksY = 156;
  DrawKeyBlock(im, ts, 10, blocksY,
               {"カーソルキー", {"Home", "↑", "PgUp", "←", "Clear", "→", "End", "↓", "PgDn"}, 12});
  DrawKeyBlock(im, ts, 132, blocksY,
               {"テンキー", {"7", "8", "9", "4", "5", "6", "1", "2", "3"}, 14});
  DrawKeyBlock(im, ts, 254, blocksY,
               {"文字キー", {"O", "P", "@", "L", ";", ":", ".", "/", "＼"}, 14});

  TextStyle line;
  line.Height = 14;
  line.Colour = kInk;
  const int lx = 380;
  const int rowY = blocksY + 17;
  const int rowStep = kKeyH + kKeyGap;
  DrawCompass(im, static_cast<float>(lx - 2), static_cast<float>(rowY - 3), 27);
  ts.Text(im, lx + 30, rowY + 4, "まわり8つ：移動", line);
  DrawKey(im, ts, lx, rowY + rowStep + 2, 22, 19, "", 12, kRestKey);
  ts.Text(im, lx + 30, rowY + rowStep + 4, "まん中：休む（体力+2）", line);
  PutSprite(im, art.Enemy[0], lx - 5, rowY + 2 * rowStep - 8, 1);
  ts.Text(im, lx + 30, rowY + 2 * rowStep + 4, "敵の方へ移動：攻撃", line);

  const int ruleY = blocksY + 17 + 3 * rowStep + 4;
  im.Fill(12, ruleY, kTitleWidth - 12, ruleY + 1, Hex(0xD8CDB4));
  const int groundY = ruleY + 26;
  TextStyle head = line;
  head.Colour = Hex(0x5A4A30);
  ts.Text(im, 14, ruleY + 5, "打たれた側の足場で受けるダメージが決まる（敵も同じ）", head);
  const std::array<std::string_view, 4> names = {"岩壁", "岩場", "土", "草地"};
  const std::array<std::string_view, 4> notes = {"通れない", "ダメージ 4", "ダメージ 3",
                                                 "ダメージ 2"};
  for (int v = 0; v < 4; ++v) {
    const int x = 14 + v * 140;
    im.Fill(x - 1, groundY - 1, x + kTile + 1, groundY + kTile + 1, kInk);
    im.Paste(art.Terrain[v], x, groundY);
    TextStyle name = line;
    name.Height = 16;
    ts.Text(im, x + 40, groundY - 1, names[v], name);
    ts.Text(im, x + 40, groundY + 17, notes[v], line);
  }

  // Below the band: the level, its keys, and the keys of the screens.
  im.Fill(0, kBandTop, kTitleWidth, kBandBottom, Hex(0x808080));
  im.Fill(0, kBandBottom, kTitleWidth, kTitleHeight, Hex(0xFFFFFF));
  TextStyle level;
  level.Height = 20;
  level.Colour = kInk;
  ts.RightAligned(im, kLevelX - 12, kLevelY, "レベル", level);
  DrawKey(im, ts, 266, 361, 26, 22, "←", 14, kPlainKey);
  DrawKey(im, ts, 296, 361, 26, 22, "→", 14, kPlainKey);
  ts.Text(im, 328, 364, "で選ぶ", line);

  DrawKey(im, ts, 400, 359, 34, 26, "F1", 14, kStartKey);
  ts.Text(im, 440, 362, "スタート", level);
  DrawKey(im, ts, 400, 388, 34, 24, "F2", 14, kCommandKey);
  ts.Text(im, 440, 392, "ランキング", line);
  DrawKey(im, ts, 20, 388, 40, 24, "Esc", 14, kCommandKey);
  ts.Text(im, 66, 392, "終了（プレイ中はギブアップ）", line);
}

void DrawSheet(TBitmap& sheet, GlyphSource& glyphs) {
  Art art;
  art.Terrain = {WallTile(), HardTile(), EarthTile(), GrassTile()};
  for (int f = 0; f < 2; ++f) {
    art.Player[f] = PlayerFigure(f);
    art.Enemy[f] = EnemyFigure(f);
  }
  Image im(kSheetWidth, kSheetHeight, Hex(0xFFFFFF));
  for (int v = 0; v < 4; ++v) im.Paste(art.Terrain[v], v * kTile, 0);
  for (int f = 0; f < 2; ++f) {
    const int x = f * 4 * kTile;
    im.Paste(PictureTile(art.Player[f]), x + 4 * kTile, 0);
    im.Paste(PictureTile(art.Enemy[f]), x + 5 * kTile, 0);
    im.Paste(MaskTile(art.Player[f]), x + 6 * kTile, 0);
    im.Paste(MaskTile(art.Enemy[f]), x + 7 * kTile, 0);
  }
  Image title(kTitleWidth, kTitleHeight, Hex(0xFFFFFF));
  Writer writer(glyphs);
  Typesetter ts(writer);
  DrawTitle(title, art, ts);
  im.Paste(title, 0, kTitleTop);
  for (int y = 0; y < kSheetHeight; ++y)
    for (int x = 0; x < kSheetWidth; ++x) sheet.Canvas.SetPixel(x, y, ToColor(im.Get(x, y)));
}

// An empty ranking: twenty times of 0, then twenty levels of -1, little-endian.
std::string EmptyRanking() {
  std::string bytes;
  for (int i = 0; i < 40; ++i) {
    const uint32_t v = i < 20 ? 0u : 0xFFFFFFFFu;
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<char>((v >> (8 * b)) & 0xFF));
  }
  return bytes;
}

// One tile of the sheet as a bitmap of its own.
TBitmap CutTile(const TBitmap& sheet, int tile) {
  TBitmap t(kTile, kTile);
  for (int y = 0; y < kTile; ++y)
    for (int x = 0; x < kTile; ++x)
      t.Canvas.SetPixel(x, y, sheet.Canvas.Pixel(tile * kTile + x, y));
  return t;
}

// The player's figure, tile 4 through its mask in tile 6, as a PNG of 32 * scale pixels square.
std::string FigurePng(const TBitmap& sheet, int scale) {
  const std::vector<uint32_t> argb = FigureIcon(CutTile(sheet, 4), CutTile(sheet, 6), scale);
  std::vector<unsigned char> rgba;
  rgba.reserve(argb.size() * 4);
  for (uint32_t p : argb)
    for (int shift : {16, 8, 0, 24}) rgba.push_back(static_cast<unsigned char>(p >> shift & 255));
  const int side = kTile * scale;
  std::string png;
  auto append = [](void* out, void* data, int size) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(data),
                                           static_cast<size_t>(size));
  };
  if (!stbi_write_png_to_func(append, &png, side, side, 4, rgba.data(), side * 4))
    throw std::runtime_error("PNG を作れません");
  return png;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "make-sheet: %s に書き込めません\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "使い方: make-sheet 出力先フォルダ\n");
    return 2;
  }
  const std::string dir = argv[1];
  try {
    FreeTypeGlyphs glyphs;
    TBitmap sheet(kSheetWidth, kSheetHeight);
    DrawSheet(sheet, glyphs);
    if (!WriteFile(dir + "/gra.bmp", EncodeBmp24(sheet))) return 1;
    if (!WriteFile(dir + "/data.dat", EmptyRanking())) return 1;
    std::error_code error;
    std::filesystem::create_directories(dir + "/icons", error);
    for (int scale : {1, 2, 4}) {
      const std::string name = "/icons/kyu-" + std::to_string(kTile * scale) + ".png";
      if (!WriteFile(dir + name, FigurePng(sheet, scale))) return 1;
    }
    std::printf("make-sheet: %s/gra.bmp, %s/data.dat, %s/icons (%s)\n", dir.c_str(), dir.c_str(),
                dir.c_str(), glyphs.FamilyName().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-sheet: %s\n", e.what());
    return 1;
  }
  return 0;
}
