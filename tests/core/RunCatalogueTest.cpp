#include <gtest/gtest.h>

#include <sstream>

#include "CatalogueRuns.h"
#include "support/TestSupport.h"

// Whole runs played through the form from the title to the screen that follows their end, one
// line per key press, written as text and compared with the kept catalogue. It shows that what
// the rules do and which screen the player is shown stay the same while the code moves around.

using catalogue::Player;
using catalogue::RunPlan;
using catalogue::Session;
using catalogue::Sessions;

TEST(RunCatalogue, PlayedRunsMatchTheCatalogue) {
  std::ostringstream now;
  now << "# label, Scene, Phase, Command, TurnResult, Level, PlayerX,PlayerY, Stamina, AnimFrame,"
         " ElapsedCs, LastRank, the blow's frame, enemies as column,row:strength of the 15 x 15"
         " grid\n\n";
  for (const Session& s : Sessions()) {
    SCOPED_TRACE(s.What);
    now << "== " << s.What << " (seed " << s.Seed << ")\n";
    Player p(s, now);
    for (const RunPlan& run : s.Runs) p.Play(run);
    if (s.VisitRankingAndQuit) p.VisitRankingAndQuit();
    p.Finish();
    now << "\n";
  }
  CheckCatalogue(now.str(), KYU_RUN_CATALOGUE);
}
