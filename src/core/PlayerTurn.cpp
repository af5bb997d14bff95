#include "core/PlayerTurn.h"

#include <cstring>

#include "core/EndOfRun.h"
#include "presentation/PlayScreen.h"

namespace {

bool IsDirection(int32_t command) {
  return command >= Commands::DownLeft && command <= Commands::UpRight && command != Commands::Rest;
}

// The map value of the player's neighbour in direction (dx, dy).
uint8_t TargetTerrain(const Game& g, int dx, int dy) {
  return ViewTerrain(g, kPlayerCell + dx, kPlayerCell + dy);
}

// The enemy on the player's neighbour in direction (dx, dy).
int32_t& TargetEnemy(Game& g, int dx, int dy) {
  return ViewEnemy(g, kPlayerCell + dx, kPlayerCell + dy);
}

// The edge the view moves toward gets twice the chance, the edge it leaves none.
void SetStepChances(Game& g, int dx, int dy) {
  const double b = g.BaseChance;
  g.SpawnChance[Edges::Top] = dy < 0 ? 2 * b : dy > 0 ? 0 : b;
  g.SpawnChance[Edges::Bottom] = dy > 0 ? 2 * b : dy < 0 ? 0 : b;
  g.SpawnChance[Edges::Right] = dx > 0 ? 2 * b : dx < 0 ? 0 : b;
  g.SpawnChance[Edges::Left] = dx < 0 ? 2 * b : dx > 0 ? 0 : b;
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
  int32_t& target = TargetEnemy(g, dx, dy);
  if (target > 0) target -= 5 - TargetTerrain(g, dx, dy);
  g.BumpColor = target >= 1 ? Color::Red : Color::Black;
}

void PlayerTurn(Game& g) {
  // A turn unless the gate finds otherwise; it stays a blow when no step or rest follows.
  g.TurnResult = TurnResults::Blow;
  if (IsDirection(g.Command) && TargetTerrain(g, CommandDx(g.Command), CommandDy(g.Command)) == 0)
    g.TurnResult = TurnResults::NoTurn;
  if (g.Command == Commands::Nothing) g.TurnResult = TurnResults::NoTurn;
  if (g.Command == Commands::EndRun && g.Phase != Phases::Countdown) GameOver(g, true);
  if (g.Phase == Phases::Countdown) g.TurnResult = TurnResults::NoTurn;
  if (g.TurnResult != TurnResults::Blow) return;

  for (double& chance : g.SpawnChance) chance = g.BaseChance;
  if (IsDirection(g.Command)) {
    const int dx = CommandDx(g.Command);
    const int dy = CommandDy(g.Command);
    if (TargetTerrain(g, dx, dy) > 0 && TargetEnemy(g, dx, dy) == 0) {
      g.PlayerX += dx;
      g.PlayerY += dy;
      g.TurnResult = TurnResults::Acted;
      SetStepChances(g, dx, dy);
      ShiftEnemies(g, dx, dy);
    }
  }
  if (g.Command == Commands::Rest) {
    g.TurnResult = TurnResults::Acted;
    g.Stamina = g.Stamina + 2 > kMaxStamina ? kMaxStamina : g.Stamina + 2;
    DrawStaminaBar(g);
  }

  if (g.TurnResult == TurnResults::Blow) StrikeEnemy(g);
  for (int i = kPlayerCell - 1; i <= kPlayerCell + 1; ++i)
    for (int j = kPlayerCell - 1; j <= kPlayerCell + 1; ++j)
      if (int32_t& e = ViewEnemy(g, i, j); e < 0) e = 0;
}
