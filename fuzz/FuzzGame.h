#pragma once
#include <cstddef>
#include <cstdint>

// What one input made the game do, so that a corpus can be seen to reach its goals.
struct GamePlay {
  int Runs = 0;
  int Goals = 0;  // each one a save
  int GameOvers = 0;
  int FailedSaves = 0;
  int KeptFiles = 0;  // saves that kept an unreadable data.dat aside
};

// Plays the headless game from the bytes: byte 0 picks the level and whether runs start just
// below the goal, bytes 1 and 2 the seed; then what stands in data.dat's place, and the
// schedules of failing records calls of the start-up load and of the saves in turn; each further
// byte an event (a turn key, mostly a step up; ticks; a jump of the clock; a repaint; a title
// key; any key code). Aborts on the first broken rule; see FuzzGame.cpp for the layout.
GamePlay PlayGame(const uint8_t* data, size_t size);
