/*
 * Builds the icon by mapping each enlarged pixel back to one sheet pixel.
 */
#include "platform/FigureIcon.h"

#include <algorithm>

#include "platform/Canvas.h"

std::vector<uint32_t> FigureIcon(const TBitmap& picture, const TBitmap& mask, int scale) {
  const int w = std::min(picture.Width(), mask.Width());
  const int h = std::min(picture.Height(), mask.Height());
  const int sw = w * scale;
  // Starts at zero, so pixels skipped under a white mask stay transparent.
  std::vector<uint32_t> icon(static_cast<size_t>(sw) * h * scale, 0);
  for (int y = 0; y < h * scale; ++y)
    for (int x = 0; x < sw; ++x) {
      // At scale 3, icon columns 3 to 5 all read sheet column 1.
      const int px = x / scale;
      const int py = y / scale;
      if (mask.Canvas.Pixel(px, py) == Color::White) continue;
      icon[static_cast<size_t>(y) * sw + x] = 0xFF000000u | picture.Canvas.Pixel(px, py);
    }
  return icon;
}
