#pragma once
#include <cstdint>

#include "state/Game.h"

void DrawTitle(const Game& g);
void DrawLevelIcons(const Game& g);
// The title again for a repaint, in the repaint's order of steps.
void PaintTitle(const Game& g);
// The icon of the new level after Right (nothing above 10).
void DrawLevelIconAdded(const Game& g);
// The gray square over the icon of the level just left after Left.
void DrawLevelIconRemoved(const Game& g);
// The level number below the band, with the font and brush the title leaves.
void DrawLevelNumber(const Game& g);

// The key drawn on the title picture at client point (x, y), its label beside it included, as
// the virtual key it shows (F1, F2, F3, F4, Esc, Left, Right); 0 elsewhere.
uint16_t TitleKeyAt(int x, int y);
