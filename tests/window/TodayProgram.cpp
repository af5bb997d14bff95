// The real game in its window, today's strip told by a clock set to KYU_TODAY_MS. With
// --plan FILE it writes instead a day the careful climber takes to the goal, from 2026-12-19 on:
// nine hours into that day in ms, the X key names of its climb on the cursor block, and the day.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "backends/headless/Headless.h"
#include "backends/headless/Playback.h"
#include "backends/sdl/SdlApp.h"
#include "core/KeyTable.h"
#include "core/Replay.h"
#include "core/TodaysStrip.h"
#include "platform/Clock.h"
#include "platform/VirtualKeys.h"
#include "player/ClimbingPlayer.h"
#include "state/Game.h"

namespace {

// The cursor block's keys by command 1..9 as X names them, Num Lock off (84: the keypad's 5).
constexpr const char* kKeys[10] = {"",   "End",   "Down", "Next", "Left",
                                   "84", "Right", "Home", "Up",   "Prior"};

int Plan(const char* path) {
  for (int k = 0; k < 40; ++k) {
    const StripDay d = DayOfNumber(DayNumber({2026, 12, 19}) + k);
    PlainGlyphs glyphs;
    PlaybackFiles files;
    HeadlessGame h(glyphs, files, true);
    if (!h.Create()) return 1;
    h.G.Level = DayLevel(d, Replay::kRulesVersion);
    h.Tick();
    h.Rng.Seed(DaySeed(d, Replay::kRulesVersion));
    h.Key(VK::F1);
    const ClimbingPlan plan(h.G);
    h.Tick(70);
    std::string keys;
    for (int n = 0; h.G.Scene == Scenes::Run && n < 4000; ++n) {
      const int32_t c = CarefulCommand(h.G, plan);
      keys += std::string(keys.empty() ? "" : " ") + kKeys[c];
      h.Key(CommandKey(0, c));
    }
    if (h.G.Scene != Scenes::GoalWait) continue;
    std::ofstream out(path);
    out << DayStartMs(d) + 9 * 3600000LL << "\n" << keys << "\n" << DayText(d) << "\n";
    return out.good() ? 0 : 1;
  }
  std::fprintf(stderr, "no day the climber climbs\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--plan") == 0) return Plan(argv[2]);
  static ManualWallClock wall;
  const char* ms = std::getenv("KYU_TODAY_MS");
  wall.Now = ms ? std::strtoll(ms, nullptr, 10) : 0;
  return RunDesktop([](Host& host) { host.SetWallClock(wall); });
}
