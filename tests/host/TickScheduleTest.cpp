// The timer's schedule: the grid, ticks dropped behind a handler, ticks slept through and run
// on waking; and, against the game, that a loop sleeping through the ticks the game calls
// silent shows at every point of the grid what a loop ticking at each of them shows.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "backends/Host.h"
#include "backends/TickSchedule.h"
#include "backends/headless/Headless.h"
#include "core/FrameTick.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "platform/VirtualKeys.h"
#include "records/SystemFiles.h"
#include "state/Game.h"
#include "support/TestSupport.h"

namespace {

TickOutlook Silent(int32_t n) {
  TickOutlook o;
  o.Silent = n;
  return o;
}

TickOutlook Quiet(int32_t ms) {
  TickOutlook o;
  o.QuietMs = ms;
  return o;
}

TEST(TickSchedule, KeepsItsGridDropsWhatAHandlerHeldAndRunsWhatItSleptThrough) {
  struct Step {
    enum { Due, Plan, Resume, Handler } what;
    int32_t at;
    TickOutlook outlook;
    int32_t expect;  // ticks due, or the wait planned
  };
  const TickOutlook never{false, 0, 0};
  const struct {
    const char* what;
    int32_t start;
    std::vector<Step> steps;
  } cases[] = {
      {"the first tick at once, then one every kTickMs",
       0,
       {{Step::Due, 0, {}, 1},
        {Step::Due, 32, {}, 0},
        {Step::Due, 33, {}, 1},
        {Step::Due, 66, {}, 1}}},
      {"behind a handler one late tick runs and the others due are dropped",
       0,
       {{Step::Due, 0, {}, 1},
        {Step::Due, 140, {}, 1},
        {Step::Due, 164, {}, 0},
        {Step::Due, 165, {}, 1}}},
      {"asleep through silent ticks: woken for the one that shows, all run",
       0,
       {{Step::Due, 0, {}, 1},
        {Step::Plan, 0, Silent(5), 198},
        {Step::Due, 198, {}, 6},
        {Step::Plan, 198, {}, 33}}},
      {"woken early by an event: the silent ones due so far run first",
       0,
       {{Step::Due, 0, {}, 1},
        {Step::Plan, 0, Silent(5), 198},
        {Step::Due, 100, {}, 3},
        {Step::Plan, 100, Silent(2), 98},
        {Step::Due, 198, {}, 3}}},
      {"woken late: up to the tick planned for, the rest dropped",
       0,
       {{Step::Due, 0, {}, 1},
        {Step::Plan, 0, Silent(2), 99},
        {Step::Due, 500, {}, 3},
        {Step::Due, 527, {}, 0},
        {Step::Due, 528, {}, 1}}},
      {"a handler voids the plan",
       0,
       {{Step::Due, 0, {}, 1},
        {Step::Plan, 0, Silent(5), 198},
        {Step::Handler, 0, {}, 0},
        {Step::Due, 198, {}, 1}}},
      {"quiet until a time: woken at the first grid point from it",
       0,
       {{Step::Due, 0, {}, 1}, {Step::Plan, 10, Quiet(950), 980}, {Step::Due, 990, {}, 30}}},
      {"quiet for less than a tick, or silent none: the next grid point",
       0,
       {{Step::Due, 0, {}, 1}, {Step::Plan, 20, Quiet(5), 13}, {Step::Plan, 20, {}, 13}}},
      {"no tick matters: no wake", 0, {{Step::Due, 0, {}, 1}, {Step::Plan, 5, never, -1}}},
      {"ticks matter again: the grid resumes after the event",
       0,
       {{Step::Due, 0, {}, 1},
        {Step::Resume, 1000, {}, 0},
        {Step::Due, 1022, {}, 0},
        {Step::Due, 1023, {}, 1}}},
      {"across the clock's wrap",
       INT32_MAX - 40,
       {{Step::Due, INT32_MAX - 40, {}, 1},
        {Step::Plan, INT32_MAX - 40, Silent(2), 99},
        {Step::Due, INT32_MIN + 58, {}, 3},
        {Step::Due, INT32_MIN + 91, {}, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TickSchedule s;
    s.Start(c.start);
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.at);
      switch (step.what) {
        case Step::Due: EXPECT_EQ(s.Due(step.at).Count, step.expect); break;
        case Step::Plan: EXPECT_EQ(s.Plan(step.at, step.outlook), step.expect); break;
        case Step::Resume: s.Resume(step.at); break;
        case Step::Handler: s.HandlerRan(); break;
      }
    }
  }
}

// A game of its own over the files of the current directory.
struct Loop : HostBackEnd {
  Loop() : host(window, rng, clock, files, *this) {}
  void ShowErrorBox(const std::string& message) override { errors.push_back(message); }
  void Terminate() override {}
  TCanvas window{kClientWidth, kClientHeight, Color::ButtonFace, &CodeGlyphs()};
  RandomGenerator rng;
  ManualClock clock;
  SystemFiles files;
  std::vector<std::string> errors;
  Host host;
};

bool SameCanvas(const TCanvas& a, const TCanvas& b) {
  return std::memcmp(a.Pixels(), b.Pixels(), size_t(kClientWidth) * kClientHeight * 4) == 0;
}

TEST(TickLoop, SleepingThroughSilentTicksShowsWhatTickingAtEveryGridPointShows) {
  ScratchDir dir;
  SeedGameFiles(dir);
  Loop every, sleeper;
  for (Loop* l : {&every, &sleeper}) {
    ASSERT_TRUE(l->host.Create());
    l->rng.Seed(7);
    l->host.Shown(true);
  }
  // Off the grid: a level chosen, a run started, steps in its countdown and its timed part,
  // given up, the game over's wait, the ranking and back.
  const struct {
    int32_t at;
    uint16_t key;
  } keys[] = {{10, VK::Right},    {1007, VK::F1}, {2100, VK::Up},     {4011, VK::Up},
              {4500, VK::Left},   {6203, VK::Up}, {8004, VK::Escape}, {12505, VK::F2},
              {13009, VK::Space}, {13500, VK::F1}};
  const int32_t end = 15000;
  size_t next = 0;
  int32_t wakeAt = 0;  // the sleeper's next wake, -1 for none
  int wakes = 0, timedWakes = 0;
  for (int32_t t = 0; t <= end; ++t) {
    const bool grid = t % kTickMs == 0;
    const bool key = next < std::size(keys) && keys[next].at == t;
    if (!grid && !key && t != wakeAt) continue;
    every.clock.Now = sleeper.clock.Now = static_cast<uint32_t>(t);
    if (grid && LookAhead(every.host.State()).Matter) every.host.Tick();
    for (int n = 0; t == wakeAt; ++n) {
      ASSERT_LT(n, 200) << "the sleeper keeps waking at " << t;
      sleeper.host.RunDueTicks();
      ++wakes;
      timedWakes +=
          sleeper.host.State().Phase == Phases::Timed && sleeper.host.State().Scene == Scenes::Run;
      const int32_t wait = sleeper.host.TicksWaitMs();
      wakeAt = wait < 0 ? -1 : t + wait;
    }
    if (key) {
      sleeper.host.RunDueTicks();
      every.host.Key(keys[next].key);
      sleeper.host.Key(keys[next].key);
      ++next;
      const int32_t wait = sleeper.host.TicksWaitMs();
      wakeAt = wait < 0 ? -1 : t + wait;
    }
    ASSERT_EQ(every.host.State().Scene, sleeper.host.State().Scene) << "at " << t;
    ASSERT_TRUE(SameCanvas(every.window, sleeper.window)) << "the screens differ at " << t;
  }
  EXPECT_EQ(next, std::size(keys));
  EXPECT_EQ(sleeper.host.State().Phase, Phases::Countdown) << "the last run still counting down";
  EXPECT_TRUE(every.errors.empty());
  // The timed part of the first run lasted from about 3.3 s to 8 s: a wake a second there.
  EXPECT_LE(timedWakes, 6);
  EXPECT_LE(wakes, 2 * end / 1000) << "at most two wake-ups a second";
}

// What LookAhead calls silent changes nothing on the screen, and the tick after it does.
TEST(TickLoop, TheTicksCalledSilentPresentNothingAndTheNextOneShows) {
  ScratchDir dir;
  SeedGameFiles(dir);
  struct {
    const char* what;
    int32_t scene, phase, tickCount;
    int32_t elapsedMs;  // for the timed run
  } const cases[] = {
      {"countdown from its start", Scenes::Run, Phases::Countdown, 0, 0},
      {"countdown after its first draw", Scenes::Run, Phases::Countdown, 1, 0},
      {"countdown before 2", Scenes::Run, Phases::Countdown, 12, 0},
      {"countdown before Go", Scenes::Run, Phases::Countdown, 69, 0},
      {"the game over's wait", Scenes::GameOverWait, Phases::Timed, 0, 0},
      {"the game over's wait near its end", Scenes::GameOverWait, Phases::Timed, 98, 0},
      {"the goal's wait", Scenes::GoalWait, Phases::Timed, 0, 0},
      {"the goal's wait at its end", Scenes::GoalWait, Phases::Timed, 149, 0},
      {"the clock early in a second", Scenes::Run, Phases::Timed, 0, 1010},
      {"the clock just before a second", Scenes::Run, Phases::Timed, 0, 61980},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessGame h{CodeGlyphs()};
    ASSERT_TRUE(h.Create(5));
    h.Tick();
    h.Key(VK::F1);
    Game& g = h.G;
    if (c.phase == Phases::Countdown) {
      h.Tick(c.tickCount);  // counted down so far
    } else {
      h.Tick(71);  // the countdown done: a run on the screen
      g.Scene = c.scene;
      g.TickCount = c.tickCount;
      g.StartMs = h.Clock.NowMs() - c.elapsedMs;
      g.ShownCs = -1;
      if (c.scene == Scenes::Run) h.Tick();  // the clock drawn as it stands
    }
    const TickOutlook o = LookAhead(g);
    ASSERT_TRUE(o.Matter);
    const std::vector<TColor> before = h.Screen;
    int ticks = 0;
    for (; ticks < o.Silent || int32_t((ticks + 1) * kTickMs) < o.QuietMs; ++ticks) {
      h.Clock.Advance(kTickMs);
      h.Tick();
      ASSERT_TRUE(h.Screen == before) << "tick " << ticks + 1 << " of the silent ones showed";
    }
    const int32_t scene = g.Scene;
    h.Clock.Advance(kTickMs);
    h.Tick();
    EXPECT_TRUE(h.Screen != before || g.Scene != scene) << "the tick after " << ticks;
  }
  TickOutlook title = LookAhead(Game{});
  EXPECT_TRUE(title.Matter) << "the title still to draw";
  Game shown;
  for (const int32_t s : {Scenes::Title, Scenes::Ranking}) {
    shown.Scene = s;
    EXPECT_FALSE(LookAhead(shown).Matter);
  }
}

// Each tick runs with the clock at the time it fell due on the grid, so a loop that wakes a
// few ms late, as every system's does, shows and counts what one waking on time shows: the same
// screens after every key, the same clock, and the same start and clear time of a run.
TEST(TickLoop, ALoopWakingLateRunsWhatOneWakingOnTimeRuns) {
  ScratchDir dir;
  SeedGameFiles(dir);
  Loop onTime, late;
  for (Loop* l : {&onTime, &late}) {
    ASSERT_TRUE(l->host.Create());
    l->rng.Seed(7);
    l->host.Shown(true);
  }
  std::vector<std::pair<int32_t, uint16_t>> keys = {{10, VK::Right}, {1007, VK::F1}};
  for (int32_t at = 3400; at < 14000; at += 217 + at % 173) keys.push_back({at, VK::Up});
  keys.push_back({14000, VK::Escape});
  uint32_t dice = 5;
  const auto lateBy = [&] {
    dice = dice * 1664525u + 1013904223u;
    return static_cast<int32_t>((dice >> 8) % 4);
  };
  int32_t wakeOnTime = 0, wakeLate = 0;
  const auto wake = [&](Loop& l, int32_t t, int32_t& wakeAt, bool isLate) {
    l.clock.Now = static_cast<uint32_t>(t);
    l.host.RunDueTicks();
    const int32_t wait = l.host.TicksWaitMs();
    wakeAt = wait < 0 ? -1 : t + wait + (isLate ? lateBy() : 0);
  };
  size_t next = 0;
  for (int32_t t = 0; next < keys.size(); ++t) {
    for (int n = 0; t == wakeOnTime; ++n) {
      ASSERT_LT(n, 200);
      wake(onTime, t, wakeOnTime, false);
    }
    for (int n = 0; t == wakeLate; ++n) {
      ASSERT_LT(n, 200);
      wake(late, t, wakeLate, true);
    }
    if (keys[next].first != t) continue;
    for (Loop* l : {&onTime, &late}) {
      l->clock.Now = static_cast<uint32_t>(t);
      l->host.RunDueTicks();
      l->host.Key(keys[next].second);
    }
    wake(onTime, t, wakeOnTime, false);
    wake(late, t, wakeLate, true);
    const Game &a = onTime.host.State(), &b = late.host.State();
    ASSERT_EQ(a.Scene, b.Scene) << "after the key at " << t;
    ASSERT_EQ(a.TickCount, b.TickCount) << "after the key at " << t;
    ASSERT_EQ(a.StartMs, b.StartMs) << "after the key at " << t;
    ASSERT_EQ(a.ElapsedCs, b.ElapsedCs) << "after the key at " << t;
    ASSERT_TRUE(SameCanvas(onTime.window, late.window)) << "the screens differ at " << t;
    ++next;
  }
  EXPECT_EQ(onTime.host.State().Scene, Scenes::GameOverWait) << "the run given up at last";
  EXPECT_GT(onTime.host.State().ElapsedCs, 900) << "the clock ran through the run";
}

}  // namespace
