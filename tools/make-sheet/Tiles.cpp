// The terrain tiles: rock, bare slabs, earth and grass from noise, stones and shading.
#include "Tiles.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Noise.h"

namespace MakeSheet {

namespace {

// A height per pixel of one tile; its slopes shade the tile as if lit from the upper left.
class HeightField {
 public:
  // Both accessors wrap their coordinates, so slopes at the tile's edge use heights from the
  // opposite side and the shading shows no seam.
  float& At(int x, int y) { return v_[Wrap(y, kTile) * kTile + Wrap(x, kTile)]; }
  float Get(int x, int y) const { return v_[Wrap(y, kTile) * kTile + Wrap(x, kTile)]; }
  // Reads the four neighbours, so the whole field must be filled before the first call. Level
  // ground gives 0.52 / 0.52 = 1 and leaves a colour unchanged; ground rising to the right or
  // downwards faces the light and gives more. Steep slopes the other way can go below 0, which is
  // why callers clamp the result.
  float Light(int x, int y) const {
    const float gx = (Get(x + 1, y) - Get(x - 1, y)) * 0.5f;
    const float gy = (Get(x, y + 1) - Get(x, y - 1)) * 0.5f;
    const float len = std::sqrt(gx * gx + gy * gy + 1);
    const float lambert = (0.55f * gx + 0.65f * gy + 0.52f) / len;
    return lambert / 0.52f;
  }

 private:
  std::array<float, kTile * kTile> v_{};
};

}  // namespace

// Map value 0: rock nobody can stand on, the darkest tile: domed boulders with deep gaps.
Image WallTile() {
  Image t(kTile, kTile, Rgb{});
  HeightField h;
  std::array<Stone, kTile * kTile> stones;
  for (int y = 0; y < kTile; ++y)
    for (int x = 0; x < kTile; ++x) {
      const float fx = static_cast<float>(x) + 0.5f;
      const float fy = static_cast<float>(y) + 0.5f;
      const auto w = Warp(fx, fy, 6, 14);
      const Stone s = NearestStone(w[0], w[1], 16, 0x5EED0001u);
      // Kept for the second pass, which needs the same stone again for its tint and gaps.
      stones[y * kTile + x] = s;
      const float k = 1 - Smooth(0.5f, 8.0f, s.Edge);
      // The square root gives each boulder a round profile, steep at the border and level from 8
      // pixels in. At Edge 4.25, k is 0.5 and the dome is 6 * 0.866, about 5.2 high, before the
      // noise adds its roughness.
      h.At(x, y) = 6.0f * std::sqrt(Clamp01(1 - k * k)) + 1.2f * Fbm(fx, fy, 11);
    }
  for (int y = 0; y < kTile; ++y)
    for (int x = 0; x < kTile; ++x) {
      const Stone& s = stones[y * kTile + x];
      // Derived from the stone's Id, so a whole boulder shares one brightness between 0.85 and
      // 1.15.
      const float tint = 0.85f + 0.3f * Unit(s.Id);
      const float grain = 1 + 0.1f * (Unit(Hash(x, y, 13)) - 0.5f);
      const float light = std::clamp(h.Light(x, y), 0.3f, 1.7f);
      Rgb c = Times(Hex(0x3E4354), tint * grain * light);
      // Mixed in after the lighting, so the gaps stay equally dark on lit and shaded sides. The
      // gap colour is full up to 0.6 pixels from the border and gone at 2.2.
      c = Mix(c, Hex(0x07080C), 1 - Smooth(0.6f, 2.2f, s.Edge));
      t.Set(x, y, c);
    }
  return t;
}

// Map value 1: hard bare rock, the lightest tile: pale slabs with a few hairline cracks.
Image HardTile() {
  Image t(kTile, kTile, Rgb{});
  HeightField h;
  for (int y = 0; y < kTile; ++y)
    for (int x = 0; x < kTile; ++x)
      h.At(x, y) = 1.0f * Fbm(static_cast<float>(x), static_cast<float>(y), 21);
  for (int y = 0; y < kTile; ++y)
    for (int x = 0; x < kTile; ++x) {
      const float fx = static_cast<float>(x) + 0.5f;
      const float fy = static_cast<float>(y) + 0.5f;
      const auto w = Warp(fx, fy, 7, 27);
      const Stone s = NearestStone(w[0], w[1], 16, 0x5EED0002u);
      const float grit = Unit(Hash(x, y, 23)) - 0.5f;
      const float slab = Unit(s.Id) - 0.5f;
      const float mottle = Fbm(fx, fy, 24) - 0.5f;
      // Slab, mottle and grit together change the brightness by at most 8 percent, and the narrow
      // clamp on the light keeps the tile pale.
      Rgb c = Times(Hex(0xD6CEB8), (1 + 0.05f * slab + 0.06f * mottle + 0.05f * grit) *
                                       std::clamp(h.Light(x, y), 0.85f, 1.12f));
      const float crack = 1 - Smooth(0.2f, 0.8f, s.Edge);
      // Broad noise lets cracks show only in places: none where it is below 0.45, full strength
      // from 0.6. Without it each slab would be outlined all round.
      const float gate = Smooth(0.45f, 0.6f, ValueNoise(fx, fy, 16, 25));
      c = Mix(c, Hex(0xA0977F), 0.7f * crack * gate);
      if (Unit(Hash(x, y, 26)) < 0.025f) c = Times(c, 0.86f);
      t.Set(x, y, c);
    }
  return t;
}

// Map value 2: ordinary earth in the middle of the lightness scale, with a few small pebbles.
Image EarthTile() {
  Image t(kTile, kTile, Rgb{});
  for (int y = 0; y < kTile; ++y)
    for (int x = 0; x < kTile; ++x) {
      const float fx = static_cast<float>(x) + 0.5f;
      const float fy = static_cast<float>(y) + 0.5f;
      const auto w = Warp(fx, fy, 8, 34);
      const float mottle = Fbm(w[0], w[1], 31) - 0.5f;
      const float grit = Unit(Hash(x, y, 33)) - 0.5f;
      Rgb c = Times(Hex(0xA6815B), 1 + 0.24f * mottle + 0.08f * grit);
      // About 3 pixels in 100 become darker specks.
      if (Unit(Hash(x, y, 35)) < 0.03f) c = Times(c, 0.8f);
      t.Set(x, y, c);
    }
  Xorshift rng(0x5EED0003u);
  for (int i = 0; i < 4; ++i) {
    // Each pebble gets its own 16-pixel quarter: for i = 3 both coordinates fall between 17.6 and
    // 30.4.
    const float px = (static_cast<float>(i % 2) + rng.Range(0.1f, 0.9f)) * kTile / 2;
    const float py = (static_cast<float>(i / 2) + rng.Range(0.1f, 0.9f)) * kTile / 2;
    // Skipped only after the two position draws, so moving this line up would shift the random
    // sequence and change the pebbles that follow.
    if (i == 1) continue;  // one quarter stays bare, so the pebbles line up in no grid
    const float rx = rng.Range(1.0f, 2.4f);
    const float ry = rx * rng.Range(0.65f, 0.9f);
    const Rgb stone = Times(Hex(0xC3AE8E), rng.Range(0.9f, 1.08f));
    // Draws the pebble at all nine tile offsets, so a part that crosses an edge comes back on the
    // opposite side. The random values are drawn before this loop, which keeps the copies
    // identical.
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const float ox = px + static_cast<float>(dx * kTile);
        const float oy = py + static_cast<float>(dy * kTile);
        auto ellipse = [&](float sx, float sy, float qx, float qy) {
          const float ex = (qx - sx) / rx;
          const float ey = (qy - sy) / ry;
          // An approximate signed distance: 0 on the outline and minus the smaller radius at the
          // centre, scaled to pixels so that Coverage can soften the edge.
          return (std::sqrt(ex * ex + ey * ey) - 1) * std::min(rx, ry);
        };
        // The order matters: the shadow, offset down and to the right, goes under the stone, and
        // the highlight goes on top.
        FillShape(t, 0, 0, kTile, kTile, Hex(0x5E4530), 0.55f,
                  [&](float qx, float qy) { return ellipse(ox + 0.7f, oy + 0.8f, qx, qy); });
        FillShape(t, 0, 0, kTile, kTile, stone, 1,
                  [&](float qx, float qy) { return ellipse(ox, oy, qx, qy); });
        FillShape(t, 0, 0, kTile, kTile, Hex(0xE6D8C0), 0.6f, [&](float qx, float qy) {
          // The added 0.55 shrinks the highlight to 0.45 of the pebble's radii, and its centre is
          // moved towards the upper left.
          return ellipse(ox - rx * 0.35f, oy - ry * 0.4f, qx, qy) + std::min(rx, ry) * 0.55f;
        });
      }
  }
  return t;
}

// Map value 3: soft grass, darker than earth: short tufts that give cover.
Image GrassTile() {
  Image t(kTile, kTile, Rgb{});
  for (int y = 0; y < kTile; ++y)
    for (int x = 0; x < kTile; ++x) {
      const float fx = static_cast<float>(x) + 0.5f;
      const float fy = static_cast<float>(y) + 0.5f;
      const float mottle = Fbm(fx, fy, 41) - 0.5f;
      const float grit = Unit(Hash(x, y, 43)) - 0.5f;
      t.Set(x, y, Times(Hex(0x376429), 1 + 0.25f * mottle + 0.1f * grit));
    }
  // The fixed seed makes the tufts the same on each run. Adding, removing or reordering a draw in
  // the loop changes the blades after it.
  Xorshift rng(0x5EED0004u);
  for (int i = 0; i < 38; ++i) {
    const float bx = rng.Range(0, kTile);
    const float by = rng.Range(0, kTile);
    const float lean = rng.Range(-1.6f, 1.6f);
    const float len = rng.Range(2.5f, 4.5f);
    const Rgb blade = Mix(Hex(0x5E9440), Hex(0x8CC05A), rng.Float());
    // Nine copies again, for blades that cross an edge. One tile of offset is enough, since a
    // blade is at most 4.5 pixels tall.
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const float ox = bx + static_cast<float>(dx * kTile);
        const float oy = by + static_cast<float>(dy * kTile);
        // The shadow comes before its blade, so the blade covers it except along the lower right.
        // The tip is at y minus len because y grows downwards.
        StrokeLine(t, ox + 0.6f, oy + 0.6f, ox + lean + 0.6f, oy - len + 0.6f, 1.1f, Hex(0x21401C),
                   0.5f);
        StrokeLine(t, ox, oy, ox + lean, oy - len, 1.0f, blade, 0.95f);
      }
  }
  return t;
}

}  // namespace MakeSheet
