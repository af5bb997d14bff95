/*
 * Lays out and paints an error box on a canvas and tells whether a point is on its button. LayOut
 * wraps the message, cuts it to the line limit and derives every rectangle from the text that
 * remains. Draw and InsideOk work from that Layout alone, so what is painted and what is clicked
 * agree. Text is measured and drawn at the same font height, which the wrapping relies on.
 */
#include "backends/sdl/ErrorBox.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace ErrorBox {

namespace {

constexpr int kMargin = 20;
constexpr int kSignSize = 32;
constexpr int kTextLeft = kMargin + kSignSize + 16;
constexpr int kLineStep = kTextHeight + 6;
constexpr int kMinWidth = 300;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;
constexpr int kBandHeight = 48;
constexpr const char* kOkText = "OK";
constexpr const char* kEllipsis = "…";

// The bytes of the UTF-8 character that starts at `i`.
size_t CharLength(std::string_view s, size_t i) {
  // UTF-8 continuation bytes have the form 10xxxxxx, so the count runs until a byte that starts
  // another character or the end of the text.
  size_t n = 1;
  while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

// Punctuation that may not begin a line, so it stays on the line before even past the width.
bool ClosesLine(std::string_view c) {
  for (std::string_view p :
       {"、", "。", "，", "．", "）", "」", "』", "！", "？", ")", ".", ",", ":"})
    if (c == p) return true;
  return false;
}

// Greedy wrapping: at the last blank of a line where there is one (Latin words), else between
// any two characters (Japanese runs).
void Wrap(std::string_view paragraph, TCanvas& measure, std::vector<std::string>& lines) {
  std::string line;
  for (size_t i = 0; i < paragraph.size();) {
    const std::string_view c = paragraph.substr(i, CharLength(paragraph, i));
    i += c.size();
    std::string wider = line + std::string(c);
    // An empty line takes any character, even one wider than the limit, so each pushed line holds
    // something and the loop moves on.
    if (line.empty() || measure.TextWidth(wider) <= kMaxTextWidth || ClosesLine(c)) {
      line = std::move(wider);
      continue;
    }
    const size_t blank = line.rfind(' ');
    // A blank that would overflow becomes the break itself and is dropped.
    if (c == " ") {
      lines.push_back(line);
      line.clear();
    } else if (blank != std::string::npos && blank > 0) {
      // The unfinished word moves down whole: if "open the fi" has no room for "l", "open the" is
      // pushed and the next line goes on from "fil". A blank at index 0 does not count, as
      // breaking there would push an empty line.
      lines.push_back(line.substr(0, blank));
      line = line.substr(blank + 1) + std::string(c);
    } else {
      lines.push_back(line);
      line = std::string(c);
    }
  }
  // Pushed even when empty, so an empty paragraph keeps its line and a message has at least one.
  lines.push_back(line);
}

// Shortens the last kept line until it fits with the ellipsis, which is added whenever lines were
// dropped, even if nothing had to be trimmed.
void CutToFit(std::vector<std::string>& lines, TCanvas& measure) {
  if (static_cast<int>(lines.size()) <= kMaxLines) return;
  lines.resize(kMaxLines);
  std::string& last = lines.back();
  while (!last.empty() && measure.TextWidth(last + kEllipsis) > kMaxTextWidth) {
    // Steps back over continuation bytes to the start of the last character, so a three-byte
    // character goes whole and the text stays valid UTF-8.
    size_t start = last.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(last[start]) & 0xC0) == 0x80) --start;
    last.resize(start);
  }
  last += kEllipsis;
}

void DrawSign(TCanvas& c, const TRect& r) {
  // The centre lies between pixels: a sign from 20 to 52 covers pixels 20 to 51, with its middle
  // at 35.5, which keeps the disc symmetrical.
  const double cx = (r.Left + r.Right - 1) / 2.0, cy = (r.Top + r.Bottom - 1) / 2.0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      const double dx = x - cx, dy = y - cy;
      if (dx * dx + dy * dy > 16.0 * 16.0) continue;
      // The cross is the two diagonals, each a narrow strip around dx = dy or dx = -dy, ended by a
      // smaller circle of radius 8.5.
      const bool cross =
          dx * dx + dy * dy <= 8.5 * 8.5 && (std::abs(dx - dy) <= 1.5 || std::abs(dx + dy) <= 1.5);
      c.SetPixel(x, y, cross ? Color::White : kSign);
    }
}

}  // namespace

Layout LayOut(const std::string& message, GlyphSource* glyphs) {
  // A single pixel is enough, since this canvas only measures text.
  TCanvas measure(1, 1, kPage, glyphs);
  measure.Font.Height = kTextHeight;
  Layout l;
  std::string_view rest = message;
  for (;;) {
    const size_t end = rest.find('\n');
    Wrap(rest.substr(0, end), measure, l.Lines);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  CutToFit(l.Lines, measure);
  int widest = 0;
  for (const std::string& line : l.Lines) widest = std::max(widest, measure.TextWidth(line));
  // The gap after the last line is taken off, so the block ends with its text.
  const int block = static_cast<int>(l.Lines.size()) * kLineStep - (kLineStep - kTextHeight);
  // The minimum width holds until the widest line passes 208 pixels: 68 + 208 + 20 + 4 = 300.
  l.Width = std::max(kMinWidth, kTextLeft + widest + kMargin + 4);
  // The taller of sign and text decides: for text no taller than the sign the band starts at 20 +
  // 32 + 20 = 72, and the box is 120 high.
  l.BandTop = kMargin + std::max(kSignSize, block) + kMargin;
  l.Height = l.BandTop + kBandHeight;
  l.Sign = {kMargin, kMargin, kMargin + kSignSize, kMargin + kSignSize};
  const int okLeft = l.Width - kMargin - kButtonWidth;
  const int okTop = l.BandTop + (kBandHeight - kButtonHeight) / 2;
  l.Ok = {okLeft, okTop, okLeft + kButtonWidth, okTop + kButtonHeight};
  return l;
}

void Draw(TCanvas& c, const Layout& l, bool pressed) {
  c.CopyMode = SRCCOPY;
  c.Pen.Color = kPage;
  c.Brush.Color = kPage;
  c.Rectangle(0, 0, l.Width, l.BandTop);
  c.Pen.Color = kBand;
  c.Brush.Color = kBand;
  c.Rectangle(0, l.BandTop, l.Width, l.Height);
  DrawSign(c, l.Sign);

  c.Font.Height = kTextHeight;
  c.Font.Color = Color::Black;
  c.Brush.Color = kPage;
  const int block = static_cast<int>(l.Lines.size()) * kLineStep - (kLineStep - kTextHeight);
  // Text shorter than the sign is centred beside it: a block of 20 starts 6 below the margin, at
  // 26. Taller text starts at the margin.
  const int top = kMargin + std::max(0, (kSignSize - block) / 2);
  for (size_t n = 0; n < l.Lines.size(); ++n)
    c.TextOut(kTextLeft, top + static_cast<int>(n) * kLineStep, l.Lines[n]);

  const TColor face = pressed ? kButtonPressed : kButtonFace;
  c.Pen.Color = kButtonEdge;
  c.Brush.Color = face;
  c.Rectangle(l.Ok.Left, l.Ok.Top, l.Ok.Right, l.Ok.Bottom);
  c.Brush.Color = kButtonEdge;
  c.FrameRect({l.Ok.Left + 1, l.Ok.Top + 1, l.Ok.Right - 1, l.Ok.Bottom - 1});
  c.Brush.Color = face;
  const int w = c.TextWidth(kOkText);
  c.TextOut((l.Ok.Left + l.Ok.Right - w) / 2, (l.Ok.Top + l.Ok.Bottom - kTextHeight) / 2, kOkText);
}

bool InsideOk(const Layout& l, int x, int y) {
  // Right and Bottom are exclusive, as in the layout: in a box 300 wide the button takes x from
  // 192 to 279.
  return x >= l.Ok.Left && x < l.Ok.Right && y >= l.Ok.Top && y < l.Ok.Bottom;
}

}  // namespace ErrorBox
