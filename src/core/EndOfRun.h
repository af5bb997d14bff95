#pragma once
#include <cstdint>

#include "state/Game.h"

void GameOver(Game& g, bool redrawBand);
void ReachGoal(Game& g);
// The last try for this copy's goals whose save failed, as the program ends: entered into the
// ranking the file holds then and written. Throws FileError when that fails too.
void SaveUnsavedRuns(Game& g);
// The place 1..20 a run would take in the ranking, 21 when it takes none.
int32_t FindPlace(const Game& g, int32_t level, int32_t time);
void InsertRecord(Game& g, int32_t place, int32_t level, int32_t time);

// Another copy of the game stored `times` and `levels` (kRankCount each) as the ranking: they
// become this game's, unless a goal's place is on show, which stays marked on the ranking it
// was entered in until the ranking's screen has come; false then.
bool TakeStoredRanking(Game& g, const int32_t* times, const int32_t* levels);
