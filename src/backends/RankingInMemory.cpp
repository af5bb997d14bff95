/*
 * Keeps twenty times and levels in two arrays that a load copies out and a save copies back after
 * its callback has edited them; no path is used.
 */
#include "backends/RankingInMemory.h"

RankingInMemory::RankingInMemory() {
  for (int32_t& level : Levels) level = -1;
}

void RankingInMemory::LoadRecords(const std::string&, int32_t (&times)[20], int32_t (&levels)[20]) {
  for (int n = 0; n < 20; ++n) times[n] = Times[n], levels[n] = Levels[n];
}

std::string RankingInMemory::SaveRecords(const std::string&, int32_t (&times)[20],
                                         int32_t (&levels)[20],
                                         const std::function<void(bool reloaded)>& enter) {
  LoadRecords("", times, levels);
  enter(true);
  for (int n = 0; n < 20; ++n) Times[n] = times[n], Levels[n] = levels[n];
  return {};
}

void RankingInMemory::MakeRoomFor(const Replay& r) {
  int ahead = 0;
  // Place 3 puts two runs ahead; a goal placed outside 1 to 20 puts twenty there, a run without
  // one none.
  if (r.Result == ReplayResult::Goal) ahead = r.Place >= 1 && r.Place <= 20 ? r.Place - 1 : 20;
  for (int n = 0; n < 20; ++n) {
    // A higher level ranks ahead whatever its time.
    Times[n] = 0;
    Levels[n] = n < ahead ? r.Level + 1 : -1;
  }
}
