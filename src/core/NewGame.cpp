#include "core/NewGame.h"

#include <cstring>

#include "platform/Random.h"
#include "presentation/PlayScreen.h"

void GenerateMap(Game& g) {
  // The draws come from a copy of the program's generator, handed back at the end: the strip
  // is bytes, which may alias anything, so drawing from the original would send its state
  // through memory at every draw.
  RandomGenerator rng = *g.Rng;
  for (int x = 0; x < kMapColumns; ++x)
    for (int y = 0; y < kMapRows; ++y) g.Map[x][y] = static_cast<uint8_t>(rng.Random(4));

  // Each step copies a neighbour into a random cell, growing the noise into patches that wrap
  // across the seam between the last column and the first. Cells are counted column by column,
  // as the strip is laid out. The direction is random, so the common path takes no branch on
  // it; only the rare steps at an edge of the strip (about one in two hundred) branch off.
  constexpr int kCells = kMapColumns * kMapRows;
  static constexpr int kDelta[4] = {-kMapRows, -1, kMapRows, 1};
  static constexpr int kStepY[4] = {0, -1, 0, 1};
  uint8_t* cells = &g.Map[0][0];
  for (int step = 0; step < 700000; ++step) {
    const int x = rng.Random(kMapColumns);
    const int y = rng.Random(kMapRows);
    const int d = rng.Random(4);
    const int at = x * kMapRows + y;
    int from = at + kDelta[d];
    const int sy = y + kStepY[d];
    if (static_cast<unsigned>(from) >= kCells || static_cast<unsigned>(sy) >= kMapRows)
        [[unlikely]] {
      // Above row 0 and below the last row there is no cell: the source stays the cell itself.
      if (static_cast<unsigned>(sy) >= kMapRows)
        from = at;
      else
        from += from < 0 ? kCells : -kCells;
    }
    cells[at] = cells[from];
  }

  *g.Rng = rng;

  for (int x = 0; x < kMapColumns; ++x) {
    for (int y = 0; y <= 5; ++y) g.Map[x][y] = 0;
    for (int y = 257; y <= 262; ++y) g.Map[x][y] = 0;
    for (int y = 6; y <= 12; ++y) g.Map[x][y] = 2;
    for (int y = 250; y <= 256; ++y) g.Map[x][y] = 2;
  }
}

void NewGame(Game& g) {
  DrawPlayFrame(g);
  GenerateMap(g);
  g.PlayerX = kStartX;
  g.PlayerY = kStartRow;
  g.Stamina = kMaxStamina;
  g.Scene = Scenes::Run;
  g.Phase = Phases::Countdown;
  g.TickCount = 0;
  g.ShownCs = 0;
  std::memset(g.Enemies, 0, sizeof g.Enemies);
  std::memset(g.MovedFlags, 0, sizeof g.MovedFlags);
}
