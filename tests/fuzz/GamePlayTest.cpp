#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FuzzGame.h"
#include "support/FileBytes.h"

// The game fuzzer searches from its corpus, so the corpus itself must already start runs,
// give up or lose some and reach goals, whose saves are checked on the way: some of them failing,
// some keeping an unreadable data.dat aside.
TEST(GameFuzzCorpus, ReachesGoalsAndGameOvers) {
  GamePlay total;
  int inputs = 0;
  for (const auto& e : std::filesystem::directory_iterator(KYU_GAME_CORPUS)) {
    const std::string b = ReadFileBytes(e.path());
    const GamePlay p = PlayGame(reinterpret_cast<const uint8_t*>(b.data()), b.size());
    total.Runs += p.Runs;
    total.Goals += p.Goals;
    total.GameOvers += p.GameOvers;
    total.FailedSaves += p.FailedSaves;
    total.KeptFiles += p.KeptFiles;
    ++inputs;
  }
  ASSERT_GT(inputs, 0) << "no inputs in " KYU_GAME_CORPUS;
  EXPECT_GT(total.Runs, 0);
  EXPECT_GT(total.Goals, 0);
  EXPECT_GT(total.GameOvers, 0);
  EXPECT_GT(total.FailedSaves, 0);
  EXPECT_GT(total.KeptFiles, 0);
}
