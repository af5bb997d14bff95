// UTF-8 decoding, the glyph masks of a line, their outlines, and drawing a line of text.
#include "Type.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace MakeSheet {

namespace {

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many bytes follow. For E3 83 BC two follow, and 3, 3 and 3C joined
    // six bits at a time give U+30FC. The text is taken to be well-formed UTF-8.
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= extra && i + k < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

}  // namespace

int Writer::Width(std::string_view text, int height) {
  int w = 0;
  // Mask moves its pen by these same advances, so the measured width and the painted line agree.
  for (char32_t ch : DecodeUtf8(text)) w += glyphs_.GetGlyph(ch, height).Advance;
  return w;
}

TextMask Writer::Mask(std::string_view text, int height, int pad) {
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
        // Where neighbouring glyphs overlap, the stronger coverage wins; a sum could pass 1.
        a = std::max(a, g.Coverage[static_cast<size_t>(gy) * g.Width + gx] / 255.0f);
      }
    }
    pen += g.Advance;
  }
  return m;
}

// Each pixel takes the best coverage around it, weighted by distance. The result keeps the mask's
// size, so growth beyond Pad is cut off.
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
          // The weight is at most 1, so a neighbour no stronger than the best cannot raise it.
          if (a <= best) continue;
          const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
          // Full weight up to radius - 0.5, none from radius + 0.5: at radius 2.2 a neighbour 2
          // away counts 0.7 and one 3 away nothing.
          best = std::max(best, a * Clamp01(radius + 0.5f - d));
        }
      }
      out.A[static_cast<size_t>(y) * w + x] = best;
    }
  }
  return out;
}

int Typesetter::Text(Image& im, int x, int y, std::string_view text, const TextStyle& s) {
  // Room for the rim and its soft edge: an outline of 2.2 gives 3 + 2 = 5. The bounds check below
  // covers the text cell alone, not this pad.
  const int pad = static_cast<int>(std::ceil(s.Outline)) + 2;
  const TextMask m = w_.Mask(text, s.Height, pad);
  // Another face or an edited text must not slip out of the picture unnoticed.
  if (x < 0 || y < 0 || x + m.Width > im.W || y + s.Height > im.H)
    throw std::runtime_error("文字が絵からはみ出します: " + std::string(text));
  if (s.Outline > 0) PaintMask(im, Grow(m, s.Outline), x, y, s.OutlineColour);
  PaintMask(im, m, x, y, s.Colour);
  return x + m.Width;
}

}  // namespace MakeSheet
