/*
 * Draws the play screen on the game's canvas: a view of 13 x 13 cells of 32 pixels on the left,
 * and from x 416 a side panel with stamina, steps, clock and level. DrawPlayFrame blanks the
 * screen and draws the fixed panel, the smaller functions each redraw one part, and
 * PaintPlayScreen puts the parts together again for a repaint. They share the canvas's pen, brush,
 * font and copy mode, and leave them changed. FillDirFrames must have run before DrawBumpFrame,
 * which reads its rectangles.
 */
#include "presentation/PlayScreen.h"

#include <cstdio>

#include "presentation/Graphics.h"
#include "presentation/Techniques.h"

namespace {

// Texts of the side panel, together so the screen's words read in one place.
constexpr const char* kTitleGlyph = "Ｑ";
constexpr const char* kTimeLabel = "タイム";
constexpr const char* kLevelLabel = "レベル";
constexpr const char* kStaminaLabel = "体力";
constexpr const char* kStepsLabel = "あと";

void DrawTerrain(const Game& g, int i, int j) {
  g.Canvas->Draw(32 * i, 32 * j, g.Gfx->Tiles[ViewTerrain(g, i, j)]);
}

// The cell step of the view: the terrain, then the player (never when exhausted), then any
// enemy standing there.
void DrawCell(const Game& g, int i, int j) {
  DrawTerrain(g, i, j);
  // The figure's place is written out as 192, which is 32 * 6, while the test uses kPlayerCell, so
  // the two must change together. LoadGraphics fills tiles 0 to 11, so AnimFrame can be 4 at most:
  // the enemy's + 7 is then 11.
  if (g.Stamina > 0 && i == kPlayerCell && j == kPlayerCell)
    DrawSprite(*g.Canvas, 192, 192, g.Gfx->Tiles[g.AnimFrame + 6], g.Gfx->Tiles[g.AnimFrame + 4]);
  if (ViewEnemy(g, i, j) > 0)
    DrawSprite(*g.Canvas, 32 * i, 32 * j, g.Gfx->Tiles[g.AnimFrame + 7],
               g.Gfx->Tiles[g.AnimFrame + 5]);
}

void DrawRedPart(const Game& g) {
  TCanvas& c = *g.Canvas;
  c.Pen.Color = Color::Red;
  c.Brush.Color = Color::Red;
  // Each point of stamina is two pixels: at 30 the red starts at x 506. At 50 it would start at
  // 546, past its right edge 545, so both callers first check that stamina is below kMaxStamina.
  c.Rectangle(446 + 2 * g.Stamina, 68, 545, 81);
}

// The parts of the frame that never change during a run.
void DrawStaticPanel(const Game& g) {
  TCanvas& c = *g.Canvas;
  c.Pen.Color = Color::Gray;
  c.MoveTo(416, 0);
  c.LineTo(416, 416);
  c.Pen.Color = Color::Silver;
  c.MoveTo(417, 0);
  c.LineTo(417, 416);
  c.Font.Height = 98;
  c.Font.Color = Color::LightGray;
  c.TextOut(460, 277, kTitleGlyph);
  c.Font.Height = 20;
  c.Font.Color = Color::Aqua;
  c.TextOut(446, 170, kTimeLabel);
  c.TextOut(461, 370, kLevelLabel);
  c.Font.Color = Color::White;
  char level[16];
  std::snprintf(level, sizeof level, "%d", g.Level);
  c.TextOut(523, 370, level);
  c.Pen.Color = Color::Silver;
  c.Brush.Color = Color::Green;
  // One pixel larger on every side than the bar DrawStaminaBar fills, which leaves a silver
  // border. The inside is all green, a full bar, so any red part must be drawn after this.
  c.Rectangle(445, 67, 546, 82);
}

}  // namespace

void FillDirFrames(Game& g) {
  for (int command = Commands::DownLeft; command <= Commands::UpRight; ++command) {
    // Commands count like keypad keys, three to a row from the bottom: 5 gives left 192 and top
    // 192, the player's own cell, and 9 gives 224 and 160, the cell up and to the right.
    const int left = 160 + 32 * ((command - 1) % 3);
    const int top = 224 - 32 * ((command - 1) / 3);
    g.DirFrames[command] = {left, top, left + 32, top + 32};
  }
}

void DrawPlayFrame(const Game& g) {
  TCanvas& c = *g.Canvas;
  c.Brush.Color = Color::Black;
  c.Pen.Color = Color::Black;
  c.Rectangle(0, 0, kClientWidth, kClientHeight);
  DrawStaticPanel(g);
}

void DrawView(const Game& g) {
  g.Canvas->CopyMode = SRCCOPY;
  DrawCellBlock(g, 0, 12, 0, 12);
}

void DrawBumpFrame(const Game& g) {
  TCanvas& c = *g.Canvas;
  c.Brush.Color = g.BumpColor;
  // The range check also guards the index into DirFrames, since a blow can only be framed for a
  // command that has a rectangle there.
  if (g.TurnResult == TurnResults::Blow && g.Command >= Commands::DownLeft &&
      g.Command <= Commands::UpRight)
    c.FrameRect(g.DirFrames[g.Command]);
  c.Brush.Color = Color::Black;
}

void DrawStatus(const Game& g) {
  TCanvas& c = *g.Canvas;
  c.Brush.Color = Color::Black;
  c.Font.Color = Color::White;
  c.Font.Height = 20;
  char stamina[32];
  const std::string_view blanks = WipingBlanks(c);
  // The blanks come as a view with a length, so they are printed with an explicit count instead of
  // relying on a terminator.
  std::snprintf(stamina, sizeof stamina, "%s %d%.*s", kStaminaLabel, g.Stamina,
                static_cast<int>(blanks.size()), blanks.data());
  // The longest text goes first and its shorter beginnings over it, so the label ends up aqua and
  // the number white without measuring where either starts.
  DrawLayeredText(c, 446, 40, {{Color::White, stamina}, {Color::Aqua, kStaminaLabel}});
  char steps[48];
  // The byte count returned here serves twice: as the offset where the unit is appended, and as
  // the length of the white layer that ends with the number.
  const int upToNumber =
      std::snprintf(steps, sizeof steps, "%s %d", kStepsLabel, g.PlayerY - kGoalRow);
  std::snprintf(steps + upToNumber, sizeof steps - upToNumber, " 歩　");
  DrawLayeredText(c, 446, 105,
                  {{Color::Aqua, steps},
                   {Color::White, std::string_view(steps, static_cast<size_t>(upToNumber))},
                   {Color::Aqua, kStepsLabel}});
}

void DrawStaminaBar(const Game& g) {
  TCanvas& c = *g.Canvas;
  // At zero the right edge would be 445, left of the bar's start, so no green is drawn and the red
  // part covers the whole width.
  if (g.Stamina > 0) {
    c.Pen.Color = Color::Green;
    c.Brush.Color = Color::Green;
    c.Rectangle(446, 68, 445 + 2 * g.Stamina, 81);
  }
  if (g.Stamina < kMaxStamina) DrawRedPart(g);
}

void DrawClock(const Game& g, int32_t t) {
  TCanvas& c = *g.Canvas;
  c.Brush.Color = Color::Black;
  c.Font.Height = 20;
  const FormattedTime time = FormatTime(t);
  DrawLayeredText(c, 446, 195,
                  {{Color::Aqua, time.ClockLine()},
                   {Color::White, time.MinutesSeconds()},
                   {Color::Aqua, time.MinutesUnit()},
                   {Color::White, time.Minutes()}});
}

// Both ends are included, so equal bounds draw a single column or row. Figures standing in these
// cells are painted over; DrawCellBlock brings them back.
void DrawTerrainBlock(const Game& g, int i1, int i2, int j1, int j2) {
  for (int i = i1; i <= i2; ++i)
    for (int j = j1; j <= j2; ++j) DrawTerrain(g, i, j);
}

void DrawCellBlock(const Game& g, int i1, int i2, int j1, int j2) {
  for (int i = i1; i <= i2; ++i)
    for (int j = j1; j <= j2; ++j) DrawCell(g, i, j);
}

void PaintPlayScreen(const Game& g) {
  TCanvas& c = *g.Canvas;
  c.CopyMode = SRCCOPY;
  c.Brush.Color = Color::Black;
  c.Pen.Color = Color::Black;
  c.Rectangle(416, 0, kClientWidth, kClientHeight);
  DrawView(g);
  // Has to follow the view, whose tiles would cover the frame.
  DrawBumpFrame(g);
  DrawStatus(g);
  DrawClock(g, 0);
  DrawStaticPanel(g);
  if (g.Stamina < kMaxStamina) DrawRedPart(g);
  c.Brush.Color = Color::Black;
}
