#include "platform/Canvas.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/Glyphs.h"

namespace {

// Pixels hold 24-bit colours; anything above is dropped where a colour comes in.
constexpr TColor kRgb = 0xFFFFFF;

// The next code point of UTF-8 text; each maximal ill-formed subsequence becomes U+FFFD.
char32_t NextCodePoint(const unsigned char*& p, const unsigned char* end) {
  const unsigned b = *p++;
  if (b < 0x80) return b;
  int more = 0;
  unsigned lo = 0x80, hi = 0xBF;
  char32_t c = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    more = 1;
    c = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    more = 2;
    c = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;  // no overlong forms
    if (b == 0xED) hi = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    more = 3;
    c = b & 0x07;
    if (b == 0xF0) lo = 0x90;  // no overlong forms
    if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0xFFFD;
  }
  for (; more > 0; --more) {
    if (p == end || *p < lo || *p > hi) return 0xFFFD;
    c = (c << 6) | (*p++ & 0x3Fu);
    lo = 0x80;
    hi = 0xBF;
  }
  return c;
}

// fg over bg at coverage a (1..254), each channel bg + (fg-bg)*a/255 rounded to nearest; red
// and blue share one multiply, each 16-bit lane divided by 255 exactly with shifts.
inline uint32_t Blend(uint32_t bg, uint32_t fg, uint32_t a) {
  const uint32_t ia = 255 - a;
  uint32_t rb = (bg & 0xFF00FF) * ia + (fg & 0xFF00FF) * a + 0x800080;
  uint32_t g = (bg & 0x00FF00) * ia + (fg & 0x00FF00) * a + 0x008000;
  rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
  g = ((g + ((g >> 8) & 0x00FF00)) >> 8) & 0x00FF00;
  return rb | g;
}

int64_t Clamp(int64_t v, int64_t lo, int64_t hi) { return std::min(std::max(v, lo), hi); }

}  // namespace

TCanvas::TCanvas(int width, int height, TColor fill, GlyphSource* glyphs)
    : width_(width < 0 ? 0 : width),
      height_(height < 0 ? 0 : height),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill & kRgb),
      glyphs_(glyphs) {}

TColor TCanvas::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void TCanvas::SetPixel(int x, int y, TColor c) {
  drawn_ = true;
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = c & kRgb;
}

bool TCanvas::TakeDrawn() {
  const bool was = drawn_;
  drawn_ = false;
  return was;
}

void TCanvas::FillRect(int64_t x1, int64_t y1, int64_t x2, int64_t y2, TColor c) {
  x1 = Clamp(x1, 0, width_);
  x2 = Clamp(x2, 0, width_);
  y1 = Clamp(y1, 0, height_);
  y2 = Clamp(y2, 0, height_);
  if (x1 >= x2 || y1 >= y2) return;
  // One row by pixel stores, the others copied from it: memcpy is far faster than the stores.
  uint32_t* first = pixels_.data() + y1 * width_ + x1;
  const size_t n = static_cast<size_t>(x2 - x1);
  std::fill(first, first + n, c & kRgb);
  for (int64_t y = y1 + 1; y < y2; ++y) {
    std::memcpy(first + (y - y1) * width_, first, n * sizeof(uint32_t));
  }
}

void TCanvas::FillEdges(int64_t x1, int64_t y1, int64_t x2, int64_t y2, TColor c) {
  FillRect(x1, y1, x2, y1 + 1, c);
  FillRect(x1, y2 - 1, x2, y2, c);
  FillRect(x1, y1, x1 + 1, y2, c);
  FillRect(x2 - 1, y1, x2, y2, c);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  drawn_ = true;
  if (x2 <= x1 || y2 <= y1) return;
  FillRect(x1, y1, x2, y2, Brush.Color);
  FillEdges(x1, y1, x2, y2, Pen.Color);
}

void TCanvas::FrameRect(const TRect& r) {
  drawn_ = true;
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  FillEdges(r.Left, r.Top, r.Right, r.Bottom, Brush.Color);
}

void TCanvas::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

void TCanvas::LineTo(int x, int y) {
  drawn_ = true;
  const int64_t x0 = penX_, y0 = penY_, x1 = x, y1 = y;
  penX_ = x;
  penY_ = y;
  const TColor c = Pen.Color;
  if (y0 == y1) {
    if (x0 < x1) FillRect(x0, y0, x1, y0 + 1, c);
    if (x0 > x1) FillRect(x1 + 1, y0, x0 + 1, y0 + 1, c);
    return;
  }
  if (x0 == x1) {
    if (y0 < y1) FillRect(x0, y0, x0 + 1, y1, c);
    if (y0 > y1) FillRect(x0, y1 + 1, x0 + 1, y0 + 1, c);
    return;
  }
  // Step along the longer axis a; the shorter axis b moves by round(i * db / da), kept as a
  // quotient q and remainder r so nothing overflows even for end points 2^32 apart.
  const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
  const int64_t a0 = steep ? y0 : x0, b0 = steep ? x0 : y0;
  const int64_t a1 = steep ? y1 : x1, b1 = steep ? x1 : y1;
  const int64_t aLimit = steep ? height_ : width_, bLimit = steep ? width_ : height_;
  const int64_t sa = a1 > a0 ? 1 : -1, sb = b1 > b0 ? 1 : -1;
  const uint64_t da = static_cast<uint64_t>(std::abs(a1 - a0));
  const uint64_t db = static_cast<uint64_t>(std::abs(b1 - b0));
  // Only the steps whose a lies on the canvas: a0 + sa*i in 0..aLimit-1, i in 0..da-1.
  const int64_t first = sa > 0 ? std::max<int64_t>(0, -a0) : std::max<int64_t>(0, a0 - aLimit + 1);
  const int64_t last = std::min<int64_t>(static_cast<int64_t>(da), sa > 0 ? aLimit - a0 : a0 + 1);
  if (first >= last) return;
  uint64_t q = static_cast<uint64_t>(first) * db / da;
  uint64_t r = static_cast<uint64_t>(first) * db % da;
  const uint32_t pen = c & kRgb;
  for (int64_t i = first; i < last; ++i) {
    const int64_t a = a0 + sa * i;
    const int64_t b = b0 + sb * static_cast<int64_t>(q + (2 * r >= da ? 1 : 0));
    if (b >= 0 && b < bLimit) {
      const int64_t px = steep ? b : a, py = steep ? a : b;
      pixels_[static_cast<size_t>(py * width_ + px)] = pen;
    }
    r += db;
    if (r >= da) {
      r -= da;
      ++q;
    }
  }
}

void TCanvas::BlendGlyph(const Glyph& g, int64_t left, int64_t top, TColor c) {
  if (g.Width <= 0 || g.Height <= 0) return;
  if (g.Coverage.size() < static_cast<size_t>(g.Width) * static_cast<size_t>(g.Height)) return;
  const int64_t cx1 = Clamp(-left, 0, g.Width), cx2 = Clamp(width_ - left, 0, g.Width);
  const int64_t cy1 = Clamp(-top, 0, g.Height), cy2 = Clamp(height_ - top, 0, g.Height);
  if (cx1 >= cx2) return;
  for (int64_t cy = cy1; cy < cy2; ++cy) {
    const uint8_t* cov = g.Coverage.data() + cy * g.Width;
    uint32_t* row = pixels_.data() + (top + cy) * width_ + left;
    for (int64_t cx = cx1; cx < cx2; ++cx) {
      const uint32_t a = cov[cx];
      if (a == 255) {
        row[cx] = c;
      } else if (a != 0) {
        row[cx] = Blend(row[cx], c, a);
      }
    }
  }
}

void TCanvas::TextOut(int x, int y, std::string_view text) {
  if (glyphs_ == nullptr || Font.Height <= 0) return;
  drawn_ = true;
  run_.clear();
  int64_t width = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p != end) {
    const Glyph& g = glyphs_->GetGlyph(NextCodePoint(p, end), Font.Height);
    run_.push_back(&g);
    width += g.Advance;
  }
  FillRect(x, y, x + width, static_cast<int64_t>(y) + Font.Height, Brush.Color);
  const TColor fg = Font.Color & kRgb;
  int64_t pen = x;
  for (const Glyph* g : run_) {
    BlendGlyph(*g, pen + g->Left, static_cast<int64_t>(y) + g->Top, fg);
    pen += g->Advance;
  }
}

int TCanvas::TextWidth(std::string_view text) {
  if (glyphs_ == nullptr || Font.Height <= 0) return 0;
  int64_t width = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p != end) width += glyphs_->GetGlyph(NextCodePoint(p, end), Font.Height).Advance;
  return static_cast<int>(Clamp(width, INT_MIN, INT_MAX));
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
  drawn_ = true;
  const TCanvas& src = bitmap.Canvas;
  const int64_t x1 = Clamp(x, 0, width_), x2 = Clamp(int64_t{x} + src.width_, 0, width_);
  const int64_t y1 = Clamp(y, 0, height_), y2 = Clamp(int64_t{y} + src.height_, 0, height_);
  if (x1 >= x2 || y1 >= y2) return;
  const size_t n = static_cast<size_t>(x2 - x1);
  for (int64_t row = y1; row < y2; ++row) {
    uint32_t* d = pixels_.data() + row * width_ + x1;
    const uint32_t* s = src.pixels_.data() + (row - y) * src.width_ + (x1 - x);
    switch (CopyMode) {
      case SRCCOPY: std::memmove(d, s, n * sizeof(uint32_t)); break;
      case SRCAND:
        for (size_t i = 0; i < n; ++i) d[i] &= s[i];
        break;
      case SRCPAINT:
        for (size_t i = 0; i < n; ++i) d[i] |= s[i];
        break;
    }
  }
}
