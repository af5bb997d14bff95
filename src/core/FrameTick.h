#pragma once
#include "state/Game.h"

// The timed parts of a tick in a run: the clock while timed, the countdown before.
void ClockStep(Game& g);
void CountdownStep(Game& g);
