#pragma once
#include <cstdint>

#include "state/Game.h"

// What a run's hashes are taken relative to: the clock's reading as its F1 ran and the figures'
// frame then, which earlier runs of the same sitting leave behind.
struct RunOrigin {
  int32_t Ms = 0;
  int32_t AnimFrame = 0;
};

// FNV-1a 64 of the strip, column by column.
uint64_t StripHash(const Game& g);

// FNV-1a 64 of all a run's rules decide: phase, command, turn result, level, the
// player, stamina, the tick count, the times (the clock's start relative to F1), the figures'
// frame (relative to the one at F1), the enemies, their moved flags and the strip. Not the
// ranking nor the last place, which depend on the player's ranking file, nor the scene, which
// after a goal depends on whether its save succeeded: the same run, saved or not, ends the same.
uint64_t FinalHash(const Game& g, const RunOrigin& origin);
