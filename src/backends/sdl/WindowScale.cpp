#include "backends/sdl/WindowScale.h"

#include <algorithm>
#include <cstdint>

#include "state/Game.h"

int ChooseScale(int usableWidth, int usableHeight) {
  // 4 * size * s <= 3 * usable, in 64 bits so no display size overflows.
  const int64_t byWidth = 3 * static_cast<int64_t>(usableWidth) / (4 * kClientWidth);
  const int64_t byHeight = 3 * static_cast<int64_t>(usableHeight) / (4 * kClientHeight);
  return static_cast<int>(std::max<int64_t>(1, std::min(byWidth, byHeight)));
}

void ScaleRow(const uint32_t* src, int width, int scale, uint32_t* dst) {
  for (int x = 0; x < width; ++x) {
    const uint32_t p = src[x];
    for (int k = 0; k < scale; ++k) *dst++ = p;
  }
}
