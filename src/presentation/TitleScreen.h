#pragma once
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
