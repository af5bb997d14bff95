/*
 * Plays the enemies' part of a turn on the view's cells, i counting columns and j rows. EnemyPass
 * lets the enemies already there hit or step closer, then SpawnEnemies adds new ones, which first
 * act on the next turn. PlayerTurn must come before both, since it shifts the grid and sets the
 * spawn chances.
 */
#include "core/EnemyPass.h"

#include <cstring>

#include "core/PlayerTurn.h"
#include "platform/Random.h"
#include "presentation/PlayScreen.h"

namespace {

struct Offset {
  int dx;
  int dy;
};

// Four tries toward the player by the sector of the enemy's view cell: straight (or diagonal)
// first, then the two other approaching steps, their order chosen by a coin.
struct Tries {
  Offset t[4];
};

Tries SectorTries(int i, int j) {
  constexpr int p = kPlayerCell;
  if (i < p && j < p) return {{{1, 1}, {1, 0}, {0, 1}, {1, 0}}};
  if (i > p && j > p) return {{{-1, -1}, {-1, 0}, {0, -1}, {-1, 0}}};
  if (i < p && j > p) return {{{1, -1}, {0, -1}, {1, 0}, {0, -1}}};
  if (i > p && j < p) return {{{-1, 1}, {0, 1}, {-1, 0}, {0, 1}}};
  if (i == p && j < p) return {{{0, 1}, {1, 1}, {-1, 1}, {1, 1}}};
  if (i == p && j > p) return {{{0, -1}, {-1, -1}, {1, -1}, {-1, -1}}};
  if (j == p && i < p) return {{{1, 0}, {1, -1}, {1, 1}, {1, -1}}};
  return {{{-1, 0}, {-1, 1}, {-1, -1}, {-1, 1}}};
}

// One try of the enemy at view cell (i, j); `moved` tells whether an earlier try succeeded.
void Try(Game& g, int i, int j, Offset o, bool& moved) {
  if (moved) return;
  const int ti = i + o.dx;
  const int tj = j + o.dy;
  if (ViewTerrain(g, ti, tj) == 0 || ViewEnemy(g, ti, tj) != 0) return;
  ViewEnemy(g, ti, tj) = ViewEnemy(g, i, j);
  // Keeps the scan in EnemyPass from moving this enemy again when it reaches the new cell.
  ViewMovedFlag(g, ti, tj) = 1;
  ViewEnemy(g, i, j) = 0;
  moved = true;
}

void Hit(Game& g) {
  // On terrain 3 a hit costs 2 stamina, on terrain 1 it costs 4.
  if (g.PlayerY != kGoalRow) g.Stamina -= 5 - ViewTerrain(g, kPlayerCell, kPlayerCell);
  if (g.Stamina < 1) {
    g.Stamina = 0;
    g.Command = Commands::EndRun;
  }
  DrawStaminaBar(g);
}

void Move(Game& g, int i, int j) {
  const Tries tries = SectorTries(i, j);
  bool moved = false;
  Try(g, i, j, tries.t[0], moved);
  // Drawn even when the first try succeeded, so every Move takes one number. From 0.5 up, t[2]
  // goes before t[3], which repeats t[1].
  const double r = g.Rng->Random();
  if (r < 0.5) Try(g, i, j, tries.t[1], moved);
  Try(g, i, j, tries.t[2], moved);
  Try(g, i, j, tries.t[3], moved);
}

}  // namespace

void EnemyPass(Game& g) {
  constexpr int p = kPlayerCell;
  for (int i = -1; i <= 13; ++i)
    for (int j = -1; j <= 13; ++j) {
      if (ViewMovedFlag(g, i, j) != 0 || ViewEnemy(g, i, j) <= 0) continue;
      g.EnemyAdjacent = (i >= p - 1 && i <= p + 1 && j >= p - 1 && j <= p + 1) ? 1 : 0;
      if (g.EnemyAdjacent == 1)
        Hit(g);
      else
        Move(g, i, j);
    }
  // An enemy that the player's step pushed onto this outer ring had the pass above to come back
  // into view; those still here are dropped.
  for (int k = 0; k < 15; ++k) {
    g.Enemies[k][0] = 0;
    g.Enemies[k][14] = 0;
    g.Enemies[0][k] = 0;
    g.Enemies[14][k] = 0;
  }
  std::memset(g.MovedFlags, 0, sizeof g.MovedFlags);
}

void SpawnEnemies(Game& g) {
  struct Cell {
    int i;
    int j;
  };
  for (int n = 0; n <= 12; ++n) {
    const Cell edges[4] = {{n, 0}, {12, n}, {n, 12}, {0, n}};  // by Edges
    for (int e = Edges::Top; e <= Edges::Left; ++e) {
      int32_t& element = ViewEnemy(g, edges[e].i, edges[e].j);
      if (element != 0) continue;
      // Drawn before the terrain test, so wall cells use up numbers too. A corner lies on two
      // edges and, while empty, gets two draws.
      const double r = g.Rng->Random();
      if (r < g.SpawnChance[e] && ViewTerrain(g, edges[e].i, edges[e].j) > 0) element = 8;
    }
  }
  g.AnimFrame = 4 - g.AnimFrame;
}
