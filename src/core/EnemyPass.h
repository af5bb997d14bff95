#pragma once
#include "state/Game.h"

// Every enemy acts once: a hit when next to the player, else a step toward the player.
void EnemyPass(Game& g);
// New enemies on the view's edges by this turn's chances, then the animation flip.
void SpawnEnemies(Game& g);
