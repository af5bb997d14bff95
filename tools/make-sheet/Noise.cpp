// Value noise, its octaves, domain warping and jittered stones, all repeating every tile.
#include "Noise.h"

#include <algorithm>
#include <cmath>

namespace MakeSheet {

// The cell has to divide kTile evenly, since n lattice points span a tile and indices wrap at n.
// With cell 16, n is 2, so index 2 reads point 0 again and index -1 reads point 1.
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

// The weights add up to 1, so the sum keeps the 0..1 range of its octaves. The four octaves take
// seed to seed + 3.
float Fbm(float x, float y, uint32_t seed) {
  return 0.45f * ValueNoise(x, y, 16, seed) + 0.3f * ValueNoise(x, y, 8, seed + 1) +
         0.15f * ValueNoise(x, y, 4, seed + 2) + 0.1f * ValueNoise(x, y, 2, seed + 3);
}

std::array<float, 2> Warp(float x, float y, float amount, uint32_t seed) {
  // Taking 0.5 off centres the shift, so an amount of 6 moves each coordinate by at most 3 pixels
  // either way.
  return {x + amount * (ValueNoise(x, y, 8, seed) - 0.5f),
          y + amount * (ValueNoise(x, y, 8, seed + 1) - 0.5f)};
}

Stone NearestStone(float x, float y, int cell, uint32_t seed) {
  const int n = kTile / cell;
  const int ix = static_cast<int>(std::floor(x / static_cast<float>(cell)));
  const int iy = static_cast<int>(std::floor(y / static_cast<float>(cell)));
  float best[2] = {1e9f, 1e9f};
  float bx[2] = {0, 0};
  float by[2] = {0, 0};
  uint32_t id = 0;
  // Two cells each way are searched because the border needs the second nearest stone as well as
  // the nearest.
  for (int j = iy - 2; j <= iy + 2; ++j) {
    for (int i = ix - 2; i <= ix + 2; ++i) {
      const uint32_t h = Hash(Wrap(i, n), Wrap(j, n), seed);
      // The hash uses the wrapped cell but the position uses the unwrapped one, so a stone seen
      // across the tile's edge keeps its Id and shape. The jitter keeps centres between 0.2 and
      // 0.8 of their cell.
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
  // Half the difference of the squared distances over the separation is the distance to the line
  // midway between both centres. With centres at 0 and 10 and a point at 3, (49 - 9) / 20 gives 2,
  // and the border is at 5. The lower limit prevents a division by zero.
  s.Edge = (best[1] - best[0]) / (2 * std::max(sep, 1e-3f));
  s.Dx = x - bx[0];
  s.Dy = y - by[0];
  s.Id = id;
  return s;
}

}  // namespace MakeSheet
