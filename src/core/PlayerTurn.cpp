#include "core/PlayerTurn.h"

#include <cstring>

#include "core/EndOfRun.h"
#include "presentation/PlayScreen.h"

namespace {

enum Edge { Top, Right, Bottom, Left };

bool IsDirection(int32_t command) { return command >= 1 && command <= 9 && command != 5; }

// The map value of the player's neighbour in direction (dx, dy).
uint8_t TargetTerrain(const Game& g, int dx, int dy) { return ViewTerrain(g, 6 + dx, 6 + dy); }

// The edge the view moves toward gets twice the chance, the edge it leaves none.
void SetStepChances(Game& g, int dx, int dy) {
  const double b = g.BaseChance;
  g.SpawnChance[Top] = dy < 0 ? 2 * b : dy > 0 ? 0 : b;
  g.SpawnChance[Bottom] = dy > 0 ? 2 * b : dy < 0 ? 0 : b;
  g.SpawnChance[Right] = dx > 0 ? 2 * b : dx < 0 ? 0 : b;
  g.SpawnChance[Left] = dx < 0 ? 2 * b : dx > 0 ? 0 : b;
}

}  // namespace

void ShiftEnemies(Game& g, int dx, int dy) {
  int32_t moved[15][15] = {};
  for (int a = 1; a <= 13; ++a)
    for (int b = 1; b <= 13; ++b) moved[a - dx][b - dy] = g.Enemies[a][b];
  std::memcpy(g.Enemies, moved, sizeof moved);
}

void StrikeEnemy(Game& g) {
  const int dx = CommandDx(g.Command);
  const int dy = CommandDy(g.Command);
  int32_t& target = g.Enemies[7 + dx][7 + dy];
  if (target > 0) target -= 5 - TargetTerrain(g, dx, dy);
  g.BumpColor = target >= 1 ? Color::Red : Color::Black;
}

void PlayerTurn(Game& g) {
  g.TurnResult = 0;
  if (IsDirection(g.Command) && TargetTerrain(g, CommandDx(g.Command), CommandDy(g.Command)) == 0)
    g.TurnResult = -1;
  if (g.Command == 0) g.TurnResult = -1;
  if (g.Command == kCommandEndRun && g.Phase != 1) GameOver(g, true);
  if (g.Phase == 1) g.TurnResult = -1;
  if (g.TurnResult != 0) return;

  for (double& chance : g.SpawnChance) chance = g.BaseChance;
  if (IsDirection(g.Command)) {
    const int dx = CommandDx(g.Command);
    const int dy = CommandDy(g.Command);
    if (TargetTerrain(g, dx, dy) > 0 && g.Enemies[7 + dx][7 + dy] == 0) {
      g.PlayerX += dx;
      g.PlayerY += dy;
      g.TurnResult = 1;
      SetStepChances(g, dx, dy);
      ShiftEnemies(g, dx, dy);
    }
  }
  if (g.Command == 5) {
    g.TurnResult = 1;
    g.Stamina = g.Stamina + 2 > kMaxStamina ? kMaxStamina : g.Stamina + 2;
    DrawStaminaBar(g);
  }

  if (g.TurnResult == 0) StrikeEnemy(g);
  for (int a = 6; a <= 8; ++a)
    for (int b = 6; b <= 8; ++b)
      if (g.Enemies[a][b] < 0) g.Enemies[a][b] = 0;
}
