#include "core/NewGame.h"

#include <cstring>

#include "platform/Random.h"
#include "presentation/PlayScreen.h"

void GenerateMap(Game& g) {
  RandomGenerator& rng = *g.Rng;
  for (int x = 0; x < kMapColumns; ++x)
    for (int y = 0; y < kMapRows; ++y) g.Map[x][y] = static_cast<uint8_t>(rng.Random(4));

  // Each step copies a neighbour into a random cell, growing the noise into patches that wrap
  // across the seam between the last column and the first. The source is found without
  // branches: the direction is random, and a mispredicted branch per step would cost more
  // than the copy itself.
  static constexpr int kStepX[4] = {-1, 0, 1, 0};
  static constexpr int kStepY[4] = {0, -1, 0, 1};
  for (int step = 0; step < 700000; ++step) {
    const int x = rng.Random(kMapColumns);
    const int y = rng.Random(kMapRows);
    const int d = rng.Random(4);
    int sx = x + kStepX[d];
    sx += (sx < 0 ? kMapColumns : 0) - (sx >= kMapColumns ? kMapColumns : 0);
    // Above row 0 and below the last row there is no cell: the source stays the cell itself.
    int sy = y + kStepY[d];
    sy = sy < 0 ? 0 : sy >= kMapRows ? kMapRows - 1 : sy;
    g.Map[x][y] = g.Map[sx][sy];
  }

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
  g.Phase = 1;
  g.TickCount = 0;
  g.ShownCs = 0;
  std::memset(g.Enemies, 0, sizeof g.Enemies);
  std::memset(g.MovedFlags, 0, sizeof g.MovedFlags);
}
