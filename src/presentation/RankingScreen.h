#pragma once
#include "state/Game.h"

// The twenty places with their levels and times, place LastRank in red.
void DrawRanking(const Game& g);
