#pragma once
#include "state/Game.h"

// The player's half of a turn: the gate, then a step, a rest or a blow, then the clean-up.
void PlayerTurn(Game& g);
// Moves the view part of Enemies by (-dx, -dy); what leaves the view lands in the ring.
void ShiftEnemies(Game& g, int dx, int dy);
void StrikeEnemy(Game& g);
// The direction of a command 1..9 in keypad layout.
inline int CommandDx(int32_t command) { return (command - 1) % 3 - 1; }
inline int CommandDy(int32_t command) { return 1 - (command - 1) / 3; }
