#pragma once
#include "state/Game.h"

// The nine cells around the player, keypad layout, for the frame around a struck cell.
void FillDirFrames(Game& g);

void DrawPlayFrame(const Game& g);
void DrawView(const Game& g);
void DrawBumpFrame(const Game& g);
void DrawStatus(const Game& g);
void DrawStaminaBar(const Game& g);
void DrawClock(const Game& g, int32_t t);
// The terrain tiles of view columns i1..i2 and rows j1..j2, column by column.
void DrawTerrainBlock(const Game& g, int i1, int i2, int j1, int j2);
// The cell step of the view for columns i1..i2 and rows j1..j2, column by column.
void DrawCellBlock(const Game& g, int i1, int i2, int j1, int j2);
// The whole play screen again, for a repaint.
void PaintPlayScreen(const Game& g);
