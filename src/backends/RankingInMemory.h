#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "core/Replay.h"
#include "platform/GameFiles.h"

// The ranking of a game that plays a recorded run: held in memory, empty unless set, read at
// start-up and updated by a goal's save; nothing of it reaches the disk. The sheet is the files'
// that build on it.
class RankingInMemory : public GameFiles {
 public:
  RankingInMemory();
  void LoadRecords(const std::string& path, int32_t (&times)[20], int32_t (&levels)[20]) override;
  std::string SaveRecords(const std::string& path, int32_t (&times)[20], int32_t (&levels)[20],
                          const std::function<void(bool reloaded)>& enter) override;

  // A ranking in which `r`'s goal comes out at the place it was recorded at: the places above
  // it held by runs of a higher level, the rest empty (all twenty held for a goal that took no
  // place). Empty for a run that reached no goal.
  void MakeRoomFor(const Replay& r);

  int32_t Times[20] = {};
  int32_t Levels[20] = {};  // -1: an empty entry
};
