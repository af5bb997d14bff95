#pragma once
#include "state/Game.h"

// The rules every state must keep, checked after each event by the soak test and the game
// fuzzer.

// The first rule of a turn that the state breaks, or null: the enemy grid's ring empty, no
// negative strength, no moved mark left, the player's cell free, and in a run the row within
// 6..256 and stamina within 0..50.
inline const char* BrokenTurnRule(const Game& g) {
  for (int a = 0; a < 15; ++a)
    for (int b = 0; b < 15; ++b) {
      const bool ring = a == 0 || a == 14 || b == 0 || b == 14;
      if (ring && g.Enemies[a][b] != 0) return "an enemy left in the ring";
      if (g.Enemies[a][b] < 0) return "a negative strength";
      if (g.MovedFlags[a][b] != 0) return "a moved mark left";
    }
  if (g.Enemies[kPlayerCell + 1][kPlayerCell + 1] != 0) return "an enemy on the player's cell";
  if (g.Phase == Phases::NotStarted) return nullptr;
  if (g.PlayerY < kGoalRow || g.PlayerY > kStartRow) return "row outside 6..256";
  if (g.Stamina < 0 || g.Stamina > kMaxStamina) return "stamina outside 0..50";
  return nullptr;
}

// The ranking out of order: a lower level before a higher one, a longer time before a shorter
// one at the same level, or an entry after an empty one. Null when it is in order.
inline const char* BrokenRankingOrder(const Game& g) {
  for (int n = 1; n < kRankCount; ++n) {
    const int32_t la = g.RankLevels[n - 1], lb = g.RankLevels[n];
    if (lb < 0) continue;
    if (la < 0) return "an entry after an empty one";
    if (la < lb) return "a lower level before a higher one";
    if (la == lb && g.RankTimes[n - 1] > g.RankTimes[n]) return "a longer time first";
  }
  return nullptr;
}
