#pragma once
#include <cstdint>

#include "state/Game.h"

// The timed parts of a tick in a run: the clock while timed, the countdown before.
void ClockStep(Game& g);
void CountdownStep(Game& g);

// What the coming ticks of the form's timer can change, for a loop that sleeps through the
// ticks that change nothing on the screen and runs them when it wakes.
struct TickOutlook {
  bool Matter = true;   // false: no tick changes anything until a key does (title, ranking)
  int32_t Silent = 0;   // the next Silent ticks only count (the waits, the countdown)
  int32_t QuietMs = 0;  // every tick within this many ms from now shows the clock as it is
};
TickOutlook LookAhead(const Game& g);
