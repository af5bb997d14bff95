/*
 * Turns times and numbers into text and puts text and sprites on a canvas for the screens. A time
 * is split once into a buffer with recorded offsets, and DrawTime then paints prefixes of that
 * text over each other to colour its parts. The returned text views point into storage that the
 * caller or the object holds, so that storage must outlive them. Fonts, brushes and copy modes
 * stay on the canvas after a call, so the order of drawing matters.
 */
#include "presentation/Techniques.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "state/Game.h"

void DrawSprite(TCanvas& window, int x, int y, const TBitmap& mask, const TBitmap& picture) {
  // (window AND mask) OR picture in one pass; CopyMode is SRCCOPY after, as the screens expect.
  window.DrawMasked(x, y, mask, picture);
}

void ShowBanner(TCanvas& window, TBitmap& banner, std::string_view text, int height, TColor colour,
                int x, int y) {
  // A banner is drawn only to reach the window: a blind window needs none.
  if (window.Blind()) {
    // The copy mode still ends as SRCCOPY, as after a full pass.
    window.CopyMode = SRCCOPY;
    return;
  }
  TCanvas& b = banner.Canvas;
  // The whole bitmap takes the pass's background first, so only the glyphs reach the window.
  b.Font.Height = height;
  // Black glyphs on white under SRCAND: white leaves the window as it is, black cuts it to black.
  // The 25 shifted copies widen the cut to the outline.
  b.Font.Color = Color::Black;
  b.Brush.Color = Color::White;
  b.Pen.Color = Color::White;
  b.Rectangle(0, 0, banner.Width(), banner.Height());
  b.TextOut(0, 0, text);
  window.CopyMode = SRCAND;
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy) window.Draw(x + dx, y + dy, banner);

  // Coloured glyphs on black under SRCPAINT: black changes nothing, and over the pixels just cut
  // to black the OR gives exactly the text's colour. This pass must come second.
  b.Font.Color = colour;
  b.Brush.Color = Color::Black;
  b.Pen.Color = Color::Black;
  b.Rectangle(0, 0, banner.Width(), banner.Height());
  b.TextOut(0, 0, text);
  window.CopyMode = SRCPAINT;
  window.Draw(x, y, banner);
  window.CopyMode = SRCCOPY;
}

void DrawLayeredText(TCanvas& canvas, int x, int y, std::initializer_list<TextLayer> layers) {
  // Each text starts at the same x, so a later, shorter one repaints the beginning and leaves the
  // tail in the earlier colour. The longest must come first.
  for (const TextLayer& layer : layers) {
    canvas.Font.Color = layer.Color;
    canvas.TextOut(x, y, layer.Text);
  }
}

std::string_view WipingBlanks(TCanvas& canvas) {
  static constexpr std::string_view kBlanks = "        ";
  const int blank = canvas.TextWidth(" ");
  const int digit = canvas.TextWidth("0");
  // With a blank of 4 px and a digit of 10, two blanks give 8 and three give 12, so three are
  // returned. The count stops at the eight blanks of the constant.
  size_t n = 2;
  while (n < kBlanks.size() && static_cast<int>(n) * blank < digit) ++n;
  return kBlanks.substr(0, n);
}

namespace {

size_t Append(char* buf, size_t at, std::string_view s) {
  std::memcpy(buf + at, s.data(), s.size());
  return at + s.size();
}

size_t Number(char* buf, size_t at, int32_t n) {
  // Twelve bytes hold the longest int32_t, 11 characters with its sign, and the terminator, which
  // the next piece overwrites.
  return at + static_cast<size_t>(std::snprintf(buf + at, 12, "%d", n));
}

}  // namespace

FormattedTime::FormattedTime(int32_t t) {
  // 12345 gives 2 minutes, a rest of 345, then 3 seconds and 45 hundredths: "2 分 03 秒 45".
  const int32_t m = t / 6000;
  const int32_t r = t - 6000 * m;
  const int32_t s = r / 100;
  const int32_t h = r - 100 * s;
  // Seconds and hundredths below 10 take a leading "0"; minutes take as many digits as needed.
  size_t at = Number(buf_, 0, m);
  minutesEnd_ = at;
  at = Append(buf_, at, " 分");
  minutesUnitEnd_ = at;
  at = Append(buf_, at, " ");
  secondsAt_ = at;
  if (s < 10) at = Append(buf_, at, "0");
  at = Number(buf_, at, s);
  secondsEnd_ = at;
  at = Append(buf_, at, " 秒");
  upToSecondsEnd_ = at;
  at = Append(buf_, at, " ");
  hundredthsAt_ = at;
  if (h < 10) at = Append(buf_, at, "0");
  fullEnd_ = Number(buf_, at, h);

  // A separate copy, because in the first buffer the hundredths follow the seconds' unit where
  // this line needs two blanks.
  std::memcpy(clock_, buf_, upToSecondsEnd_);
  clockEnd_ = Append(clock_, upToSecondsEnd_, "  ");
}

FormattedTime FormatTime(int32_t t) { return FormattedTime(t); }

std::string_view NumberText(char (&text)[12], int32_t n) {
  const auto end = std::to_chars(text, text + sizeof text, n).ptr;
  return {text, static_cast<size_t>(end - text)};
}

void DrawTime(TCanvas& c, int x, int y, int32_t cs, TColor ink) {
  const FormattedTime t = FormatTime(cs);
  const TColor units = ink == Color::Gray ? ink : Color::Navy;
  // Ink and unit colour alternate from the longest prefix to the shortest, so each layer leaves
  // just one piece of its colour showing.
  DrawLayeredText(c, x, y,
                  {{ink, t.FullTime()},
                   {units, t.UpToSeconds()},
                   {ink, t.MinutesSeconds()},
                   {units, t.MinutesUnit()},
                   {ink, t.Minutes()}});
}

namespace {

// The bytes of the UTF-8 character that begins at `s[at]`.
size_t CharLength(std::string_view s, size_t at) {
  const auto b = static_cast<unsigned char>(s[at]);
  const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  // A character cut off at the end of the text counts only the bytes left, so no caller steps past
  // the end.
  return n <= s.size() - at ? n : s.size() - at;
}

}  // namespace

// The lines are views into `text`. Empty lines yield nothing: "a\n\nb" gives two lines.
std::vector<std::string_view> Wrapped(TCanvas& c, std::string_view text, int width) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::string_view line = text.substr(0, text.find('\n'));
    text.remove_prefix(line.size() < text.size() ? line.size() + 1 : line.size());
    while (!line.empty()) {
      // The first character is taken even when it alone is wider than `width`; otherwise the loop
      // would never advance.
      size_t fit = CharLength(line, 0);
      for (size_t next = fit; next < line.size(); next += CharLength(line, next)) {
        if (c.TextWidth(line.substr(0, next + CharLength(line, next))) > width) break;
        fit = next + CharLength(line, next);
      }
      lines.push_back(line.substr(0, fit));
      line.remove_prefix(fit);
    }
  }
  return lines;
}

void DrawOwnScreenGround(TCanvas& c) {
  c.CopyMode = SRCCOPY;
  c.Pen.Color = Color::White;
  c.Brush.Color = Color::White;
  c.Rectangle(0, 0, kClientWidth, kClientHeight);
  c.Font.Height = 16;
}
