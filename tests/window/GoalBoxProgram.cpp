// The real game in its window, set two steps below the goal of a timed run with no enemy to
// come, and with every write of the records file failing: two Up keys reach the goal, whose
// save fails, so the error box stands over the goal screen while the test looks at it. With
// KYU_GOAL_SAVES set the writes succeed, for a goal whose save itself is looked at.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "backends/sdl/SdlApp.h"
#include "core/NewGame.h"
#include "platform/Clock.h"
#include "presentation/PlayScreen.h"
#include "records/RecordsCalls.h"
#include "state/Game.h"

int main() {
  if (!std::getenv("KYU_GOAL_SAVES"))
    RecordsSystem.Write = [](int, const void*, size_t) -> ssize_t {
      errno = ENOSPC;
      return -1;
    };
  return RunDesktop([](Host& host) {
    Game& g = host.State();
    NewGame(g);
    for (auto& column : g.Map)
      for (int y = 0; y < kMapRows; ++y) column[y] = y < 6 || y > 256 ? 0 : 2;
    std::memset(g.Enemies, 0, sizeof g.Enemies);
    g.BaseChance = 0;
    g.PlayerY = 8;
    g.Phase = 2;
    g.TickCount = 0;
    g.StartMs = g.Clock->NowMs();
    PaintPlayScreen(g);
  });
}
