#pragma once
#include "state/Game.h"

// Starts a run: the play frame, a new strip, the run state at its start values.
void NewGame(Game& g);
// Random fill, 700000 copy steps, then the wall and band rows.
void GenerateMap(Game& g);
