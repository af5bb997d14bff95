#pragma once
#include <cstdint>

struct TickOutlook;

// When the form's timer ticks, on the game's millisecond clock: on a grid of kTickMs from the
// first tick, as a window system's timer runs. A tick that fell due while a handler or a box
// held the loop runs late, once, and the others due meanwhile are dropped. A loop asleep through
// ticks that change nothing on the screen (TickOutlook) runs each of them when it wakes, before
// anything else, so they count as if each had run on time; it wakes for the first tick that can
// show something, or at an event. Each tick is given the grid time it fell due at, so a loop
// that wakes a little late runs what one on time would, and a replay need not write it.
class TickSchedule {
 public:
  // The first tick is due at `nowMs`.
  void Start(int32_t nowMs);
  // The ticks to run at `nowMs`, now taken as run: those slept through by plan that have fallen
  // due, else one if a tick is due, the last of those due; any other tick due then is dropped.
  // They fell due at FirstMs and every kTickMs after.
  struct Ticks {
    int Count = 0;
    int32_t FirstMs = 0;
  };
  Ticks Due(int32_t nowMs);
  // A handler ran: what a sleep was planned on may have changed.
  void HandlerRan() { planned_ = false; }
  // Ticks came to matter again through an event at `eventMs`: they resume on their grid as if
  // they had run all along, the next one the first due after the event.
  void Resume(int32_t eventMs);
  // Plans a sleep at `nowMs`: the milliseconds until the tick worth waking for, 0 when one is
  // due, -1 when no tick matters.
  int32_t Plan(int32_t nowMs, const TickOutlook& outlook);

 private:
  int32_t next_ = 0;    // the grid time of the next tick not yet run or dropped
  int32_t wakeAt_ = 0;  // the grid time of the tick the planned sleep wakes for
  bool planned_ = false;
};
