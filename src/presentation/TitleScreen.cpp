/*
 * Paints the title screen and maps a point on it to a key. The picture goes down first, then a
 * gray band with one icon for each level up to the current one, and the level number. After a
 * level change, the smaller functions update just an icon or the number, and they rely on the font
 * and brush left by the full drawing.
 */
#include "presentation/TitleScreen.h"

#include <cstdio>

#include "platform/VirtualKeys.h"
#include "presentation/Graphics.h"
#include "presentation/Techniques.h"

namespace {

constexpr int kBandTop = 323;
constexpr int kBandBottom = 357;
constexpr int kIconTop = 324;

// Level 1 stands at x 119 and level 10 at 407, in steps of one 32 px icon.
int IconX(int n) { return 32 * n + 87; }

void DrawBand(TCanvas& c) {
  c.Brush.Color = Color::Gray;
  c.Pen.Color = Color::Gray;
  c.Rectangle(0, kBandTop, kClientWidth, kBandBottom);
}

void DrawIcon(const Game& g, int n) {
  DrawSprite(*g.Canvas, IconX(n), kIconTop, g.Gfx->Tiles[7], g.Gfx->Tiles[5]);
}

void DrawTitleNumber(const Game& g) {
  TCanvas& c = *g.Canvas;
  c.Font.Height = 20;
  c.Font.Color = Color::Red;
  c.Brush.Color = Color::White;
  DrawLevelNumber(g);
}

// Where the title picture shows its keys, each with the words after it.
struct DrawnKey {
  TRect Area;
  uint16_t Key;
};
constexpr DrawnKey kDrawnKeys[] = {
    {{266, 361, 293, 384}, VK::Left}, {{296, 361, 323, 384}, VK::Right},
    {{400, 359, 522, 386}, VK::F1},   {{20, 388, 226, 413}, VK::Escape},
    {{240, 388, 329, 413}, VK::F4},   {{343, 388, 441, 413}, VK::F3},
    {{455, 388, 558, 413}, VK::F2},
};

}  // namespace

uint16_t TitleKeyAt(int x, int y) {
  // Left and top edges belong to an area, right and bottom do not: x 292 still hits the first key,
  // 293 does not.
  for (const DrawnKey& k : kDrawnKeys)
    if (x >= k.Area.Left && x < k.Area.Right && y >= k.Area.Top && y < k.Area.Bottom) return k.Key;
  return 0;
}

void DrawLevelIcons(const Game& g) {
  for (int n = 1; n <= g.Level; ++n) DrawIcon(g, n);
}

void DrawTitle(const Game& g) {
  g.Canvas->CopyMode = SRCCOPY;
  g.Canvas->Draw(0, 0, g.Gfx->TitleImage);
  DrawBand(*g.Canvas);
  DrawLevelIcons(g);
  DrawTitleNumber(g);
}

void PaintTitle(const Game& g) {
  TCanvas& c = *g.Canvas;
  c.CopyMode = SRCCOPY;
  c.Draw(0, 0, g.Gfx->TitleImage);
  DrawTitleNumber(g);
  DrawBand(c);
  // The band left the brush gray here after the number was drawn; a later DrawLevelNumber needs
  // white behind its digits.
  c.Brush.Color = Color::White;
  c.Pen.Color = Color::White;
  DrawLevelIcons(g);
}

void DrawLevelIconAdded(const Game& g) { DrawIcon(g, g.Level); }

void DrawLevelIconRemoved(const Game& g) {
  TCanvas& c = *g.Canvas;
  c.Brush.Color = Color::Gray;
  c.Pen.Color = Color::Gray;
  // The level is already lowered when this runs: at level 4 the square covers the fifth icon, at x
  // 247.
  const int left = IconX(g.Level + 1);
  c.Rectangle(left, kIconTop, left + 32, kIconTop + 32);
  c.Brush.Color = Color::White;
}

void DrawLevelNumber(const Game& g) {
  char text[24];
  // Going from 10 to 9 loses a digit, which the blanks cover. At most 11 characters of number and
  // 8 blanks fit the buffer.
  const std::string_view blanks = WipingBlanks(*g.Canvas);
  std::snprintf(text, sizeof text, "%d%.*s", g.Level, static_cast<int>(blanks.size()),
                blanks.data());
  g.Canvas->TextOut(169, 362, text);
}
