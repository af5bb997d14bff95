// The figures built part by part from shaded ellipses, limbs and dots, and their tiles.
#include "Figures.h"

#include <cmath>
#include <utility>
#include <vector>

namespace MakeSheet {

namespace {

struct Ramp {
  Rgb Dark;
  Rgb Base;
  Rgb Light;
};

// Paints figures part by part, later parts over earlier ones; each pixel keeps the part that
// covers it and a shade from the part's rounded shape, lit from the upper left.
class FigureBuilder {
 public:
  FigureBuilder(std::vector<Ramp> ramps, Rgb outline, bool mirror)
      : ramps_(std::move(ramps)), outline_(outline), mirror_(mirror) {
    part_.fill(-1);
  }

  void Ellipse(float cx, float cy, float rx, float ry, int ramp, float yMax = 99) {
    cx = X(cx);
    for (int y = 0; y < kTile; ++y)
      for (int x = 0; x < kTile; ++x) {
        const float px = static_cast<float>(x) + 0.5f;
        const float py = static_cast<float>(y) + 0.5f;
        if (py > yMax) continue;
        const float nx = (px - cx) / rx;
        const float ny = (py - cy) / ry;
        const float d2 = nx * nx + ny * ny;
        if (d2 > 1) continue;
        Put(x, y, ramp, Shade(nx, ny, std::sqrt(1 - d2)));
      }
  }

  // A limb from (x1, y1) with radius r1 to (x2, y2) with radius r2, shaded as a cylinder.
  void Limb(float x1, float y1, float r1, float x2, float y2, float r2, int ramp) {
    x1 = X(x1);
    x2 = X(x2);
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float len2 = dx * dx + dy * dy;
    for (int y = 0; y < kTile; ++y)
      for (int x = 0; x < kTile; ++x) {
        const float px = static_cast<float>(x) + 0.5f;
        const float py = static_cast<float>(y) + 0.5f;
        const float t = len2 > 0 ? Clamp01(((px - x1) * dx + (py - y1) * dy) / len2) : 0;
        const float ex = px - (x1 + t * dx);
        const float ey = py - (y1 + t * dy);
        const float r = r1 + (r2 - r1) * t;
        const float d2 = (ex * ex + ey * ey) / (r * r);
        if (d2 > 1) continue;
        Put(x, y, ramp, Shade(ex / r, ey / r, std::sqrt(1 - d2)));
      }
  }

  // One pixel of a given part and shade (0 dark, 1 base, 2 light), for faces and details.
  void Dot(int x, int y, int ramp, int level) {
    x = mirror_ ? kTile - 1 - x : x;
    if (x < 0 || y < 0 || x >= kTile || y >= kTile) return;
    part_[y * kTile + x] = ramp;
    level_[y * kTile + x] = level;
  }

  // Recolours the pixels of part `from` in rows y1..y2 with part `to`, keeping their shade.
  void Band(int y1, int y2, int from, int to) {
    for (int y = y1; y <= y2; ++y)
      for (int x = 0; x < kTile; ++x)
        if (part_[y * kTile + x] == from) part_[y * kTile + x] = to;
  }

  Sprite Finish() const {
    Sprite s;
    for (int y = 0; y < kTile; ++y)
      for (int x = 0; x < kTile; ++x) {
        const int i = y * kTile + x;
        if (part_[i] >= 0) {
          const Ramp& r = ramps_[part_[i]];
          s.Picture[i] = level_[i] == 0 ? r.Dark : level_[i] == 1 ? r.Base : r.Light;
          s.On[i] = true;
        } else if (Filled(x - 1, y) || Filled(x + 1, y) || Filled(x, y - 1) || Filled(x, y + 1)) {
          s.Picture[i] = outline_;
          s.On[i] = true;
        }
      }
    return s;
  }

 private:
  float X(float x) const { return mirror_ ? kTile - x : x; }
  bool Filled(int x, int y) const {
    return x >= 0 && y >= 0 && x < kTile && y < kTile && part_[y * kTile + x] >= 0;
  }
  static float Shade(float nx, float ny, float nz) { return -0.48f * nx - 0.56f * ny + 0.67f * nz; }
  void Put(int x, int y, int ramp, float shade) {
    part_[y * kTile + x] = ramp;
    level_[y * kTile + x] = shade > 0.72f ? 2 : shade > 0.2f ? 1 : 0;
  }

  std::vector<Ramp> ramps_;
  Rgb outline_;
  bool mirror_;
  std::array<int, kTile * kTile> part_{};
  std::array<int, kTile * kTile> level_{};
};

enum PlayerPart { kSkin, kJacket, kPants, kBoots, kHair, kBand, kScarf, kEye, kMouth, kCheek };

enum EnemyPart { kBody, kHorn, kEyeWhite, kPupil, kMouthInside, kTooth, kBelly };

}  // namespace

// The climber: white headband, yellow scarf and a blue jacket, reaching up with one arm; the
// second frame swaps arms and legs.
Sprite PlayerFigure(int frame) {
  std::vector<Ramp> ramps = {
      {Hex(0xC98A5E), Hex(0xF2BD90), Hex(0xFFDCB8)},  // skin
      {Hex(0x1E4CAE), Hex(0x3A80F0), Hex(0x8CC0FF)},  // jacket
      {Hex(0x181C30), Hex(0x2C3350), Hex(0x48527A)},  // trousers
      {Hex(0x3A2212), Hex(0x6A4024), Hex(0x93603A)},  // boots
      {Hex(0x24160C), Hex(0x4A2D1A), Hex(0x704A2E)},  // hair
      {Hex(0xB8C2D8), Hex(0xEEF2FA), Hex(0xFFFFFF)},  // headband
      {Hex(0xC98600), Hex(0xFFC628), Hex(0xFFEE8A)},  // scarf
      {Hex(0x140C18), Hex(0x140C18), Hex(0x140C18)},  // eyes
      {Hex(0xA0563C), Hex(0xA0563C), Hex(0xA0563C)},  // mouth
      {Hex(0xF59A86), Hex(0xF59A86), Hex(0xF59A86)},  // cheeks
  };
  FigureBuilder f(ramps, Hex(0x0E0A14), frame == 1);
  f.Limb(13.2f, 24.0f, 2.6f, 12.0f, 28.2f, 2.3f, kPants);
  f.Limb(18.8f, 24.0f, 2.6f, 20.4f, 26.6f, 2.3f, kPants);
  f.Ellipse(11.6f, 29.2f, 3.3f, 1.9f, kBoots);
  f.Ellipse(20.9f, 27.6f, 3.3f, 1.9f, kBoots);
  f.Ellipse(16.0f, 20.6f, 6.8f, 5.6f, kJacket);
  f.Limb(10.2f, 18.2f, 2.3f, 6.8f, 23.0f, 1.9f, kJacket);
  f.Ellipse(6.3f, 24.2f, 2.2f, 2.1f, kSkin);
  f.Limb(21.8f, 18.2f, 2.3f, 25.2f, 13.4f, 1.9f, kJacket);
  f.Ellipse(25.8f, 12.2f, 2.2f, 2.1f, kSkin);
  f.Ellipse(16.0f, 15.8f, 5.6f, 2.1f, kScarf);
  f.Limb(12.4f, 16.2f, 1.7f, 8.4f, 19.6f, 1.1f, kScarf);
  f.Ellipse(16.0f, 8.9f, 7.0f, 6.2f, kSkin);
  f.Ellipse(16.0f, 7.6f, 7.5f, 5.6f, kHair, 7.5f);
  f.Band(7, 8, kHair, kBand);
  f.Band(7, 8, kSkin, kBand);
  f.Limb(9.4f, 8.0f, 1.2f, 4.6f, 9.4f, 0.8f, kBand);
  f.Limb(9.4f, 8.4f, 1.1f, 5.0f, 12.2f, 0.8f, kBand);
  for (int y = 10; y <= 11; ++y) {
    f.Dot(13, y, kEye, 1);
    f.Dot(18, y, kEye, 1);
  }
  f.Dot(12, 12, kCheek, 1);
  f.Dot(19, 12, kCheek, 1);
  f.Dot(15, 13, kMouth, 1);
  f.Dot(16, 13, kMouth, 1);
  return f.Finish();
}

// The foe: a round red beast with cream horns and an angry stare, squat in one frame and
// springing up with its mouth open in the other.
Sprite EnemyFigure(int frame) {
  std::vector<Ramp> ramps = {
      {Hex(0x8A1A2A), Hex(0xD1303E), Hex(0xFF6B5E)},  // body
      {Hex(0xA58A5E), Hex(0xEEDDB2), Hex(0xFFFAE6)},  // horns
      {Hex(0xFFFFFF), Hex(0xFFFFFF), Hex(0xFFFFFF)},  // eye whites
      {Hex(0x120A10), Hex(0x120A10), Hex(0x120A10)},  // pupils and brows
      {Hex(0x3A0A14), Hex(0x3A0A14), Hex(0x3A0A14)},  // mouth
      {Hex(0xFFFFFF), Hex(0xFFFFFF), Hex(0xFFFFFF)},  // fangs
      {Hex(0xC8585E), Hex(0xF08A80), Hex(0xFFB0A4)},  // belly
  };
  FigureBuilder f(ramps, Hex(0x0E0A14), false);
  const bool up = frame == 1;
  const float lift = up ? -1.5f : 0.0f;
  f.Limb(9.0f, 12.5f + lift, 2.6f, 6.2f, 4.6f + lift, 0.8f, kHorn);
  f.Limb(23.0f, 12.5f + lift, 2.6f, 25.8f, 4.6f + lift, 0.8f, kHorn);
  if (up) {
    f.Ellipse(10.5f, 27.8f, 2.8f, 1.9f, kBody);
    f.Ellipse(21.5f, 27.8f, 2.8f, 1.9f, kBody);
    f.Limb(6.5f, 18.0f, 2.0f, 3.4f, 12.6f, 1.6f, kBody);
    f.Limb(25.5f, 18.0f, 2.0f, 28.6f, 12.6f, 1.6f, kBody);
    f.Ellipse(16.0f, 18.4f, 10.4f, 9.4f, kBody);
  } else {
    f.Ellipse(10.0f, 28.8f, 3.4f, 1.9f, kBody);
    f.Ellipse(22.0f, 28.8f, 3.4f, 1.9f, kBody);
    f.Limb(5.2f, 21.5f, 2.0f, 2.6f, 24.6f, 1.6f, kBody);
    f.Limb(26.8f, 21.5f, 2.0f, 29.4f, 24.6f, 1.6f, kBody);
    f.Ellipse(16.0f, 19.8f, 11.6f, 8.8f, kBody);
  }
  const float cy = up ? 18.4f : 19.8f;
  f.Ellipse(16.0f, cy + 5.0f, 6.0f, 3.4f, kBelly);
  f.Ellipse(12.2f, cy - 2.4f, 2.5f, 2.9f, kEyeWhite);
  f.Ellipse(19.8f, cy - 2.4f, 2.5f, 2.9f, kEyeWhite);
  const int ey = static_cast<int>(cy) - 2;
  f.Dot(13, ey, kPupil, 1);
  f.Dot(13, ey + 1, kPupil, 1);
  f.Dot(18, ey, kPupil, 1);
  f.Dot(18, ey + 1, kPupil, 1);
  for (int i = 0; i < 4; ++i) {
    f.Dot(9 + i, ey - 4 + i / 2, kPupil, 1);
    f.Dot(22 - i, ey - 4 + i / 2, kPupil, 1);
  }
  const int my = static_cast<int>(cy) + 3;
  if (up) {
    f.Ellipse(16.0f, static_cast<float>(my) + 1.6f, 4.6f, 2.3f, kMouthInside);
    f.Dot(13, my, kTooth, 1);
    f.Dot(18, my, kTooth, 1);
    f.Dot(13, my + 1, kTooth, 1);
    f.Dot(18, my + 1, kTooth, 1);
  } else {
    for (int x = 12; x <= 19; ++x) f.Dot(x, my + 1, kMouthInside, 1);
    f.Dot(13, my + 2, kTooth, 1);
    f.Dot(18, my + 2, kTooth, 1);
  }
  return f.Finish();
}

Image PictureTile(const Sprite& s) {
  Image t(kTile, kTile, Rgb{});
  for (int i = 0; i < kTile * kTile; ++i)
    if (s.On[i]) t.Set(i % kTile, i / kTile, s.Picture[i]);
  return t;
}

Image MaskTile(const Sprite& s) {
  Image t(kTile, kTile, Hex(0xFFFFFF));
  for (int i = 0; i < kTile * kTile; ++i)
    if (s.On[i]) t.Set(i % kTile, i / kTile, Rgb{});
  return t;
}

void PutSprite(Image& im, const Sprite& s, int x0, int y0, int scale) {
  for (int i = 0; i < kTile * kTile; ++i) {
    if (!s.On[i]) continue;
    im.Fill(x0 + (i % kTile) * scale, y0 + (i / kTile) * scale, x0 + (i % kTile + 1) * scale,
            y0 + (i / kTile + 1) * scale, s.Picture[i]);
  }
}

}  // namespace MakeSheet
