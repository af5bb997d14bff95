#include "backends/sdl/WindowScale.h"

#include <algorithm>
#include <cstdint>

#include "state/Game.h"

namespace {

// The largest s >= 1 with s * size + extra <= limit * num / den for both sides; in 64 bits so
// no display size overflows.
int LargestWithin(int64_t width, int64_t height, int64_t num, int64_t den) {
  const int64_t byWidth = width * num / den / kClientWidth;
  const int64_t byHeight = (height * num / den - kTitleBarAllowance) / kClientHeight;
  return static_cast<int>(std::clamp<int64_t>(std::min(byWidth, byHeight), 1, INT32_MAX));
}

}  // namespace

int ChooseScale(int usableWidth, int usableHeight) {
  return LargestWithin(usableWidth, usableHeight, 7, 8);
}

int LargestScale(int usableWidth, int usableHeight) {
  return LargestWithin(usableWidth, usableHeight, 1, 1);
}

PictureFit FitPicture(int pictureWidth, int pictureHeight, int areaWidth, int areaHeight) {
  PictureFit fit;
  if (pictureWidth <= 0 || pictureHeight <= 0) return fit;
  fit.Scale = std::max(1, std::min(areaWidth / pictureWidth, areaHeight / pictureHeight));
  // Halving the difference floors towards minus infinity, so a clipped picture loses at most
  // one pixel more on its left and top than on its right and bottom.
  const auto centre = [](int64_t area, int64_t size) {
    const int64_t d = area - size;
    return static_cast<int>(d >= 0 ? d / 2 : -((-d + 1) / 2));
  };
  fit.X = centre(areaWidth, static_cast<int64_t>(pictureWidth) * fit.Scale);
  fit.Y = centre(areaHeight, static_cast<int64_t>(pictureHeight) * fit.Scale);
  return fit;
}

void ScaleRow(const uint32_t* src, int width, int scale, uint32_t* dst) {
  for (int x = 0; x < width; ++x) {
    const uint32_t p = src[x];
    for (int k = 0; k < scale; ++k) *dst++ = p;
  }
}
