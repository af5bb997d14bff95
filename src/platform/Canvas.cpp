#include "platform/Canvas.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/Glyphs.h"

namespace {

// Pixels hold 24-bit colours; anything above is dropped where a colour comes in.
constexpr TColor kRgb = 0xFFFFFF;

// Rows narrower than this are filled by a loop of their own rather than the library's calls.
constexpr size_t kShortRow = 16;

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

int64_t Area(const TRect& r) { return (int64_t{r.Right} - r.Left) * (int64_t{r.Bottom} - r.Top); }

TRect Union(const TRect& a, const TRect& b) {
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

// The pixels a union of a and b covers beyond them both: what merging them would present
// needlessly.
int64_t Waste(const TRect& a, const TRect& b) {
  const int64_t iw =
      std::max<int64_t>(0, int64_t{std::min(a.Right, b.Right)} - std::max(a.Left, b.Left));
  const int64_t ih =
      std::max<int64_t>(0, int64_t{std::min(a.Bottom, b.Bottom)} - std::max(a.Top, b.Top));
  return Area(Union(a, b)) - Area(a) - Area(b) + iw * ih;
}

bool Contains(const TRect& a, const TRect& b) {
  return a.Left <= b.Left && a.Top <= b.Top && a.Right >= b.Right && a.Bottom >= b.Bottom;
}

// Copies n pixels and tells whether any differed; the library's compare and copy are far
// faster than a loop of stores. The rows never overlap.
inline bool CopyRow(uint32_t* d, const uint32_t* s, size_t n) {
  if (std::memcmp(d, s, n * sizeof(uint32_t)) == 0) return false;
  std::memcpy(d, s, n * sizeof(uint32_t));
  return true;
}

// A tile's row of 32 pixels. A row that differs mostly does so in its first four pixels: those
// are compared inline and the row copied with no call; only a row that starts alike goes to the
// library's compare, which is the quicker for a row that is already there.
inline bool CopyTileRow(uint32_t* __restrict d, const uint32_t* __restrict s) {
  if (std::memcmp(d, s, 4 * sizeof(uint32_t)) == 0 &&
      std::memcmp(d + 4, s + 4, 28 * sizeof(uint32_t)) == 0)
    return false;
  std::memcpy(d, s, 32 * sizeof(uint32_t));
  return true;
}

// The rows first..last (relative, first == last when none) that a copy changed.
struct RowSpan {
  int64_t First, Last;
};

// A tile of h rows of 32 pixels copied row by row where they differ.
RowSpan CopyTile(uint32_t* d, int64_t dStride, const uint32_t* s, int64_t sStride, int64_t h) {
  RowSpan span{h, h};
  for (int64_t row = 0; row < h; ++row, d += dStride, s += sStride) {
    if (!CopyTileRow(d, s)) continue;
    if (span.First == h) span.First = row;
    span.Last = row + 1;
  }
  return span;
}

#if defined(__x86_64__)
// The same with 32-byte vectors, where the processor has them: a row that is there already (all of
// them on an expose's repaint) costs four compares and no call.
__attribute__((target("avx2"))) RowSpan CopyTileAvx2(uint32_t* d, int64_t dStride,
                                                     const uint32_t* s, int64_t sStride,
                                                     int64_t h) {
  RowSpan span{h, h};
  for (int64_t row = 0; row < h; ++row, d += dStride, s += sStride) {
    auto* dv = reinterpret_cast<__m256i*>(d);
    const auto* sv = reinterpret_cast<const __m256i*>(s);
    const __m256i s0 = _mm256_loadu_si256(sv), s1 = _mm256_loadu_si256(sv + 1);
    const __m256i s2 = _mm256_loadu_si256(sv + 2), s3 = _mm256_loadu_si256(sv + 3);
    const __m256i diff =
        _mm256_or_si256(_mm256_or_si256(_mm256_xor_si256(_mm256_loadu_si256(dv), s0),
                                        _mm256_xor_si256(_mm256_loadu_si256(dv + 1), s1)),
                        _mm256_or_si256(_mm256_xor_si256(_mm256_loadu_si256(dv + 2), s2),
                                        _mm256_xor_si256(_mm256_loadu_si256(dv + 3), s3)));
    if (_mm256_testz_si256(diff, diff)) continue;
    _mm256_storeu_si256(dv, s0);
    _mm256_storeu_si256(dv + 1, s1);
    _mm256_storeu_si256(dv + 2, s2);
    _mm256_storeu_si256(dv + 3, s3);
    if (span.First == h) span.First = row;
    span.Last = row + 1;
  }
  return span;
}

// The wide rows where the processor has them, unless KYU_NO_AVX2 asks for the portable ones,
// which the tests then run on a machine that has them.
const bool kHasAvx2 = [] {
  if (const char* off = std::getenv("KYU_NO_AVX2"); off && *off) return false;
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
#endif

// Sets n pixels to v and tells whether any differed, for rows too short to pay for a call of
// the library's compare and copy (an edge or a line one pixel wide).
inline bool FillShortRow(uint32_t* d, size_t n, uint32_t v) {
  uint32_t diff = 0;
  for (size_t i = 0; i < n; ++i) {
    diff |= d[i] ^ v;
    d[i] = v;
  }
  return diff != 0;
}

// d = (d & m) | p over n pixels, telling whether any changed.
inline uint32_t MaskRow(uint32_t* __restrict d, const uint32_t* __restrict m,
                        const uint32_t* __restrict p, int64_t n) {
  uint32_t diff = 0;
  for (int64_t i = 0; i < n; ++i) {
    const uint32_t v = (d[i] & m[i]) | p[i];
    diff |= v ^ d[i];
    d[i] = v;
  }
  return diff;
}

#if defined(__x86_64__)
// MaskRow over a figure's whole row of 32 pixels with 32-byte vectors, where the processor has
// them.
__attribute__((target("avx2"))) uint32_t MaskRow32Avx2(uint32_t* __restrict d,
                                                       const uint32_t* __restrict m,
                                                       const uint32_t* __restrict p) {
  __m256i diff = _mm256_setzero_si256();
  for (int k = 0; k < 4; ++k) {
    auto* dv = reinterpret_cast<__m256i*>(d) + k;
    const __m256i was = _mm256_loadu_si256(dv);
    const __m256i v = _mm256_or_si256(
        _mm256_and_si256(was, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m) + k)),
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p) + k));
    diff = _mm256_or_si256(diff, _mm256_xor_si256(v, was));
    _mm256_storeu_si256(dv, v);
  }
  return _mm256_testz_si256(diff, diff) ? 0u : 1u;
}
#endif

// Blends g in colour c into a w x h buffer with its coverage's top-left at (left, top);
// returns the rows first..last+1 where a pixel changed (first == last when none).
std::pair<int64_t, int64_t> BlendInto(uint32_t* px, int64_t w, int64_t h, const Glyph& g,
                                      int64_t left, int64_t top, TColor c) {
  int64_t first = 0, last = 0;
  if (g.Width <= 0 || g.Height <= 0) return {first, last};
  if (g.Coverage.size() < static_cast<size_t>(g.Width) * static_cast<size_t>(g.Height))
    return {first, last};
  const int64_t cx1 = Clamp(-left, 0, g.Width), cx2 = Clamp(w - left, 0, g.Width);
  const int64_t cy1 = Clamp(-top, 0, g.Height), cy2 = Clamp(h - top, 0, g.Height);
  if (cx1 >= cx2) return {first, last};
  for (int64_t cy = cy1; cy < cy2; ++cy) {
    const uint8_t* cov = g.Coverage.data() + cy * g.Width;
    uint32_t* row = px + (top + cy) * w + left;
    uint32_t diff = 0;
    for (int64_t cx = cx1; cx < cx2; ++cx) {
      const uint32_t a = cov[cx];
      if (a == 0) continue;
      const uint32_t v = a == 255 ? c : Blend(row[cx], c, a);
      diff |= v ^ row[cx];
      row[cx] = v;
    }
    if (diff != 0) {
      if (first == last) first = top + cy;
      last = top + cy + 1;
    }
  }
  return {first, last};
}

uint64_t TextKey(std::string_view text, int height, TColor fore, TColor back) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (char ch : text) h = (h ^ static_cast<unsigned char>(ch)) * 0x100000001B3ull;
  h ^= (static_cast<uint64_t>(static_cast<uint32_t>(height)) << 32) ^ fore;
  h *= 0x9E3779B97F4A7C15ull;
  return h ^ back;
}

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
  if (blind_) return;
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint32_t& p = pixels_[static_cast<size_t>(y) * width_ + x];
  if (p == (c & kRgb)) return;
  p = c & kRgb;
  MarkDirty(x, y, int64_t{x} + 1, int64_t{y} + 1);
}

bool TCanvas::TakeDrawn() {
  const bool was = drawn_;
  drawn_ = false;
  return was;
}

std::vector<TRect> TCanvas::TakeDirty() {
  std::vector<TRect> rects(dirty_, dirty_ + dirtyCount_);
  dirtyCount_ = 0;
  return rects;
}

void TCanvas::MarkDirty(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  const TRect r{static_cast<int32_t>(x1), static_cast<int32_t>(y1), static_cast<int32_t>(x2),
                static_cast<int32_t>(y2)};
  // Within a kept rectangle, or joining one into a larger rectangle exactly: nothing new.
  for (int k = dirtyCount_ - 1; k >= 0; --k) {
    if (Contains(dirty_[k], r)) return;
    if (Waste(dirty_[k], r) == 0) {
      dirty_[k] = Union(dirty_[k], r);
      return;
    }
  }
  dirty_[dirtyCount_++] = r;
  if (dirtyCount_ <= kMaxDirty) return;
  // One too many: merge the pair whose union wastes the fewest pixels.
  int a = 0, b = 1;
  int64_t best = Waste(dirty_[0], dirty_[1]);
  for (int i = 0; i < dirtyCount_; ++i)
    for (int j = i + 1; j < dirtyCount_; ++j)
      if (const int64_t w = Waste(dirty_[i], dirty_[j]); w < best) best = w, a = i, b = j;
  dirty_[a] = Union(dirty_[a], dirty_[b]);
  dirty_[b] = dirty_[--dirtyCount_];
}

void TCanvas::FillRect(int64_t x1, int64_t y1, int64_t x2, int64_t y2, TColor c) {
  x1 = Clamp(x1, 0, width_);
  x2 = Clamp(x2, 0, width_);
  y1 = Clamp(y1, 0, height_);
  y2 = Clamp(y2, 0, height_);
  if (x1 >= x2 || y1 >= y2) return;
  const uint32_t v = c & kRgb;
  const size_t n = static_cast<size_t>(x2 - x1);
  int64_t first = y2, last = y2;
  if (n < kShortRow) {
    for (int64_t y = y1; y < y2; ++y) {
      if (!FillShortRow(pixels_.data() + y * width_ + x1, n, v)) continue;
      if (first == y2) first = y;
      last = y + 1;
    }
    if (first < last) MarkDirty(x1, first, x2, last);
    return;
  }
  // The first row by pixel stores, the others compared with it and copied from it.
  uint32_t* top = pixels_.data() + y1 * width_ + x1;
  if (std::any_of(top, top + n, [v](uint32_t p) { return p != v; })) {
    std::fill(top, top + n, v);
    first = y1;
    last = y1 + 1;
  }
  for (int64_t y = y1 + 1; y < y2; ++y) {
    if (!CopyRow(top + (y - y1) * width_, top, n)) continue;
    if (first == y2) first = y;
    last = y + 1;
  }
  if (first < last) MarkDirty(x1, first, x2, last);
}

void TCanvas::FillEdges(int64_t x1, int64_t y1, int64_t x2, int64_t y2, TColor c) {
  FillRect(x1, y1, x2, y1 + 1, c);
  FillRect(x1, y2 - 1, x2, y2, c);
  FillRect(x1, y1, x1 + 1, y2, c);
  FillRect(x2 - 1, y1, x2, y2, c);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  drawn_ = true;
  if (blind_ || x2 <= x1 || y2 <= y1) return;
  // The inside and the edges apart, so a rectangle drawn again over itself changes nothing.
  FillRect(int64_t{x1} + 1, int64_t{y1} + 1, int64_t{x2} - 1, int64_t{y2} - 1, Brush.Color);
  FillEdges(x1, y1, x2, y2, Pen.Color);
}

void TCanvas::FrameRect(const TRect& r) {
  drawn_ = true;
  if (blind_ || r.Right <= r.Left || r.Bottom <= r.Top) return;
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
  if (blind_) return;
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
  int64_t bx1 = width_, by1 = height_, bx2 = 0, by2 = 0;  // the box of the changed pixels
  for (int64_t i = first; i < last; ++i) {
    const int64_t a = a0 + sa * i;
    const int64_t b = b0 + sb * static_cast<int64_t>(q + (2 * r >= da ? 1 : 0));
    if (b >= 0 && b < bLimit) {
      const int64_t px = steep ? b : a, py = steep ? a : b;
      uint32_t& p = pixels_[static_cast<size_t>(py * width_ + px)];
      if (p != pen) {
        p = pen;
        bx1 = std::min(bx1, px);
        by1 = std::min(by1, py);
        bx2 = std::max(bx2, px + 1);
        by2 = std::max(by2, py + 1);
      }
    }
    r += db;
    if (r >= da) {
      r -= da;
      ++q;
    }
  }
  if (bx1 < bx2) MarkDirty(bx1, by1, bx2, by2);
}

void TCanvas::BlendGlyph(const Glyph& g, int64_t left, int64_t top, TColor c) {
  const auto [first, last] = BlendInto(pixels_.data(), width_, height_, g, left, top, c);
  if (first < last)
    MarkDirty(Clamp(left, 0, width_), first, Clamp(left + g.Width, 0, width_), last);
}

void TCanvas::DecodeRun(std::string_view text, int64_t& width) {
  run_.clear();
  width = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p != end) {
    const Glyph& g = glyphs_->GetGlyph(NextCodePoint(p, end), Font.Height);
    run_.push_back(&g);
    width += g.Advance;
  }
}

TCanvas::TextCell* TCanvas::FindCell(uint64_t key, std::string_view text) {
  const TColor fore = Font.Color & kRgb, back = Brush.Color & kRgb;
  for (TextCell& cell : cells_)
    if (cell.Key == key && cell.Height == Font.Height && cell.Fore == fore && cell.Back == back &&
        cell.Text == text)
      return &cell;
  return nullptr;
}

TCanvas::TextCell* TCanvas::RenderCell(uint64_t key, std::string_view text, int64_t width) {
  const int64_t h = Font.Height;
  if (width <= 0 || width * h > kMaxCellPixels) return nullptr;
  // Only a line drawn wholly inside its opaque cell gives the same pixels on any background.
  int64_t pen = 0;
  for (const Glyph* g : run_) {
    const int64_t left = pen + g->Left;
    if (g->Width > 0 && g->Height > 0 &&
        (left < 0 || left + g->Width > width || g->Top < 0 || int64_t{g->Top} + g->Height > h))
      return nullptr;
    pen += g->Advance;
  }
  TextCell* cell = nullptr;
  if (cells_.size() < kTextCells) {
    cell = &cells_.emplace_back();
  } else {
    cell = &*std::min_element(cells_.begin(), cells_.end(),
                              [](const TextCell& a, const TextCell& b) { return a.Used < b.Used; });
  }
  cell->Key = key;
  cell->Text.assign(text);
  cell->Height = Font.Height;
  cell->Fore = Font.Color & kRgb;
  cell->Back = Brush.Color & kRgb;
  cell->Width = static_cast<int>(width);
  cell->Pixels.assign(static_cast<size_t>(width * h), cell->Back);
  pen = 0;
  for (const Glyph* g : run_) {
    BlendInto(cell->Pixels.data(), width, h, *g, pen + g->Left, g->Top, cell->Fore);
    pen += g->Advance;
  }
  return cell;
}

void TCanvas::TextOut(int x, int y, std::string_view text) {
  if (glyphs_ == nullptr || Font.Height <= 0) return;
  drawn_ = true;
  if (blind_) return;
  const uint64_t key = TextKey(text, Font.Height, Font.Color & kRgb, Brush.Color & kRgb);
  TextCell* cell = FindCell(key, text);
  int64_t width = 0;
  if (cell == nullptr) {
    DecodeRun(text, width);
    cell = RenderCell(key, text, width);
  }
  if (cell != nullptr) {
    cell->Used = ++uses_;
    CopyBlock(x, y, cell->Pixels.data(), cell->Width, cell->Height, cell->Width);
    return;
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

void TCanvas::CopyBlock(int64_t x, int64_t y, const uint32_t* src, int64_t w, int64_t h,
                        int64_t stride) {
  if (x >= 0 && y >= 0 && w == 32 && x + 32 <= width_ && y + h <= height_) {
    // A tile wholly inside: rows of a fixed 128 bytes.
    uint32_t* d = pixels_.data() + y * width_ + x;
#if defined(__x86_64__)
    const RowSpan span =
        kHasAvx2 ? CopyTileAvx2(d, width_, src, stride, h) : CopyTile(d, width_, src, stride, h);
#else
    const RowSpan span = CopyTile(d, width_, src, stride, h);
#endif
    if (span.First < span.Last) MarkDirty(x, y + span.First, x + 32, y + span.Last);
    return;
  }
  const int64_t x1 = Clamp(x, 0, width_), x2 = Clamp(x + w, 0, width_);
  const int64_t y1 = Clamp(y, 0, height_), y2 = Clamp(y + h, 0, height_);
  if (x1 >= x2 || y1 >= y2) return;
  int64_t first = y2, last = y2;
  for (int64_t row = y1; row < y2; ++row) {
    uint32_t* d = pixels_.data() + row * width_ + x1;
    if (!CopyRow(d, src + (row - y) * stride + (x1 - x), static_cast<size_t>(x2 - x1))) continue;
    if (first == y2) first = row;
    last = row + 1;
  }
  if (first < last) MarkDirty(x1, first, x2, last);
}

void TCanvas::CopyArea(const TCanvas& source, const TRect& area) {
  drawn_ = true;
  if (blind_ || &source == this) return;
  const int64_t x1 = std::max<int64_t>({area.Left, 0}), y1 = std::max<int64_t>({area.Top, 0});
  const int64_t x2 = std::min<int64_t>({area.Right, width_, source.width_});
  const int64_t y2 = std::min<int64_t>({area.Bottom, height_, source.height_});
  if (x1 >= x2 || y1 >= y2) return;
  CopyBlock(x1, y1, source.pixels_.data() + y1 * source.width_ + x1, x2 - x1, y2 - y1,
            source.width_);
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
  drawn_ = true;
  if (blind_) return;
  const TCanvas& src = bitmap.Canvas;
  if (CopyMode == SRCCOPY && &src != this) {
    CopyBlock(x, y, src.pixels_.data(), src.width_, src.height_, src.width_);
    return;
  }
  // Row by row in place, as a bitmap drawn onto its own canvas needs.
  const int64_t x1 = Clamp(x, 0, width_), x2 = Clamp(int64_t{x} + src.width_, 0, width_);
  const int64_t y1 = Clamp(y, 0, height_), y2 = Clamp(int64_t{y} + src.height_, 0, height_);
  if (x1 >= x2 || y1 >= y2) return;
  const size_t n = static_cast<size_t>(x2 - x1);
  int64_t first = y2, last = y2;
  for (int64_t row = y1; row < y2; ++row) {
    uint32_t* d = pixels_.data() + row * width_ + x1;
    const uint32_t* s = src.pixels_.data() + (row - y) * src.width_ + (x1 - x);
    uint32_t diff = 0;
    switch (CopyMode) {
      case SRCCOPY:
        diff = std::memcmp(d, s, n * sizeof(uint32_t)) != 0;
        std::memmove(d, s, n * sizeof(uint32_t));
        break;
      case SRCAND:
        for (size_t i = 0; i < n; ++i) {
          const uint32_t v = d[i] & s[i];
          diff |= v ^ d[i];
          d[i] = v;
        }
        break;
      case SRCPAINT:
        for (size_t i = 0; i < n; ++i) {
          const uint32_t v = d[i] | s[i];
          diff |= v ^ d[i];
          d[i] = v;
        }
        break;
    }
    if (diff == 0) continue;
    if (first == y2) first = row;
    last = row + 1;
  }
  if (first < last) MarkDirty(x1, first, x2, last);
}

void TCanvas::DrawMasked(int x, int y, const TBitmap& mask, const TBitmap& picture) {
  if (blind_) {
    drawn_ = true;
    CopyMode = SRCCOPY;
    return;
  }
  const TCanvas& m = mask.Canvas;
  const TCanvas& p = picture.Canvas;
  if (&m == this || &p == this || m.width_ != p.width_ || m.height_ != p.height_) {
    // The two draws one after the other, as their sizes or sources require.
    CopyMode = SRCAND;
    Draw(x, y, mask);
    CopyMode = SRCPAINT;
    Draw(x, y, picture);
    CopyMode = SRCCOPY;
    return;
  }
  drawn_ = true;
  CopyMode = SRCCOPY;
  const int64_t x1 = Clamp(x, 0, width_), x2 = Clamp(int64_t{x} + m.width_, 0, width_);
  const int64_t y1 = Clamp(y, 0, height_), y2 = Clamp(int64_t{y} + m.height_, 0, height_);
  if (x1 >= x2 || y1 >= y2) return;
  const int64_t n = x2 - x1;
  int64_t first = y2, last = y2;
  for (int64_t row = y1; row < y2; ++row) {
    uint32_t* d = pixels_.data() + row * width_ + x1;
    const int64_t at = (row - y) * m.width_ + (x1 - x);
    const uint32_t* mr = m.pixels_.data() + at;
    const uint32_t* pr = p.pixels_.data() + at;
    // A whole 32-pixel row takes the fixed-length loop, which the compiler unrolls, or the
    // vectors where the processor has them.
#if defined(__x86_64__)
    const uint32_t diff = n != 32    ? MaskRow(d, mr, pr, n)
                          : kHasAvx2 ? MaskRow32Avx2(d, mr, pr)
                                     : MaskRow(d, mr, pr, 32);
#else
    const uint32_t diff = n == 32 ? MaskRow(d, mr, pr, 32) : MaskRow(d, mr, pr, n);
#endif
    if (diff == 0) continue;
    if (first == y2) first = row;
    last = row + 1;
  }
  if (first < last) MarkDirty(x1, first, x2, last);
}
