/*
 * Exercises TCanvas and TBitmap on small in-memory canvases: shapes, lines, bitmap draws, text,
 * clipping, and the record of what was drawn and changed. A test sets pen, brush, font or copy
 * mode, draws, and then compares the whole canvas with a letter picture, with exact pixel values,
 * or with a model worked out pixel by pixel. Text runs on made-up glyphs served by a fake glyph
 * source, so the expected pictures depend on no installed font. The replaced global new feeds one
 * shared counter, which the test for repeated text reads before and after its draws.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Glyphs.h"

namespace {

// Only ever grows, and counts for the whole test program, gtest included. A test must compare two
// readings rather than expect a certain value.
size_t Allocations = 0;

}  // namespace

// Counts heap allocations so a test can show that a call in the steady state makes none.
[[gnu::noinline]] void* operator new(size_t n) {
  // The default array form of new forwards here, so vectors, strings and arrays are counted alike.
  // The count goes up before the attempt, so a failed allocation counts too.
  ++Allocations;
  // malloc may return null for a size of zero, which would look like running out of memory and
  // throw. Asking for one byte gives new a real, distinct pointer in that case.
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
// Memory from the new above comes from malloc, so it must go back through free. The sized form
// below needs the same replacement, because the compiler may call either one for the same pointer.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using Rows = std::vector<std::string>;

// The canvas as one letter per pixel: . white, k black, s silver, R red, B blue, ? any other.
Rows Picture(const TCanvas& c) {
  // One string per canvas row, top row first, read through Pixel. A picture therefore compares
  // directly with a list of string literals laid out as the canvas looks. An unexpected colour
  // shows up as '?' instead of passing for a known one.
  Rows rows;
  for (int y = 0; y < c.Height(); ++y) {
    std::string row;
    for (int x = 0; x < c.Width(); ++x) {
      switch (c.Pixel(x, y)) {
        case Color::White: row += '.'; break;
        case Color::Black: row += 'k'; break;
        case Color::Silver: row += 's'; break;
        case Color::Red: row += 'R'; break;
        case Color::Blue: row += 'B'; break;
        default: row += '?'; break;
      }
    }
    rows.push_back(row);
  }
  return rows;
}

std::vector<uint32_t> AllPixels(const TCanvas& c) {
  // Relies on the pixels lying row after row with no gap between rows, so pixel (x, y) is element
  // y * Width + x. Unlike Picture this keeps the exact 32-bit values, so any wrong bit is noticed.
  return std::vector<uint32_t>(c.Pixels(), c.Pixels() + c.Width() * c.Height());
}

// A glyph drawn as rows of '#' (full coverage) and '.' (none).
Glyph Shape(int advance, int left, int top, const Rows& rows) {
  // Left and Top are offsets from the text position to the first column and row of the shape, and
  // may be negative. Advance is independent of the drawn width, so a shape can be narrower or
  // wider than its cell.
  Glyph g;
  g.Advance = advance;
  g.Left = left;
  g.Top = top;
  g.Height = static_cast<int>(rows.size());
  // The first row sets the width for all, so the rows must be equally long. Otherwise Coverage
  // would not hold Width * Height values.
  g.Width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  // Coverage is filled row by row from the top, the same order as canvas pixels.
  for (const std::string& r : rows)
    for (char ch : r) g.Coverage.push_back(ch == '#' ? 255 : 0);
  return g;
}

// Glyphs known by character, a blank one-pixel advance for the rest; it notes every request.
class FakeGlyphs : public GlyphSource {
 public:
  // Returns a reference into the map or to Blank, so the entry must stay in place while a caller
  // uses it. Tests change the map only between drawing calls.
  const Glyph& GetGlyph(char32_t ch, int cellHeight) override {
    // Growing the log allocates memory, so a test that counts allocations has to turn Log off
    // first.
    if (Log) Requests.push_back({ch, cellHeight});
    auto it = Glyphs.find(ch);
    return it == Glyphs.end() ? Blank : it->second;
  }

  std::map<char32_t, Glyph> Glyphs;
  // It has no coverage at all, so an unknown character still widens the text by one column but
  // paints nothing over the cell colour.
  Glyph Blank{1, 0, 0, 0, 0, {}};
  std::vector<std::pair<char32_t, int>> Requests;
  bool Log = true;
};

// Six equal pixels for 3 x 2 show that the constructor fills the whole canvas with the given
// colour. A bitmap gets white without asking, which later tests rely on when they set only a few
// pixels of a mask.
TEST(CanvasTest, StartsFilledAndNewBitmapsAreWhite) {
  TCanvas c(3, 2, Color::Navy, nullptr);
  EXPECT_EQ(AllPixels(c), std::vector<uint32_t>(6, Color::Navy));
  TBitmap b(4, 3);
  EXPECT_EQ(b.Width(), 4);
  EXPECT_EQ(b.Height(), 3);
  EXPECT_EQ(AllPixels(b.Canvas), std::vector<uint32_t>(12, Color::White));
  TBitmap empty;
  EXPECT_EQ(empty.Width(), 0);
  EXPECT_EQ(empty.Height(), 0);
}

// Positions just past each border and at the ends of the int range must be turned away before an
// index is computed. Column 4 of row 0 would otherwise land on the first pixel of row 1.
TEST(CanvasTest, PixelOutsideReadsZeroAndSetPixelOutsideChangesNothing) {
  const std::pair<int, int> outside[] = {
      {-1, 0},      {0, -1},     {4, 0}, {0, 3}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX},
      {INT_MAX, 0}, {0, INT_MIN}};
  TCanvas c(4, 3, Color::White, nullptr);
  for (auto [x, y] : outside) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    c.SetPixel(x, y, Color::Red);
    // Zero differs from the white background, so the read cannot have come from a pixel of the
    // canvas.
    EXPECT_EQ(c.Pixel(x, y), 0u);
  }
  EXPECT_EQ(AllPixels(c), std::vector<uint32_t>(12, Color::White));
  // The last pixel inside must still work: on a canvas 4 wide, (3, 2) is element 2 * 4 + 3 = 11.
  c.SetPixel(3, 2, Color::Red);
  EXPECT_EQ(c.Pixel(3, 2), Color::Red);
  EXPECT_EQ(c.Pixels()[11], Color::Red);
}

// The right and bottom coordinates are exclusive: {1, 1, 5, 4} covers columns 1 to 4 and rows 1 to
// 3. The outermost ring takes the pen colour and the rest the brush colour, so a 1 x 1 or 2 x 2
// rectangle is all pen.
TEST(CanvasTest, RectangleFillsWithBrushAndEdgesWithPen) {
  struct Case {
    int X1, Y1, X2, Y2;
    Rows Want;
  };
  const Case cases[] = {
      {1, 1, 5, 4, {"......", ".kkkk.", ".kssk.", ".kkkk.", "......"}},
      {1, 1, 2, 2, {"......", ".k....", "......", "......", "......"}},
      {2, 1, 4, 3, {"......", "..kk..", "..kk..", "......", "......"}},
      {0, 0, 6, 5, {"kkkkkk", "kssssk", "kssssk", "kssssk", "kkkkkk"}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(testing::Message() << t.X1 << "," << t.Y1 << "," << t.X2 << "," << t.Y2);
    TCanvas c(6, 5, Color::White, nullptr);
    c.Pen.Color = Color::Black;
    c.Brush.Color = Color::Silver;
    c.Rectangle(t.X1, t.Y1, t.X2, t.Y2);
    EXPECT_EQ(Picture(c), t.Want);
  }
}

// The pen is black throughout, so black in the picture would mean that the frame took the wrong
// colour. The inside stays as it was, which the white pixels of the first picture show.
TEST(CanvasTest, FrameRectDrawsOnlyTheEdgesInTheBrushColour) {
  TCanvas c(6, 5, Color::White, nullptr);
  c.Pen.Color = Color::Black;
  c.Brush.Color = Color::Red;
  c.FrameRect({1, 1, 5, 4});
  EXPECT_EQ(Picture(c), (Rows{"......", ".RRRR.", ".R..R.", ".RRRR.", "......"}));
  c.Brush.Color = Color::Blue;
  // One column wide, so the left and right edges are the same column. It must come out as a single
  // blue line that leaves the red frame beside it alone.
  c.FrameRect({0, 0, 1, 5});
  EXPECT_EQ(Picture(c), (Rows{"B.....", "BRRRR.", "BR..R.", "BRRRR.", "B....."}));
}

// A rectangle is empty when right is not beyond left, or bottom not beyond top; it is not turned
// round to make it positive. In the last two cases the difference of the coordinates does not fit
// an int, so a width computed as a plain int would overflow.
TEST(CanvasTest, EmptyRectanglesDrawNothing) {
  const TRect empty[] = {{1, 1, 1, 4},
                         {3, 1, 2, 4},
                         {1, 2, 5, 2},
                         {1, 3, 5, 2},
                         {INT_MAX, 0, INT_MIN, 5},
                         {0, INT_MAX, 5, INT_MIN}};
  for (const TRect& r : empty) {
    SCOPED_TRACE(testing::Message() << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom);
    TCanvas c(6, 5, Color::White, nullptr);
    c.Brush.Color = Color::Red;
    c.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
    c.FrameRect(r);
    EXPECT_EQ(AllPixels(c), std::vector<uint32_t>(30, Color::White));
  }
}

// Partly and wholly outside on each side, and at the far ends of the coordinate range, against
// a per-pixel statement of what Rectangle and FrameRect draw.
TEST(CanvasTest, RectangleAndFrameRectClipAtEveryBorder) {
  const TRect rects[] = {
      {-2, 1, 3, 4},
      {3, 1, 9, 4},
      {1, -2, 5, 2},
      {1, 3, 5, 9},
      {-1, -1, 7, 6},
      {-1, 0, 6, 5},
      {INT_MIN, 1, 3, 4},
      {4, 2, INT_MAX, INT_MAX},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
      {6, 0, 9, 5},
      {-5, 0, 0, 5},
      {0, 5, 6, 9},
      {0, -4, 6, 0},
      {INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX},
      {INT_MIN, INT_MIN, INT_MIN + 1, INT_MIN + 1},
  };
  for (const TRect& r : rects) {
    SCOPED_TRACE(testing::Message() << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom);
    TCanvas rect(6, 5, Color::White, nullptr), frame(6, 5, Color::White, nullptr);
    TCanvas wantRect(6, 5, Color::White, nullptr), wantFrame(6, 5, Color::White, nullptr);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 6; ++x) {
        // The model walks the canvas rather than the rectangle, so even a rectangle spanning the
        // int range costs 30 steps.
        if (x < r.Left || x >= r.Right || y < r.Top || y >= r.Bottom) continue;
        // An edge is an edge of the full rectangle, not of its visible part: clipping must not
        // draw a new border along the canvas side. For {-2, 1, 3, 4}, row 2 shows silver in
        // columns 0 and 1 and black in column 2, the true right edge. The 64-bit arithmetic keeps
        // the subtraction of 1 from overflowing at any coordinate.
        const bool edge = int64_t{x} == r.Left || int64_t{x} == int64_t{r.Right} - 1 ||
                          int64_t{y} == r.Top || int64_t{y} == int64_t{r.Bottom} - 1;
        wantRect.SetPixel(x, y, edge ? Color::Black : Color::Silver);
        // The frame uses the brush colour, hence silver here where the rectangle has black. For
        // the rectangle spanning the whole int range no edge is visible, so the frame leaves the
        // canvas white while Rectangle fills it with silver.
        if (edge) wantFrame.SetPixel(x, y, Color::Silver);
      }
    }
    for (TCanvas* c : {&rect, &frame}) {
      c->Pen.Color = Color::Black;
      c->Brush.Color = Color::Silver;
    }
    rect.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
    frame.FrameRect(r);
    EXPECT_EQ(Picture(rect), Picture(wantRect));
    EXPECT_EQ(Picture(frame), Picture(wantFrame));
  }
}

// A polyline and the picture it should leave on a white canvas of 6 x 5 in black. Path needs at
// least one point, since CheckLines reads the first one without looking at the size.
struct LineCase {
  const char* Name;
  std::vector<std::pair<int, int>> Path;  // MoveTo the first point, LineTo each later one
  Rows Want;
};

void CheckLines(const std::vector<LineCase>& cases) {
  for (const LineCase& t : cases) {
    SCOPED_TRACE(t.Name);
    // A new canvas for each case keeps the lines of one path out of the picture of the next, and
    // the pen starts from the MoveTo alone.
    TCanvas c(6, 5, Color::White, nullptr);
    c.Pen.Color = Color::Black;
    c.MoveTo(t.Path[0].first, t.Path[0].second);
    for (size_t i = 1; i < t.Path.size(); ++i) c.LineTo(t.Path[i].first, t.Path[i].second);
    EXPECT_EQ(Picture(c), t.Want);
  }
}

// Each segment starts where the last one ended and leaves out its own end point.
TEST(CanvasTest, LinesLeaveOutTheEndPointAndMoveThePen) {
  // In "right then down" the corner (4, 1) is skipped by the first segment and drawn as the start
  // of the second, so it is covered once. In "shallow" the line climbs half a row per column:
  // columns 1 and 3 lie at rows 0.5 and 1.5 and go to rows 1 and 2, and the end (4, 2) is left
  // out.
  CheckLines({
      {"right then down",
       {{1, 1}, {4, 1}, {4, 4}},
       {"......", ".kkkk.", "....k.", "....k.", "......"}},
      {"left then up",
       {{4, 3}, {1, 3}, {1, 0}},
       {"......", ".k....", ".k....", ".kkkk.", "......"}},
      {"one pixel", {{2, 2}, {3, 2}}, {"......", "......", "..k...", "......", "......"}},
      {"no length", {{2, 2}, {2, 2}}, {"......", "......", "......", "......", "......"}},
      {"shallow", {{0, 0}, {4, 2}}, {"k.....", ".kk...", "...k..", "......", "......"}},
      {"steep upward", {{1, 4}, {2, 0}}, {"......", "..k...", "..k...", ".k....", ".k...."}},
      {"diagonal", {{4, 0}, {0, 4}}, {"....k.", "...k..", "..k...", ".k....", "......"}},
  });
}

// Clipping must keep the pixels that the full line would have, without shifting its slope. "Huge
// antidiagonal" has x + y = INT_MAX + INT_MIN + 4 = 3 all along, so it shows (3, 0), (2, 1), (1,
// 2) and (0, 3). The coordinate differences there exceed an int, and walking from the far start
// pixel by pixel would take billions of steps.
TEST(CanvasTest, LinesClipAtEveryBorderAndSurviveHugeCoordinates) {
  const Rows none = {"......", "......", "......", "......", "......"};
  CheckLines({
      {"from the left", {{-2, 1}, {3, 1}}, {"......", "kkk...", "......", "......", "......"}},
      {"to the right", {{3, 1}, {9, 1}}, {"......", "...kkk", "......", "......", "......"}},
      {"from above", {{2, -3}, {2, 2}}, {"..k...", "..k...", "......", "......", "......"}},
      {"to below", {{2, 3}, {2, 8}}, {"......", "......", "......", "..k...", "..k..."}},
      {"across a corner", {{-2, -2}, {3, 3}}, {"k.....", ".k....", "..k...", "......", "......"}},
      {"left of", {{-1, -5}, {-1, 10}}, none},
      {"right of", {{6, 0}, {6, 5}}, none},
      {"above", {{0, -1}, {6, -1}}, none},
      {"below", {{6, 5}, {0, 5}}, none},
      {"whole row",
       {{INT_MIN, 2}, {INT_MAX, 2}},
       {"......", "......", "kkkkkk", "......", "......"}},
      {"whole row backwards",
       {{INT_MAX, 2}, {INT_MIN, 2}},
       {"......", "......", "kkkkkk", "......", "......"}},
      {"whole column backwards",
       {{3, INT_MAX}, {3, INT_MIN}},
       {"...k..", "...k..", "...k..", "...k..", "...k.."}},
      {"huge diagonal",
       {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}},
       {"k.....", ".k....", "..k...", "...k..", "....k."}},
      {"huge antidiagonal",
       {{INT_MAX, INT_MIN + 4}, {INT_MIN + 4, INT_MAX}},
       {"...k..", "..k...", ".k....", "k.....", "......"}},
      // Half-way along, exactly at x 0, the line steps from row 0 to row 1.
      {"huge shallow",
       {{INT_MIN, 0}, {INT_MAX, 1}},
       {"......", "kkkkkk", "......", "......", "......"}},
      {"far away", {{INT_MAX, INT_MAX}, {INT_MIN, INT_MAX - 1}}, none},
  });
}

// White leaves the destination alone under SRCAND, and black does so under SRCPAINT; the masking
// tests build on these two facts. Both modes work bit by bit: 0xF0F0F0 and 0x3C3C3C share only the
// bits 0x303030.
TEST(CanvasTest, DrawCombinesByCopyMode) {
  struct Case {
    TCopyMode Mode;
    TColor Dst, Src, Want;
  };
  const Case cases[] = {
      {SRCCOPY, 0x123456, 0xABCDEF, 0xABCDEF},
      {SRCAND, 0xF0F0F0, 0x3C3C3C, 0x303030},
      {SRCAND, 0x123456, Color::White, 0x123456},
      {SRCAND, 0x123456, Color::Black, Color::Black},
      {SRCPAINT, 0x0F0F00, 0x3030FF, 0x3F3FFF},
      {SRCPAINT, 0x123456, Color::Black, 0x123456},
      {SRCPAINT, Color::Black, Color::Red, Color::Red},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(testing::Message() << t.Mode << " " << std::hex << t.Dst << " " << t.Src);
    // Three pixels wide with the bitmap in the middle, so the neighbours on both sides must still
    // hold Dst afterwards.
    TCanvas c(3, 1, t.Dst, nullptr);
    TBitmap b(1, 1);
    b.Canvas.SetPixel(0, 0, t.Src);
    c.CopyMode = t.Mode;
    c.Draw(1, 0, b);
    EXPECT_EQ(AllPixels(c), (std::vector<uint32_t>{t.Dst, t.Want, t.Dst}));
  }
}

TEST(CanvasTest, MaskThenPictureKeepsTheBackgroundAroundTheFigure) {
  TCanvas c(2, 1, 0x123456, nullptr);
  TBitmap mask(2, 1), picture(2, 1);
  // Pixel 0 of the mask stays white from construction and keeps the background; black at pixel 1
  // cuts a hole. The picture is then black where the mask is white, so OR adds nothing there and
  // red lands in the hole unmixed. Drawn in the other order, the mask would wipe out the figure.
  mask.Canvas.SetPixel(1, 0, Color::Black);
  picture.Canvas.SetPixel(0, 0, Color::Black);
  picture.Canvas.SetPixel(1, 0, Color::Red);
  c.CopyMode = SRCAND;
  c.Draw(0, 0, mask);
  c.CopyMode = SRCPAINT;
  c.Draw(0, 0, picture);
  EXPECT_EQ(AllPixels(c), (std::vector<uint32_t>{0x123456, Color::Red}));
}

// A 2 x 2 bitmap at positions across every border, in every mode, against a per-pixel model.
TEST(CanvasTest, DrawClipsAtEveryBorder) {
  const std::pair<int, int> places[] = {{0, 0},
                                        {2, 1},
                                        {-1, -1},
                                        {3, 2},
                                        {-1, 1},
                                        {3, -1},
                                        {1, -1},
                                        {1, 2},
                                        {-2, 0},
                                        {4, 0},
                                        {0, 3},
                                        {0, -2},
                                        {-5, -5},
                                        {INT_MAX, 0},
                                        {0, INT_MAX},
                                        {INT_MIN, INT_MIN},
                                        {INT_MAX, INT_MAX},
                                        {INT_MIN + 1, 1},
                                        {INT_MAX - 1, INT_MAX - 1}};
  TBitmap b(2, 2);
  // Four different values, so a clipped draw that reads the wrong source pixel cannot match by
  // chance. At (-1, -1) only the last one is visible, at canvas (0, 0): copying gives 0x3C3C3C,
  // AND with 0x5A5A5A gives 0x181818, and OR gives 0x7E7E7E.
  const TColor src[] = {0x0F00F0, 0x00FF00, 0xF0000F, 0x3C3C3C};
  for (int i = 0; i < 4; ++i) b.Canvas.SetPixel(i % 2, i / 2, src[i]);
  for (TCopyMode mode : {SRCCOPY, SRCAND, SRCPAINT}) {
    for (auto [x, y] : places) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " at " << x << "," << y);
      TCanvas c(4, 3, 0x5A5A5A, nullptr);
      std::vector<uint32_t> want(12, 0x5A5A5A);
      for (int py = 0; py < 3; ++py) {
        for (int px = 0; px < 4; ++px) {
          // The place in the bitmap is the canvas position minus the draw position. In 64 bits
          // this stays right at INT_MIN, where the same subtraction in int would overflow.
          const int64_t bx = int64_t{px} - x, by = int64_t{py} - y;
          if (bx < 0 || bx > 1 || by < 0 || by > 1) continue;
          const TColor s = src[by * 2 + bx];
          uint32_t& w = want[py * 4 + px];
          w = mode == SRCCOPY ? s : mode == SRCAND ? (w & s) : (w | s);
        }
      }
      c.CopyMode = mode;
      c.Draw(x, y, b);
      EXPECT_EQ(AllPixels(c), want);
    }
  }
}

TEST(CanvasTest, DrawOfABitmapLargerThanTheCanvasAndOfAnEmptyOne) {
  TCanvas c(3, 2, Color::White, nullptr);
  TBitmap big(5, 4);
  big.Canvas.Brush.Color = Color::Red;
  big.Canvas.Pen.Color = Color::Black;
  // A black border around a red inside of 3 x 2. Drawn at (-1, -1), the border falls just outside
  // on all four sides, so any black in the picture means the source offset is off by one.
  big.Canvas.Rectangle(0, 0, 5, 4);
  c.Draw(-1, -1, big);
  EXPECT_EQ(Picture(c), (Rows{"RRR", "RRR"}));
  // A bitmap of no size draws nothing and leaves the earlier picture as it was.
  c.Draw(0, 0, TBitmap());
  EXPECT_EQ(Picture(c), (Rows{"RRR", "RRR"}));
}

// Shared glyphs for the text tests, made for a font height of 4. 'a' is a 2 x 2 block in a cell 3
// wide, 'b' a full-height bar in the second column of its cell, and 'c' a line along the bottom
// row. The digits of the expected pictures follow from these advances and offsets.
class TextTest : public testing::Test {
 protected:
  TextTest() {
    glyphs.Glyphs['a'] = Shape(3, 0, 1, {"##", "##"});
    glyphs.Glyphs['b'] = Shape(2, 1, 0, {"#", "#", "#", "#"});
    glyphs.Glyphs['c'] = Shape(3, 0, 3, {"###"});
    // Reaches one pixel beyond its one-pixel cell on every side.
    glyphs.Glyphs['|'] = Shape(1, -1, -1, {".#.", "#.#", "#.#", "#.#", "#.#", ".#."});
  }

  // The canvas keeps using the fixture's glyph source, so it must not outlive the test. Text comes
  // out red on silver, which tells glyph, cell and untouched background apart in a picture.
  TCanvas Canvas(int w, int h) {
    TCanvas c(w, h, Color::White, &glyphs);
    c.Font.Height = 4;
    c.Font.Color = Color::Red;
    c.Brush.Color = Color::Silver;
    return c;
  }

  FakeGlyphs glyphs;
};

// Text at (1, 1) fills columns 1 to 5, since the advances are 3 + 2, and rows 1 to 4 for the
// height. The bar of 'b' is at column 1 + 3 + 1 = 5: start, advance of 'a', own offset.
TEST_F(TextTest, CellIsTheAdvancesByTheFontHeightWithGlyphsAtTheirOffsets) {
  TCanvas c = Canvas(10, 6);
  EXPECT_EQ(c.TextWidth("ab"), 5);
  c.TextOut(1, 1, "ab");
  EXPECT_EQ(Picture(c), (Rows{"..........", ".ssssR....", ".RRssR....", ".RRssR....", ".ssssR....",
                              ".........."}));
  for (auto [ch, height] : glyphs.Requests) EXPECT_EQ(height, 4);
}

// The cell is column 2, rows 1 to 4, and only that is filled with silver. The glyph starts one
// column and one row earlier and covers columns 1 to 3 and rows 0 to 5, with its uncovered corners
// left white.
TEST_F(TextTest, CoverageOutsideTheCellIsDrawnToo) {
  TCanvas c = Canvas(5, 6);
  c.TextOut(2, 1, "|");
  EXPECT_EQ(Picture(c), (Rows{"..R..", ".RsR.", ".RsR.", ".RsR.", ".RsR.", "..R.."}));
}

// Text drawn over its own beginning must not disturb what follows. "ab" is 5 wide, so columns 0 to
// 4 turn blue while the red line of 'c' in columns 5 to 7 stays.
TEST_F(TextTest, APrefixCoversExactlyTheLeadingGlyphs) {
  TCanvas c = Canvas(10, 5);
  c.TextOut(0, 0, "abc");
  c.Font.Color = Color::Blue;
  c.TextOut(0, 0, "ab");
  EXPECT_EQ(Picture(c),
            (Rows{"ssssBsss..", "BBssBsss..", "BBssBsss..", "ssssBRRR..", ".........."}));
}

// With a width of 6 and '|' reaching one pixel further, the text is cut inside a glyph as well as
// between glyphs. At (0, -4) and (0, 4) the cells are off the canvas, and the pixel by which '|'
// reaches back to row 0 or row 3 is at column 5, just past a canvas 5 wide, so nothing shows.
TEST_F(TextTest, TextClipsAtTheBordersAndFarAway) {
  struct Case {
    int X, Y;
    Rows Want;
  };
  const Rows none = {".....", ".....", ".....", "....."};
  const Case cases[] = {
      {-2, -1, {"ssRsR", "ssRsR", "ssRsR", "...R."}},
      {3, 2, {".....", ".....", "...ss", "...RR"}},
      {5, 0, none},
      {0, 4, none},
      {-8, 0, none},
      {0, -4, none},
      {INT_MAX, INT_MAX, none},
      {INT_MIN, INT_MIN, none},
      {INT_MAX - 1, 0, none},
      {0, INT_MIN + 1, none},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(testing::Message() << t.X << "," << t.Y);
    TCanvas c = Canvas(5, 4);
    c.TextOut(t.X, t.Y, "ab|");
    EXPECT_EQ(Picture(c), t.Want);
  }
}

// Each channel moves from the cell colour toward the font colour by coverage/255, rounded.
TEST_F(TextTest, CoverageBlendsTheFontColourOverTheCell) {
  struct Case {
    TColor Cell, Font;
    uint8_t Coverage;
    TColor Want;
  };
  // With coverage 100 over black, 0xFF gives 100 (0x64), 0x80 gives 50.2 and so 0x32, and 0x40
  // gives 25.1 and so 0x19. Coverage 3 of 0x80 is 1.5 and must become 2, which plain truncation
  // would miss. Equal colours must stay equal at any coverage.
  const Case cases[] = {
      {0x000000, 0xFFFFFF, 0, 0x000000},   {0x000000, 0xFFFFFF, 255, 0xFFFFFF},
      {0x123456, 0xABCDEF, 255, 0xABCDEF}, {0x123456, 0xABCDEF, 0, 0x123456},
      {0x000000, 0xFF8040, 100, 0x643219}, {0xC0C0C0, 0x000000, 100, 0x757575},
      {0x000000, 0x000080, 3, 0x000002},   {0x808080, 0x808080, 77, 0x808080},
      {0xFF0000, 0x00FF00, 128, 0x7F8000},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(testing::Message()
                 << std::hex << t.Cell << " " << t.Font << " " << int{t.Coverage});
    glyphs.Glyphs['x'] = Glyph{1, 0, 0, 1, 1, {t.Coverage}};
    TCanvas c = Canvas(1, 1);
    c.Brush.Color = t.Cell;
    c.Font.Color = t.Font;
    c.TextOut(0, 0, "x");
    EXPECT_EQ(c.Pixel(0, 0), t.Want);
  }
}

TEST_F(TextTest, DecodesUtf8AndReplacesEachIllFormedPartOnce) {
  // U+FFFD, the Unicode replacement character. One stands for the longest start of a valid
  // sequence that breaks off, so the cut-off E3 81 gives one. A byte that cannot continue its lead
  // byte is judged anew.
  const char32_t bad = 0xFFFD;
  struct Case {
    std::string Text;
    std::u32string Want;
  };
  // E0 80, ED A0 and F4 90 are bad pairs already, being overlong, a surrogate and above U+10FFFF,
  // so each of their bytes is replaced separately. The literal after E3 81 is split because 'a'
  // would otherwise be read as another hex digit, and the text with a zero byte needs its length
  // given to survive.
  const Case cases[] = {
      {"a", U"a"},
      {"\xC3\xA9", U"\u00E9"},
      {"何か！", U"何か！"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
      {std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
      {"\xFF", {bad}},
      {"\x80", {bad}},
      {"\xF5\x80", {bad, bad}},
      {"\xE3\x81", {bad}},
      {"\xE3\x81"
       "a",
       {bad, U'a'}},
      {"\xF0\x9F\x98", {bad}},
      {"\xC0\x80", {bad, bad}},
      {"\xE0\x80\x80", {bad, bad, bad}},
      {"\xED\xA0\x80", {bad, bad, bad}},
      {"\xF4\x90\x80\x80", {bad, bad, bad, bad}},
      {"a\xE3"
       "\xE3\x81\x82",
       {U'a', bad, U'あ'}},
  };
  glyphs.Glyphs.clear();  // every glyph one pixel wide, so the width counts the characters
  for (const Case& t : cases) {
    SCOPED_TRACE(testing::PrintToString(t.Text));
    TCanvas c = Canvas(8, 4);
    glyphs.Requests.clear();
    c.TextOut(0, 0, t.Text);
    // The glyph requests show which characters the decoder produced, and in what order. They are
    // gathered before TextWidth is called, which may ask for glyphs too.
    std::u32string got;
    for (auto [ch, height] : glyphs.Requests) got += ch;
    EXPECT_EQ(got, t.Want);
    EXPECT_EQ(c.TextWidth(t.Text), static_cast<int>(t.Want.size()));
  }
}

// Not even the cell background is painted: the brush is red, yet the canvas stays white. The width
// is zero to match.
TEST_F(TextTest, WithoutAGlyphSourceTextDrawsNothing) {
  TCanvas c(4, 4, Color::White, nullptr);
  c.Brush.Color = Color::Red;
  c.TextOut(0, 0, "ab");
  EXPECT_EQ(c.TextWidth("ab"), 0);
  EXPECT_EQ(AllPixels(c), std::vector<uint32_t>(16, Color::White));
}

TEST_F(TextTest, RepeatedTextAllocatesNothing) {
  // The log of the fake source would allocate on its own account and spoil the count.
  glyphs.Log = false;
  TCanvas c = Canvas(20, 6);
  // The first draws may allocate for whatever the canvas keeps for later; only repeats have to be
  // free of it. The repeats use the same text, colours and height, one of them at another
  // position.
  c.TextOut(0, 0, "abc|abc|");
  c.TextOut(0, 0, "ab");
  // Everything from here to the last check is counted, including the passing width check in
  // between.
  const size_t before = Allocations;
  c.TextOut(1, 1, "abc|abc|");
  c.TextOut(0, 0, "ab");
  EXPECT_EQ(c.TextWidth("abc"), 8);
  EXPECT_EQ(Allocations, before);
}

TEST_F(TextTest, DrawingOperationsSetTheDrawnFlagAndTakeDrawnClearsIt) {
  TBitmap b(2, 2);
  const std::pair<const char*, std::function<void(TCanvas&)>> ops[] = {
      {"Rectangle", [](TCanvas& c) { c.Rectangle(0, 0, 2, 2); }},
      {"FrameRect",
       [](TCanvas& c) {
         c.FrameRect({0, 0, 2, 2});
       }},
      {"LineTo", [](TCanvas& c) { c.LineTo(3, 0); }},
      {"TextOut", [](TCanvas& c) { c.TextOut(0, 0, "a"); }},
      {"Draw", [&b](TCanvas& c) { c.Draw(0, 0, b); }},
      {"SetPixel", [](TCanvas& c) { c.SetPixel(0, 0, Color::Red); }},
  };
  for (const auto& [name, op] : ops) {
    SCOPED_TRACE(name);
    TCanvas c = Canvas(4, 4);
    // Creating the canvas and setting its colours and font must not count as drawing.
    EXPECT_FALSE(c.TakeDrawn());
    op(c);
    EXPECT_TRUE(c.TakeDrawn());
    // The first TakeDrawn has cleared the flag, so a second one in a row reports nothing new.
    EXPECT_FALSE(c.TakeDrawn());
  }
  TCanvas c = Canvas(4, 4);
  // Moving the pen, measuring text and reading a pixel change nothing on the canvas and must leave
  // the flag down.
  c.MoveTo(2, 2);
  c.TextWidth("ab");
  c.Pixel(0, 0);
  EXPECT_FALSE(c.TakeDrawn());
}

// Blind, every drawing operation leaves the pixels and the changed areas as they were, yet
// counts as drawn and keeps the settings it changes: the pen's position, DrawMasked's SRCCOPY.
TEST_F(TextTest, ABlindCanvasDrawsNothingAndKeepsItsPenAndModes) {
  TBitmap mask(2, 2), picture(2, 2);
  mask.Canvas.Rectangle(0, 0, 2, 2);  // black edges: the mask lets the picture through
  picture.Canvas.SetPixel(0, 0, Color::Red);
  const std::pair<const char*, std::function<void(TCanvas&)>> ops[] = {
      {"Rectangle", [](TCanvas& c) { c.Rectangle(0, 0, 4, 4); }},
      {"FrameRect",
       [](TCanvas& c) {
         c.FrameRect({0, 0, 4, 4});
       }},
      {"LineTo",
       [](TCanvas& c) {
         c.MoveTo(0, 0);
         c.LineTo(3, 3);
       }},
      {"TextOut", [](TCanvas& c) { c.TextOut(0, 0, "ab|"); }},
      {"Draw", [&picture](TCanvas& c) { c.Draw(1, 1, picture); }},
      {"Draw AND",
       [&picture](TCanvas& c) {
         c.CopyMode = SRCAND;
         c.Draw(1, 1, picture);
       }},
      {"DrawMasked",
       [&](TCanvas& c) {
         c.CopyMode = SRCAND;
         c.DrawMasked(1, 1, mask, picture);
         EXPECT_EQ(c.CopyMode, SRCCOPY);
       }},
      {"SetPixel", [](TCanvas& c) { c.SetPixel(2, 2, Color::Red); }},
  };
  for (const auto& [name, op] : ops) {
    SCOPED_TRACE(name);
    TCanvas c = Canvas(4, 4);
    c.Pen.Color = Color::Blue;
    // Clears any earlier marks, so that the check for an empty list after the blind run speaks of
    // that run alone.
    c.TakeDirty();
    const std::vector<uint32_t> before(c.Pixels(), c.Pixels() + 16);
    c.SetBlind(true);
    op(c);
    EXPECT_TRUE(c.TakeDrawn());
    EXPECT_TRUE(c.TakeDirty().empty());
    EXPECT_EQ(std::vector<uint32_t>(c.Pixels(), c.Pixels() + 16), before);
    c.SetBlind(false);
    // The same operation with sight must change pixels. Without this, an operation that never
    // draws anything here would pass the blind check for the wrong reason.
    op(c);
    EXPECT_NE(std::vector<uint32_t>(c.Pixels(), c.Pixels() + 16), before) << "no test at all";
  }
  // The pen moves blind: seeing again, the next line starts where the blind one ended.
  TCanvas c = Canvas(4, 4);
  c.SetBlind(true);
  c.MoveTo(0, 0);
  c.LineTo(3, 0);
  c.SetBlind(false);
  // Starts at (3, 0), where the blind line ended, and paints rows 0 to 2 of column 3. Had the pen
  // stayed at (0, 0), a diagonal would appear instead.
  c.LineTo(3, 3);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(c.Pixel(x, y), x == 3 && y < 3 ? c.Pen.Color : Color::White) << x << "," << y;
}

// DrawMasked against the two draws it stands for, for figures wholly inside, across every
// border and exactly at it, on a canvas whose pixels all differ.
TEST(CanvasTest, MaskedDrawEqualsMaskThenPicture) {
  struct Size {
    int W, H;
  };
  // Chosen for the 32 x 32 figure on a canvas of 72 x 60: 40 = 72 - 32 sits flush with the right
  // border and 28 = 60 - 32 with the bottom one. (39, 27) is one pixel inside both, (-31, 0)
  // leaves one column visible and (71, 59) one pixel.
  const std::pair<int, int> places[] = {
      {0, 0},   {8, 4},   {-1, -1}, {-31, 0},     {0, -31},           {40, 0}, {39, 27}, {41, 28},
      {-32, 0}, {72, 60}, {71, 59}, {INT_MAX, 0}, {INT_MIN, INT_MIN}, {10, 50}};
  for (const Size sz : {Size{32, 32}, Size{5, 3}}) {
    TBitmap mask(sz.W, sz.H), picture(sz.W, sz.H);
    for (int y = 0; y < sz.H; ++y)
      for (int x = 0; x < sz.W; ++x) {
        // Besides white the mask holds values up to 0x5A5A5A, not plain black alone. The combined
        // draw therefore has to AND and OR all bits and cannot pass by merely choosing between
        // background and picture.
        mask.Canvas.SetPixel(x, y, (x + y) % 3 ? Color::White : 0x0F0F0F * (x % 7));
        picture.Canvas.SetPixel(x, y, (x + y) % 3 ? Color::Black : 0x102030 * (y % 5));
      }
    for (auto [x, y] : places) {
      SCOPED_TRACE(testing::Message() << sz.W << "x" << sz.H << " at " << x << "," << y);
      TCanvas fused(72, 60, 0, nullptr), twice(72, 60, 0, nullptr);
      // The factor is odd, so the products differ for all 4320 pixels even after wrapping at 32
      // bits. A pixel combined with the wrong background is thus likely to show.
      for (int i = 0; i < 72 * 60; ++i) fused.Pixels()[i] = twice.Pixels()[i] = 0x010203u * i;
      fused.DrawMasked(x, y, mask, picture);
      twice.CopyMode = SRCAND;
      twice.Draw(x, y, mask);
      twice.CopyMode = SRCPAINT;
      twice.Draw(x, y, picture);
      EXPECT_EQ(AllPixels(fused), AllPixels(twice));
      EXPECT_EQ(fused.CopyMode, SRCCOPY);
    }
  }
  // Bitmaps of two sizes take the two draws one after the other.
  TBitmap small(1, 1), wide(2, 1);
  small.Canvas.SetPixel(0, 0, Color::Black);
  wide.Canvas.SetPixel(1, 0, Color::Red);
  TCanvas c(3, 1, 0x123456, nullptr);
  // Starting from SRCPAINT shows that the mode ends as SRCCOPY whatever it was before.
  c.CopyMode = SRCPAINT;
  c.DrawMasked(0, 0, small, wide);
  EXPECT_EQ(AllPixels(c), (std::vector<uint32_t>{Color::White, 0xFF3456, 0x123456}));
  EXPECT_EQ(c.CopyMode, SRCCOPY);
}

// Tiles of 32 x 32 copied wholly inside, at the border, partly and wholly outside.
TEST(CanvasTest, TileCopiesMatchAPixelModel) {
  TBitmap tile(32, 32);
  // Each pixel holds its own index, so a row or column copied from the wrong place gives a wrong
  // value.
  for (int i = 0; i < 32 * 32; ++i) tile.Canvas.Pixels()[i] = 0x00F000u + i;
  // On a canvas of 96 x 64, (32, 32) touches the bottom border and (64, 0) the right one, while
  // (65, 33) crosses both by one pixel. (96, 64), (-32, 0) and (5, 70) are wholly outside.
  const std::pair<int, int> places[] = {{0, 0},  {32, 32}, {64, 0},  {65, 33}, {-1, 0},
                                        {0, -1}, {80, 10}, {96, 64}, {-32, 0}, {5, 70}};
  for (auto [x, y] : places) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    TCanvas c(96, 64, 0x5A5A5A, nullptr);
    std::vector<uint32_t> want(96 * 64, 0x5A5A5A);
    for (int py = 0; py < 64; ++py)
      for (int px = 0; px < 96; ++px)
        if (px - x >= 0 && px - x < 32 && py - y >= 0 && py - y < 32)
          want[py * 96 + px] = tile.Canvas.Pixel(px - x, py - y);
    c.Draw(x, y, tile);
    EXPECT_EQ(AllPixels(c), want);
  }
}

// A bitmap drawn onto its own canvas reads its rows as the plain row-by-row draw does.
TEST(CanvasTest, DrawOntoItsOwnCanvas) {
  TBitmap b(3, 2);
  for (int i = 0; i < 6; ++i) b.Canvas.Pixels()[i] = 0x10u << i;
  // Source and target overlap by two columns. Row 0 goes from 10, 20, 40 to 10, 10, 20 in hex; a
  // simple copy from left to right would read pixels it had just written and give 10, 10, 10.
  b.Canvas.Draw(1, 0, b);
  EXPECT_EQ(AllPixels(b.Canvas), (std::vector<uint32_t>{0x10, 0x10, 0x20, 0x80, 0x80, 0x100}));
  // Row 0 serves as mask and picture for row 1, and (d & s) | s is s, so pixel (0, 1) takes the
  // 0x10 above it.
  b.Canvas.DrawMasked(0, 1, b, b);
  EXPECT_EQ(b.Canvas.Pixel(0, 1), 0x10u);
}

using Rects = std::vector<TRect>;

// The order of the rectangles counts too, so the expected lists have to name them in the order
// TakeDirty returns them.
bool SameRects(const Rects& a, const Rects& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].Left != b[i].Left || a[i].Top != b[i].Top || a[i].Right != b[i].Right ||
        a[i].Bottom != b[i].Bottom)
      return false;
  return true;
}

// Writes a list as (left,top,right,bottom) groups for failure messages.
std::string Show(const Rects& rs) {
  std::string s;
  for (const TRect& r : rs)
    s += "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," +
         std::to_string(r.Right) + "," + std::to_string(r.Bottom) + ")";
  return s;
}

// What each operation leaves dirty, drawn once on a white canvas (the rows that changed, across
// the columns drawn), and nothing when the same drawing is repeated over itself.
TEST_F(TextTest, DirtyRectanglesCoverOnlyChangedPixels) {
  // The mask is white and the figure black except at (1, 1), so drawing this pair changes a single
  // pixel. Drawn at (3, 3) that is (4, 4), and the expected mark {3, 4, 5, 5} is its row across
  // both columns of the figure.
  TBitmap tile(32, 32), figureMask(2, 2), figure(2, 2);
  tile.Canvas.Brush.Color = Color::Blue;
  tile.Canvas.Rectangle(0, 0, 32, 32);
  figureMask.Canvas.SetPixel(1, 1, Color::Black);
  figure.Canvas.Brush.Color = Color::Black;
  figure.Canvas.Rectangle(0, 0, 2, 2);
  figure.Canvas.SetPixel(1, 1, Color::Red);
  struct Case {
    const char* What;
    std::function<void(TCanvas&)> Op;
    Rects Want;
  };
  // Marks are clipped to the 12 x 12 canvas: the tile at (-30, 4) leaves columns 0 and 1 and rows
  // 4 to 11, hence {0, 4, 2, 12}. White painted on white is no change and leaves no mark. The
  // line's mark is the box around its pixels, with the end column 5 left out.
  const Case cases[] = {
      {"Rectangle clipped", [](TCanvas& c) { c.Rectangle(-3, 2, 5, 4); }, {{0, 2, 5, 4}}},
      {"Rectangle in white on white",
       [](TCanvas& c) {
         c.Brush.Color = c.Pen.Color = Color::White;
         c.Rectangle(0, 0, 9, 9);
       },
       {}},
      {"FrameRect: its four edges",
       [](TCanvas& c) {
         c.FrameRect({1, 1, 4, 4});
       },
       {{1, 1, 4, 2}, {1, 3, 4, 4}, {1, 2, 2, 3}, {3, 2, 4, 3}}},
      {"LineTo",
       [](TCanvas& c) {
         c.MoveTo(1, 1);
         c.LineTo(5, 3);
       },
       {{1, 1, 5, 4}}},
      {"SetPixel", [](TCanvas& c) { c.SetPixel(7, 2, Color::Red); }, {{7, 2, 8, 3}}},
      {"SetPixel outside", [](TCanvas& c) { c.SetPixel(70, 2, Color::Red); }, {}},
      {"TextOut cached", [](TCanvas& c) { c.TextOut(1, 1, "ab"); }, {{1, 1, 6, 5}}},
      {"TextOut reaching out", [](TCanvas& c) { c.TextOut(2, 1, "|"); }, {{1, 0, 4, 6}}},
      {"tile partly outside", [&](TCanvas& c) { c.Draw(-30, 4, tile); }, {{0, 4, 2, 12}}},
      {"figure: the changed row across the drawing's columns",
       [&](TCanvas& c) { c.DrawMasked(3, 3, figureMask, figure); },
       {{3, 4, 5, 5}}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.What);
    TCanvas c = Canvas(12, 12);
    EXPECT_TRUE(c.TakeDirty().empty());
    t.Op(c);
    const Rects got = c.TakeDirty();
    EXPECT_TRUE(SameRects(got, t.Want)) << Show(got);
    // The operations must be repeatable for this, which is why the line case begins with its own
    // MoveTo instead of going on from where the pen stopped.
    t.Op(c);
    EXPECT_TRUE(c.TakeDirty().empty()) << "the same drawing again changed nothing";
    // True even for SetPixel outside the canvas: the drawn flag tells that an operation was
    // called, the dirty list that pixels changed.
    EXPECT_TRUE(c.TakeDrawn()) << "a drawing operation still counts as drawn";
  }
}

// A tile drawn again over itself with one pixel gone astray, anywhere in a row: that row alone is
// copied back and left dirty.
TEST(CanvasTest, ATileOverItselfMendsOneStrayPixelAndMarksItsRow) {
  TBitmap tile(32, 32);
  for (int i = 0; i < 32 * 32; ++i) tile.Canvas.Pixels()[i] = 0x00F000u + i;
  const std::pair<int, int> strays[] = {{0, 0}, {3, 9}, {12, 17}, {17, 30}, {31, 31}, {24, 1}};
  for (auto [px, py] : strays) {
    SCOPED_TRACE(testing::Message() << px << "," << py);
    TCanvas c(64, 64, 0x5A5A5A, nullptr);
    c.Draw(16, 8, tile);
    const std::vector<uint32_t> want = AllPixels(c);
    // Drops the marks of the first draw, and the call after SetPixel drops those of the stray
    // pixel. What is left at the end comes from the mending draw alone.
    c.TakeDirty();
    c.SetPixel(16 + px, 8 + py, Color::Red);
    c.TakeDirty();
    c.Draw(16, 8, tile);
    EXPECT_EQ(AllPixels(c), want);
    const Rects got = c.TakeDirty();
    // The tile lies in columns 16 to 47, and its whole row is marked, not just the pixel. A stray
    // at (31, 31) is canvas pixel (47, 39) and gives {16, 39, 48, 40}.
    EXPECT_TRUE(SameRects(got, {{16, 8 + py, 48, 9 + py}})) << Show(got);
  }
}

// Many scattered changes fold into at most kMaxDirty rectangles that still cover them all;
// neighbours that make one rectangle exactly become one.
TEST(CanvasTest, DirtyRectanglesMergeToAFewThatCoverEverything) {
  TCanvas c(100, 100, Color::White, nullptr);
  // Four single pixels, one below the other, join exactly into one rectangle with nothing extra in
  // it.
  for (int y = 0; y < 4; ++y) c.SetPixel(10, 20 + y, Color::Red);
  const Rects column = c.TakeDirty();
  EXPECT_TRUE(SameRects(column, {{10, 20, 11, 24}})) << Show(column);

  std::vector<std::pair<int, int>> points;
  // 37 and 100 share no factor, so the 40 points all lie in different columns, spread over the
  // canvas: (0, 0), (37, 61), (74, 22) and so on.
  for (int k = 0; k < 40; ++k) points.push_back({(k * 37) % 100, (k * 61) % 100});
  for (auto [x, y] : points) c.SetPixel(x, y, Color::Black);
  const Rects rs = c.TakeDirty();
  EXPECT_LE(rs.size(), static_cast<size_t>(TCanvas::kMaxDirty));
  // One box around everything would also cover all the points, so at least two are asked for to
  // show that merging stops short of that.
  EXPECT_GE(rs.size(), 2u);
  for (auto [x, y] : points) {
    bool covered = false;
    for (const TRect& r : rs) covered |= x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
    EXPECT_TRUE(covered) << x << "," << y;
  }
  EXPECT_TRUE(c.TakeDirty().empty());
}

// The cached line gives the pixels of a fresh draw whatever lies below or beside it, for each
// font colour, brush colour and height, and after the cache has cycled through many lines.
TEST_F(TextTest, CachedLinesDrawTheSamePixelsAsFreshOnes) {
  // Coverages of 100 and 30 give blended pixels, so a kept line with the wrong font or cell colour
  // shows up in the mixed values as well.
  glyphs.Glyphs['x'] = Glyph{2, 0, 1, 2, 2, {255, 100, 30, 0}};
  glyphs.Log = false;
  auto draw = [&](TCanvas& c, int x, int y, const std::string& text, TColor fore, TColor back) {
    c.Font.Color = fore;
    c.Brush.Color = back;
    c.TextOut(x, y, text);
  };
  TCanvas cached = Canvas(40, 12);
  // The remainders vary text, colours, height and position out of step with each other. Draw 142
  // has the same text, colours and height as draw 2 at another column, with many different lines
  // in between. Positions run from -4 to 40 and from -3 to 10, so lines are cut at the borders
  // too.
  for (int n = 0; n < 200; ++n) {
    const std::string text = std::string("axbx").substr(0, 1 + n % 4) + std::to_string(n % 70);
    const TColor fore = n % 3 ? Color::Red : 0x334455, back = n % 5 ? Color::Silver : 0x0A0B0C;
    const int x = (n * 7) % 45 - 4, y = (n * 5) % 14 - 3;
    cached.Font.Height = 4 + n % 2;
    TCanvas fresh = Canvas(40, 12);  // its own first draw of every line
    // Both canvases start from the same pixels, so any difference after the draw comes from the
    // text drawing itself and not from the background.
    std::copy(cached.Pixels(), cached.Pixels() + 40 * 12, fresh.Pixels());
    fresh.Font.Height = cached.Font.Height;
    draw(cached, x, y, text, fore, back);
    draw(fresh, x, y, text, fore, back);
    ASSERT_EQ(AllPixels(cached), AllPixels(fresh)) << n << " " << text;
  }
}

}  // namespace
