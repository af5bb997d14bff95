// The title picture and what it is drawn from: sky, ridges, logo, key caps and key blocks.
#include "Title.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Noise.h"

namespace MakeSheet {

namespace {

// Where the program draws over the title picture (window coordinates).
constexpr int kBandTop = 323;
// White starts at this row, under the grey band, so the level, its keys and the bottom row must
// all lie from here down.
constexpr int kBandBottom = 357;
constexpr int kLevelX = 169;
constexpr int kLevelY = 362;

const Rgb kInk = Hex(0x1E2235);
const Rgb kPaper = Hex(0xFBF7EC);

struct KeyLook {
  Rgb Face;
  Rgb Side;
  Rgb Label;
};

const KeyLook kPlainKey{Hex(0xFFFFFF), Hex(0x9AA0B4), Hex(0x1E2235)};
const KeyLook kRestKey{Hex(0xBDEBB0), Hex(0x5E9A55), Hex(0x12351A)};
const KeyLook kStartKey{Hex(0xFFA23A), Hex(0xB05A10), Hex(0x2A1200)};
const KeyLook kCommandKey{Hex(0x2F3A5E), Hex(0x12182C), Hex(0xFFFFFF)};

// A key cap: a rounded face raised over a darker side, its label centred on the face.
void DrawKey(Image& im, Typesetter& ts, int x, int y, int w, int h, std::string_view label,
             int height, const KeyLook& look) {
  // The side fills the whole cap and the face goes over it, one pixel in at left and right and
  // three short at the bottom: a 36 by 23 key gets a 34 by 20 face, and the strip left below reads
  // as its thickness.
  FillRoundBox(im, static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w),
               static_cast<float>(y + h), 4, look.Side);
  FillRoundBox(im, static_cast<float>(x + 1), static_cast<float>(y), static_cast<float>(x + w - 1),
               static_cast<float>(y + h - 3), 3.5f, look.Face);
  TextStyle s;
  s.Height = height;
  s.Colour = look.Label;
  // Keeps two pixels free on each side, so a 36 pixel key takes labels up to 32 wide. An empty
  // label measures 0 and passes, which the blank rest key in the legend relies on.
  if (ts.Width(label, height) > w - 4)
    throw std::runtime_error("キーの文字がキーに収まりません: " + std::string(label));
  ts.Centred(im, x + w / 2, y + (h - 3 - height) / 2, label, s);
}

// Eight arrows around a green centre: the eight steps and the rest of every key block.
void DrawCompass(Image& im, float x, float y, float size) {
  const float cx = x + size / 2;
  const float cy = y + size / 2;
  // One cell of a 3 by 3 grid: at size 27 the step is 9, the green centre is 7 by 7 and the arrows
  // sit 8.28 pixels from the middle along each axis.
  const float step = size / 3;
  FillRoundBox(im, x, y, x + size, y + size, 4, kPlainKey.Side);
  FillRoundBox(im, x + 1, y, x + size - 1, y + size - 2, 3.5f, kPlainKey.Face);
  FillRoundBox(im, cx - step / 2 + 1, cy - step / 2, cx + step / 2 - 1, cy + step / 2 - 2, 1.5f,
               kRestKey.Side);
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx == 0 && dy == 0) continue;
      const float len = std::sqrt(static_cast<float>(dx * dx + dy * dy));
      const float ux = static_cast<float>(dx) / len;
      const float uy = static_cast<float>(dy) / len;
      const float ox = cx + static_cast<float>(dx) * step * 0.92f;
      const float oy = cy - 1 + static_cast<float>(dy) * step * 0.92f;
      const float r = step * 0.42f;
      // The tip lies r ahead of the arrow's middle, the back corners 0.6 r behind it and 0.85 r to
      // either side. As (ux, uy) has length 1, diagonal arrows come out as large as straight ones.
      FillConvex(im,
                 {{{ox + ux * r, oy + uy * r},
                   {ox - ux * r * 0.6f - uy * r * 0.85f, oy - uy * r * 0.6f + ux * r * 0.85f},
                   {ox - ux * r * 0.6f + uy * r * 0.85f, oy - uy * r * 0.6f - ux * r * 0.85f}}},
                 kInk);
    }
}

struct KeyBlock {
  std::string_view Caption;
  std::array<std::string_view, 9> Labels;  // rows from the top, as on the keyboard
  int LabelHeight;
};

constexpr int kKeyW = 36;
constexpr int kKeyH = 23;
constexpr int kKeyGap = 3;

void DrawKeyBlock(Image& im, Typesetter& ts, int x, int y, const KeyBlock& b) {
  TextStyle cap;
  cap.Height = 14;
  cap.Colour = kInk;
  const int blockW = 3 * kKeyW + 2 * kKeyGap;
  ts.Centred(im, x + blockW / 2, y, b.Caption, cap);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const int i = r * 3 + c;
      // The rows start 17 below the caption's top, clear of its 14 pixel cell. DrawTitle repeats
      // this 17 to line up the legend and to place the rule below, so the numbers must change
      // together.
      DrawKey(im, ts, x + c * (kKeyW + kKeyGap), y + 17 + r * (kKeyH + kKeyGap), kKeyW, kKeyH,
              b.Labels[i], b.LabelHeight, i == 4 ? kRestKey : kPlainKey);
    }
}

void DrawSky(Image& im, int bottom) {
  for (int y = 0; y < bottom; ++y) {
    const float t = static_cast<float>(y) / static_cast<float>(bottom);
    const Rgb c = Mix(Hex(0x1A2350), Hex(0x6E8FC8), t * t);
    for (int x = 0; x < im.W; ++x) im.Set(x, y, c);
  }
  // The constant seed gives the same stars in each run. Each star takes three draws, for x, y and
  // strength, so an extra draw or another order moves them.
  Xorshift rng(0x5EED0010u);
  for (int i = 0; i < 60; ++i) {
    const int x = static_cast<int>(rng.Range(0, static_cast<float>(im.W)));
    const int y = static_cast<int>(rng.Range(0, static_cast<float>(bottom) * 0.55f));
    const float a = rng.Range(0.25f, 0.8f);
    im.Blend(x, y, Hex(0xFFFFFF), a);
  }
}

// A mountain ridge of tents (x of the peak, y of the peak, slope), filled down to `bottom`, each
// peak capped with snow down to `snowDepth` below it.
void DrawRidge(Image& im, int bottom, const std::vector<std::array<float, 3>>& peaks, Rgb fill,
               Rgb snow, float snowDepth) {
  for (int x = 0; x < im.W; ++x) {
    const float fx = static_cast<float>(x) + 0.5f;
    float top = 1e9f;
    float peakX = 0;
    float peakY = 0;
    for (const auto& p : peaks) {
      // Rows grow downwards, so the smallest value is the highest slope and wins the column. At fx
      // = 200.5 the far ridge's first two peaks give 72 + 90.5 * 0.9 = 153.45 and 58 + 99.5 * 0.8
      // = 137.6: the second wins, and its peak then sets the snow and shading.
      const float t = p[1] + std::fabs(fx - p[0]) * p[2];
      if (t < top) {
        top = t;
        peakX = p[0];
        peakY = p[1];
      }
    }
    // A zigzag with a period of 12 columns: it lowers the snow's edge by 2.5 pixels at column 0
    // and by nothing at column 6.
    const float jag = 2.5f * std::fabs(static_cast<float>(Wrap(x, 12)) - 6) / 6;
    for (int y = 0; y < bottom; ++y) {
      const float fy = static_cast<float>(y) + 0.5f;
      // The share of the pixel below the slope, which softens the edge: with top at 10.3, row 9
      // gets 0, row 10 gets 0.7 and row 11 gets 1.
      const float a = Clamp01(fy - top + 0.5f);
      if (a <= 0) continue;
      const float depth = Clamp01((fy - peakY) / static_cast<float>(bottom));
      const float side = fx < peakX ? 1.1f : 0.86f;
      const Rgb base = fy < peakY + snowDepth + jag ? snow : Times(fill, 1.1f - 0.3f * depth);
      im.Blend(x, y, Times(base, side), a);
    }
  }
}

void DrawLogo(Image& im, Typesetter& ts, int x, int y) {
  const int height = 112;
  // Grow keeps the mask's size, so the pad of 10 must hold the widest growth below, 7 plus its
  // soft edge.
  const TextMask m = ts.Glyphs().Mask("キュー", height, 10);
  // Back to front: shadow, dark rim, white rim, glyphs. Each layer is narrower than the one
  // before, so another order would hide the smaller ones.
  PaintMask(im, Grow(m, 7), x + 5, y + 6, Hex(0x0B0F24), 0.55f);
  PaintMask(im, Grow(m, 5), x, y, kInk);
  PaintMask(im, Grow(m, 2.5f), x, y, Hex(0xFFFFFF));
  PaintMask(im, m, x, y, [&](int, int py) {
    // PaintMask passes picture coordinates, so y comes off first. The gradient runs from 18 to 98
    // rows below the cell's top, and both halves meet in the same colour at t = 0.5.
    const float t = Clamp01(static_cast<float>(py - y - 18) / 80.0f);
    return t < 0.5f ? Mix(Hex(0xFFF27A), Hex(0xFFC02E), t * 2)
                    : Mix(Hex(0xFFC02E), Hex(0xFF7A1C), (t - 0.5f) * 2);
  });
}

}  // namespace

// Later steps paint over earlier ones, so their order matters. A label or text that does not fit
// throws and leaves the picture partly drawn.
void DrawTitle(Image& im, const Art& art, Typesetter& ts) {
  const int skyBottom = 150;
  DrawSky(im, skyBottom);
  DrawRidge(im, skyBottom, {{110, 72, 0.9f}, {300, 58, 0.8f}, {420, 50, 1.0f}}, Hex(0x3A4A84),
            Hex(0xB8C4E6), 12);
  // The near ridge must follow the far one to cover its foot. The flag stands at fixed coordinates
  // on the peak at (505, 18), so the two move together.
  DrawRidge(im, skyBottom, {{40, 112, 0.7f}, {230, 104, 0.6f}, {505, 18, 0.95f}}, Hex(0x27335F),
            Hex(0xEEF2FF), 16);

  // The goal flag on the highest peak, the climber near it and a foe springing in the way.
  StrokeLine(im, 505.5f, 1, 505.5f, 19, 1.6f, Hex(0xE6E6E6));
  FillConvex(im, {{{506.5f, 2}, {524, 6.5f}, {506.5f, 11}}}, Hex(0xE8323C));
  PutSprite(im, art.Player[0], 410, 14, 2);
  PutSprite(im, art.Enemy[1], 338, 52, 2);

  DrawLogo(im, ts, 26, 2);

  TextStyle tag;
  tag.Height = 20;
  tag.Colour = Hex(0xFFFFFF);
  tag.Outline = 2.2f;
  tag.OutlineColour = Hex(0x141a38);
  // The cell ends at row 142 and its rim just below, clear of row 150, where the paper filled in
  // next would cut it off.
  ts.Centred(im, kTitleWidth / 2, 122, "体力が尽きる前に、250 歩上の頂上へ最速で登りきれ！", tag);

  // The page of keys: three blocks that do the same, what they do, and what the ground does.
  im.Fill(0, skyBottom, kTitleWidth, kBandTop, kPaper);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < kTitleWidth; ++x)
      im.Blend(x, skyBottom + y, Hex(0x27335F), 0.45f - 0.11f * static_cast<float>(y));
  const int blocksY = 156;
  DrawKeyBlock(im, ts, 10, blocksY,
               {"カーソルキー", {"Home", "↑", "PgUp", "←", "Clear", "→", "End", "↓", "PgDn"}, 12});
  DrawKeyBlock(im, ts, 132, blocksY,
               {"テンキー", {"7", "8", "9", "4", "5", "6", "1", "2", "3"}, 14});
  DrawKeyBlock(im, ts, 254, blocksY,
               {"文字キー", {"O", "P", "@", "L", ";", ":", ".", "/", "＼"}, 14});

  TextStyle line;
  line.Height = 14;
  line.Colour = kInk;
  const int lx = 380;
  const int rowY = blocksY + 17;
  const int rowStep = kKeyH + kKeyGap;
  DrawCompass(im, static_cast<float>(lx - 2), static_cast<float>(rowY - 3), 27);
  ts.Text(im, lx + 30, rowY + 4, "まわり8つ：移動", line);
  DrawKey(im, ts, lx, rowY + rowStep + 2, 22, 19, "", 12, kRestKey);
  ts.Text(im, lx + 30, rowY + rowStep + 4, "まん中：休む（体力+2）", line);
  PutSprite(im, art.Enemy[0], lx - 5, rowY + 2 * rowStep - 8, 1);
  ts.Text(im, lx + 30, rowY + 2 * rowStep + 4, "敵の方へ移動：攻撃", line);

  const int ruleY = blocksY + 17 + 3 * rowStep + 4;
  im.Fill(12, ruleY, kTitleWidth - 12, ruleY + 1, Hex(0xD8CDB4));
  const int groundY = ruleY + 26;
  TextStyle head = line;
  head.Colour = Hex(0x5A4A30);
  ts.Text(im, 14, ruleY + 5, "打たれた側の足場で受けるダメージが決まる（敵も同じ）", head);
  const std::array<std::string_view, 4> names = {"岩壁", "岩場", "土", "草地"};
  const std::array<std::string_view, 4> notes = {"通れない", "ダメージ 4", "ダメージ 3",
                                                 "ダメージ 2"};
  for (int v = 0; v < 4; ++v) {
    const int x = 14 + v * 140;
    im.Fill(x - 1, groundY - 1, x + kTile + 1, groundY + kTile + 1, kInk);
    im.Paste(art.Terrain[v], x, groundY);
    TextStyle name = line;
    name.Height = 16;
    ts.Text(im, x + 40, groundY - 1, names[v], name);
    ts.Text(im, x + 40, groundY + 17, notes[v], line);
  }

  // Below the band: the level, its keys, and the keys of the screens.
  im.Fill(0, kBandTop, kTitleWidth, kBandBottom, Hex(0x808080));
  im.Fill(0, kBandBottom, kTitleWidth, kTitleHeight, Hex(0xFFFFFF));
  TextStyle level;
  level.Height = 20;
  level.Colour = kInk;
  ts.RightAligned(im, kLevelX - 12, kLevelY, "レベル", level);
  DrawKey(im, ts, 266, 361, 26, 22, "←", 14, kPlainKey);
  DrawKey(im, ts, 296, 361, 26, 22, "→", 14, kPlainKey);
  ts.Text(im, 328, 364, "で選ぶ", line);

  DrawKey(im, ts, 400, 359, 34, 26, "F1", 14, kStartKey);
  ts.Text(im, 440, 362, "スタート", level);
  // The bottom row, left to right; the program's TitleKeyAt knows the same places.
  struct RowKey {
    int X, W;
    std::string_view Label, Words;
  };
  constexpr RowKey row[] = {
      {20, 40, "Esc", "終了（プレイ中はギブアップ）"},
      {240, 34, "F4", "リプレイ"},
      {343, 34, "F3", "今日の道"},
      {455, 34, "F2", "ランキング"},
  };
  // Each key's words stand this far at least from the next key, so no two rows read as one.
  constexpr int kMinGap = 14;
  // The right edge of the words drawn last. Those of Esc start at 20 + 40 + 6 = 66 and, with F4 at
  // 240, may reach 226 before the check throws.
  int end = 0;
  for (const RowKey& k : row) {
    if (end + kMinGap > k.X)
      throw std::runtime_error("下の行のキーが前のキーの言葉に近すぎます: " + std::string(k.Label));
    DrawKey(im, ts, k.X, 388, k.W, 24, k.Label, 14, kCommandKey);
    end = ts.Text(im, k.X + k.W + 6, 392, k.Words, line);
  }
  // Text throws only past the picture's edge; this keeps a margin of 16 as well, so the last words
  // must end by 560.
  if (end > kTitleWidth - 16) throw std::runtime_error("下の行が絵の右端に届きます");
}

}  // namespace MakeSheet
