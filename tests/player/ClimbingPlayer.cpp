/*
 * A breadth-first search outward from the goal row counts the steps to the cells it reaches, and a
 * plan follows those counts down one neighbour at a time. The search ignores enemies, so
 * CarefulCommand deals with adjacent ones before asking the plan.
 */
#include "player/ClimbingPlayer.h"

#include "core/PlayerTurn.h"
#include "state/Game.h"

std::vector<int> StepsToGoal(const Game& g) {
  std::vector<int> ways(kMapColumns * kMapRows, -1);
  std::vector<int> queue;
  for (int x = 0; x < kMapColumns; ++x)
    if (g.Map[x][kGoalRow] > 0) {
      ways[x * kMapRows + kGoalRow] = 0;
      queue.push_back(x * kMapRows + kGoalRow);
    }
  for (size_t k = 0; k < queue.size(); ++k) {
    const int x = queue[k] / kMapRows, y = queue[k] % kMapRows;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) {
        // Adding kMapColumns keeps the remainder from going negative: column 0 with dx -1 gives
        // kMapColumns - 1.
        const int nx = (x + dx + kMapColumns) % kMapColumns, ny = y + dy;
        if (ny < kGoalRow || ny > kStartRow || g.Map[nx][ny] == 0) continue;
        // Cells are queued in order of distance, so a cell's first count is its smallest and must
        // stay.
        if (ways[nx * kMapRows + ny] >= 0) continue;
        ways[nx * kMapRows + ny] = ways[queue[k]] + 1;
        queue.push_back(nx * kMapRows + ny);
      }
  }
  return ways;
}

int32_t ClimbingPlan::NextStep(const Game& g) const {
  if (ways_.empty()) return Commands::Nothing;
  int32_t best = Commands::Nothing;
  int bestWays = 0;
  for (int32_t c : {Commands::Up, Commands::UpLeft, Commands::UpRight, Commands::Left,
                    Commands::Right, Commands::DownLeft, Commands::Down, Commands::DownRight}) {
    const int x = (g.PlayerX + CommandDx(c)) % kMapColumns, y = g.PlayerY + CommandDy(c);
    const int w = ways_[x * kMapRows + y];
    // Only a strictly smaller count replaces the choice: with Up and UpLeft both at 4, Up stays.
    if (w >= 0 && (best == Commands::Nothing || w < bestWays)) best = c, bestWays = w;
  }
  return best;
}

int32_t CarefulCommand(const Game& g, const ClimbingPlan& plan) {
  for (int32_t c : {Commands::Up, Commands::UpLeft, Commands::UpRight, Commands::Left,
                    Commands::Right, Commands::DownLeft, Commands::DownRight, Commands::Down})
    if (ViewEnemy(g, kPlayerCell + CommandDx(c), kPlayerCell + CommandDy(c)) > 0) return c;
  // Tested after the enemies, so at stamina 5 an adjacent enemy is still struck.
  if (g.Stamina < 20) return Commands::Rest;
  return plan.NextStep(g);
}
