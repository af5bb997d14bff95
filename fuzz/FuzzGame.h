#pragma once
#include <cstddef>
#include <cstdint>

// What one input made the game do, so that a corpus can be seen to reach its goals.
struct GamePlay {
  int Runs = 0;
  int Goals = 0;
  int GameOvers = 0;
};

// Plays the headless game from the bytes: byte 0 picks the level and whether runs start just
// below the goal, bytes 1 and 2 the seed, each further byte an event (a turn key, mostly a
// step up; ticks; a jump of the clock; a repaint; a title key; any key code). Aborts on the
// first broken rule; see FuzzGame.cpp for the table.
GamePlay PlayGame(const uint8_t* data, size_t size);
