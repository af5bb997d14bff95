#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "CatalogueRuns.h"
#include "backends/headless/Headless.h"
#include "backends/headless/Playback.h"
#include "core/KeyTable.h"
#include "core/Replay.h"
#include "platform/FileError.h"
#include "platform/VirtualKeys.h"
#include "presentation/ReplayScreen.h"
#include "records/SystemFiles.h"
#include "state/Game.h"
#include "support/FileBytes.h"
#include "support/TestSupport.h"

// Runs recorded live by the host and played back from their replays alone: the same frames
// after every event, and a check that names what went otherwise.

namespace {

uint64_t CanvasHash(const TCanvas& c) {
  uint64_t h = 0xcbf29ce484222325ULL;
  const uint32_t* p = c.Pixels();
  for (size_t n = 0, end = static_cast<size_t>(c.Width()) * c.Height(); n < end; ++n)
    h = (h ^ p[n]) * 0x100000001b3ULL;
  return h;
}

// The same of a window's pixels but those under a playback's mark.
uint64_t OutsideMarkHash(const uint32_t* p) {
  uint64_t h = 0xcbf29ce484222325ULL;
  const TRect& m = kReplayMarkArea;
  for (int y = 0; y < kClientHeight; ++y)
    for (int x = 0; x < kClientWidth; ++x)
      if (x < m.Left || x >= m.Right || y < m.Top || y >= m.Bottom)
        h = (h ^ p[size_t(y) * kClientWidth + x]) * 0x100000001b3ULL;
  return h;
}

// A recorded run with the live canvas's hash after each of its events, the events after which
// the live window was repainted (a repaint is no event of the rules, but it changes pixels:
// the clock shows 0 until its next second), and the ranking the game held at its F1.
struct LiveRun {
  Replay Run;
  std::vector<uint64_t> Frames;
  std::vector<uint64_t> OutsideMark;  // the frames but for a playback's mark
  std::vector<size_t> RepaintsAfter;
  int32_t Times[kRankCount] = {};
  int32_t Levels[kRankCount] = {};
};

// The playback's files with the catalogue's test sheet (gra.bmp of the current directory)
// and the ranking the live run started from.
class CatalogueFiles : public PlaybackFiles {
 public:
  explicit CatalogueFiles(const LiveRun& live) {
    for (int n = 0; n < kRankCount; ++n) Times[n] = live.Times[n], Levels[n] = live.Levels[n];
  }
  void LoadBmp(const std::string&, const std::string& name, TBitmap& bitmap) override {
    SystemFiles().LoadBmp("gra.bmp", name, bitmap);
  }
};

// The catalogue's sessions played with recording on (and the window repainted now and then, or
// never); each run's frames checked against its playback while the session's files are there.
// The runs, in session order.
std::vector<LiveRun> RecordCatalogue(bool repainted) {
  std::vector<LiveRun> replays;
  for (const catalogue::Session& s : catalogue::Sessions()) {
    SCOPED_TRACE(s.What);
    std::ostringstream ignored;
    catalogue::Player p(s, ignored);
    p.Repaints = repainted;
    HeadlessGame& h = p.Headless();
    std::vector<LiveRun> runs;
    LiveRun now;
    p.AfterEvent = [&](bool repaint) {
      if (repaint) {
        if (h.Recording()) now.RepaintsAfter.push_back(now.Frames.size() - 1);
        return;
      }
      Replay r;
      const bool ended = h.TakeReplay(r);
      if (!ended && !h.Recording()) return;
      if (now.Frames.empty()) {
        for (int n = 0; n < kRankCount; ++n)
          now.Times[n] = h.G.RankTimes[n], now.Levels[n] = h.G.RankLevels[n];
      }
      now.Frames.push_back(CanvasHash(h.Window));
      now.OutsideMark.push_back(OutsideMarkHash(h.Window.Pixels()));
      if (!ended) return;
      now.Run = std::move(r);
      runs.push_back(now);
      now = LiveRun{};
    };
    for (const catalogue::RunPlan& run : s.Runs) p.Play(run);
    if (s.VisitRankingAndQuit) p.VisitRankingAndQuit();
    p.Finish();
    EXPECT_FALSE(h.Recording());
    EXPECT_EQ(runs.size(), s.Runs.size()) << "one replay per run";
    for (LiveRun& live : runs) {
      const Replay& r = live.Run;
      SCOPED_TRACE("level " + std::to_string(r.Level));
      EXPECT_EQ(r.Events.size(), live.Frames.size()) << "one event per key and tick";
      CatalogueFiles files(live);
      std::vector<uint64_t> played;
      PlaybackOptions o;
      o.Glyphs = &CodeGlyphs();
      o.Files = &files;
      o.CheckPlace = true;
      size_t repaints = 0;
      o.AfterEvent = [&](size_t n, HeadlessGame& g) {
        played.push_back(CanvasHash(g.Window));
        for (; repaints < live.RepaintsAfter.size() && live.RepaintsAfter[repaints] == n;
             ++repaints)
          g.Paint();
      };
      const ReplayCheck c = PlayReplay(r, o);
      EXPECT_TRUE(c.Ok) << ::testing::PrintToString(c.Differences);
      size_t same = 0;
      while (same < played.size() && same < live.Frames.size() && played[same] == live.Frames[same])
        ++same;
      EXPECT_TRUE(same == played.size() && same == live.Frames.size())
          << "the frame after event " << same << " of " << live.Frames.size() << " differs";
      replays.push_back(std::move(live));
    }
  }
  return replays;
}

const std::vector<Replay>& Catalogue() {
  static const std::vector<Replay> replays = [] {
    std::vector<Replay> r;
    for (LiveRun& live : RecordCatalogue(true)) r.push_back(std::move(live.Run));
    return r;
  }();
  return replays;
}

std::vector<std::string> Named(const ReplayCheck& c) {
  std::vector<std::string> names;
  for (const std::string& d : c.Differences) names.push_back(d.substr(0, d.find(':')));
  return names;
}

}  // namespace

TEST(Playback, CatalogueRunsPlayBackFrameForFrameAndWithoutTheGamesFiles) {
  const std::vector<Replay>& replays = Catalogue();
  ASSERT_EQ(replays.size(), 9u);
  // An empty directory: the playback needs neither gra.bmp nor data.dat.
  ScratchDir empty;
  int goals = 0;
  for (const Replay& r : replays) {
    EXPECT_EQ(r.Events[0].What, ReplayEvent::Kind::Key);
    EXPECT_EQ(r.Events[0].Key, VK::F1);
    goals += r.Result == ReplayResult::Goal;
    const ReplayCheck c = PlayReplay(r);
    EXPECT_TRUE(c.Ok) << ::testing::PrintToString(c.Differences);
    EXPECT_EQ(c.EventsPlayed, r.Events.size());
  }
  EXPECT_EQ(goals, 5);
}

// Blind, as `kyu --verify` plays, a playback comes to what the drawing one does: the same
// check, the same recording of the run and final state, for every catalogue run and for a
// changed one; and it is blind, its canvas left as it was made and nothing presented.
TEST(Playback, BlindPlaybackComesToWhatTheDrawingOneDoes) {
  std::vector<Replay> runs = Catalogue();
  Replay changed = runs[0];
  for (size_t n = changed.Events.size() / 2; n < changed.Events.size(); ++n)
    if (changed.Events[n].What == ReplayEvent::Kind::Key) {
      changed.Events[n].Key = changed.Events[n].Key == VK::Up ? VK::Left : VK::Up;
      break;
    }
  runs.push_back(changed);
  for (const Replay& r : runs) {
    SCOPED_TRACE("level " + std::to_string(r.Level) + ", " + std::to_string(r.Events.size()) +
                 " events");
    const ReplayCheck drawn = PlayReplay(r);
    PlaybackOptions o;
    o.Draw = false;
    size_t unchanged = 0;
    o.AfterEvent = [&unchanged](size_t, HeadlessGame& g) {
      const TCanvas blank(g.Window.Width(), g.Window.Height(), Color::ButtonFace, nullptr);
      unchanged += CanvasHash(g.Window) == CanvasHash(blank) && g.Screen.empty();
    };
    const ReplayCheck blind = PlayReplay(r, o);
    EXPECT_EQ(blind.Ok, drawn.Ok);
    EXPECT_EQ(blind.Differences, drawn.Differences);
    EXPECT_EQ(blind.EventsPlayed, drawn.EventsPlayed);
    EXPECT_EQ(ToText(blind.Played), ToText(drawn.Played));
    EXPECT_EQ(blind.Played.Final, drawn.Played.Final);
    EXPECT_EQ(unchanged, blind.EventsPlayed) << "a blind playback drew";
  }
  EXPECT_FALSE(PlayReplay(changed).Ok) << "the changed run is no test of a failing check";
}

TEST(Playback, AChangedReplayFailsNamingWhatDiffers) {
  const Replay& goal = Catalogue()[0];
  ASSERT_EQ(goal.Result, ReplayResult::Goal);
  size_t lastKey = goal.Events.size() - 1, midKey = 0;
  ASSERT_EQ(goal.Events[lastKey].What, ReplayEvent::Kind::Key);
  for (size_t n = goal.Events.size() / 2; n < goal.Events.size() && midKey == 0; ++n)
    if (goal.Events[n].What == ReplayEvent::Kind::Key) midKey = n;
  struct Case {
    const char* What;
    std::function<void(Replay&)> Change;
    std::vector<std::string> Expected;  // empty: any of the named differences
  };
  const Case cases[] = {
      {"another seed", [](Replay& r) { r.Seed ^= 1; }, {"strip"}},
      {"the goal's step a key that means nothing",
       [&](Replay& r) { r.Events[lastKey].Key = VK::KeyA; },
       {"end"}},
      {"the goal a second later",
       [&](Replay& r) { r.Events[lastKey].Ms += 1000; },
       {"time", "final"}},
      {"a turn fewer said", [](Replay& r) { r.Turns -= 1; }, {"turns"}},
      {"a step in the middle another way",
       [&](Replay& r) {
         uint16_t& k = r.Events[midKey].Key;
         k = k == VK::Up ? VK::Left : VK::Up;
       },
       {}},
      {"no F1 first", [](Replay& r) { r.Events[0].Key = VK::Up; }, {"events"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Replay r = goal;
    c.Change(r);
    const ReplayCheck check = PlayReplay(r);
    EXPECT_FALSE(check.Ok);
    const std::vector<std::string> names = Named(check);
    if (!c.Expected.empty()) {
      EXPECT_EQ(names, c.Expected) << ::testing::PrintToString(check.Differences);
      continue;
    }
    ASSERT_FALSE(names.empty());
    for (const std::string& n : names)
      EXPECT_TRUE(n == "end" || n == "result" || n == "time" || n == "turns" || n == "final") << n;
  }
}

// The scene after a goal says whether its save succeeded, which the final state leaves out: a run
// recorded where the ranking could not be written verifies where it can.
TEST(Playback, AGoalWhoseSaveFailedEndsAsASavedOneDoes) {
  // The goal's save fails where the live run's succeeded.
  class Failing : public PlaybackFiles {
    std::string SaveRecords(const std::string&, int32_t (&)[20], int32_t (&)[20],
                            const std::function<void(bool)>& enter) override {
      enter(false);
      throw FileError(ErrorReason::DiskFull, 28, "data.dat");
    }
  } failing;
  const Replay& goal = Catalogue()[0];
  PlaybackOptions o;
  o.Files = &failing;
  const ReplayCheck c = PlayReplay(goal, o);
  EXPECT_TRUE(c.Ok) << testing::PrintToString(c.Differences);
  EXPECT_EQ(c.EventsPlayed, goal.Events.size());
  EXPECT_EQ(c.Played.Result, ReplayResult::Goal);
  EXPECT_EQ(c.Played.TimeCs, goal.TimeCs);
  EXPECT_EQ(c.Played.Turns, goal.Turns);
}

TEST(Playback, OneReplayForEachRunThatEndedNoneForOneCutShort) {
  ScratchDir dir;
  SeedGameFiles(dir);
  HeadlessGame h(CodeGlyphs());
  ASSERT_TRUE(h.Create(11));
  h.Tick();
  Replay r;
  EXPECT_FALSE(h.TakeReplay(r));
  const auto startRun = [&] {
    h.Key(VK::F1);
    h.Clock.Advance(33);
    h.Tick(70);
    h.Key(VK::Up);
  };
  startRun();
  EXPECT_TRUE(h.Recording());
  EXPECT_FALSE(h.TakeReplay(r)) << "a run under way";
  h.Key(VK::Escape);
  ASSERT_TRUE(h.TakeReplay(r));
  EXPECT_EQ(r.Result, ReplayResult::GivenUp);
  // F1, the ticks (70 at one time: one event), Up, Esc.
  ASSERT_EQ(r.Events.size(), 4u);
  EXPECT_EQ(r.Events[1].What, ReplayEvent::Kind::Ticks);
  EXPECT_EQ(r.Events[1].Count, 70);
  EXPECT_EQ(r.Events[1].Ms, 33);
  EXPECT_FALSE(h.TakeReplay(r)) << "once";
  EXPECT_TRUE(PlayReplay(r).Ok);

  h.Tick(100);  // back to the title
  ASSERT_EQ(h.G.Scene, Scenes::Title);
  h.SetRecording(false);
  startRun();
  h.Key(VK::Escape);
  EXPECT_FALSE(h.TakeReplay(r)) << "recording off";
  h.Tick(100);
  h.SetRecording(true);
  startRun();
  EXPECT_FALSE(h.TakeReplay(r)) << "cut short";
}

namespace {

// Files that log each replay kept and each ranking written, in their order.
class ShelfFiles : public PlaybackFiles {
 public:
  std::string SaveRecords(const std::string& path, int32_t (&times)[20], int32_t (&levels)[20],
                          const std::function<void(bool)>& enter) override {
    if (FailSave) {
      enter(false);
      Log.push_back("not written");
      throw FileError(ErrorReason::DiskFull, 28, "data.dat");
    }
    std::string kept = PlaybackFiles::SaveRecords(path, times, levels, enter);
    Log.push_back("written");
    return kept;
  }
  void KeepReplay(const std::string&, KeptReplay& which, const std::string& text) override {
    Log.push_back(which.Kind == KeptReplay::Shelf::Last ? "last"
                                                        : "ranked " + std::to_string(which.Level) +
                                                              " " + std::to_string(which.TimeCs));
    Texts.push_back(text);
    if (FailKeep) throw FileError(ErrorReason::DiskFull, 28, "replays");
  }
  std::vector<std::string> Log;
  std::vector<std::string> Texts;
  bool FailSave = false;
  bool FailKeep = false;
};

// Plays `r` on `h` from its title as a playback does, then goes on to the title again.
void PlayOn(HeadlessGame& h, const Replay& r) {
  h.G.Level = r.Level;
  h.Tick();
  PlayEvents(h, r);
  h.Tick(150);  // the goal's wait, or the game over's
  if (h.G.Scene == Scenes::Ranking) h.Key(VK::Return);
  h.Tick();
}

}  // namespace

// Every run's replay is kept as one of the last runs once it has ended, and a ranked goal's also
// for its place, from within its save and before its ranking is written: the same text, which
// plays back as recorded. A goal whose ranking was not written keeps its replay again at each
// save until one is; a replay the files cannot keep is told, and the ranking is saved all the
// same.
TEST(Playback, EachRunIsKeptAndARankedGoalBeforeItsRanking) {
  const ReplayRead goal = FromText(ReadFileBytes(KYU_KEPT_REPLAY));
  ASSERT_TRUE(goal.Ok) << goal.Reason;
  const std::string ranked = "ranked 1 " + std::to_string(goal.Run.TimeCs);
  ShelfFiles files;
  PlainGlyphs glyphs;
  HeadlessGame h(glyphs, files, true);
  ASSERT_TRUE(h.Create());
  using Log = std::vector<std::string>;

  files.FailSave = true;
  PlayOn(h, goal.Run);
  EXPECT_EQ(files.Log, (Log{ranked, "not written", "last"}));
  Replay r;
  ASSERT_TRUE(h.TakeReplay(r));
  ASSERT_EQ(files.Texts.size(), 2u);
  EXPECT_EQ(files.Texts[0], ToText(r)) << "the ranked replay kept within the save";
  EXPECT_EQ(files.Texts[1], ToText(r));
  EXPECT_TRUE(PlayReplay(r).Ok);

  files.FailSave = false;
  files.Log.clear();
  PlayOn(h, goal.Run);
  EXPECT_EQ(files.Log, (Log{ranked, ranked, "written", "last"})) << "the unsaved goal's again";
  files.Log.clear();
  PlayOn(h, goal.Run);
  EXPECT_EQ(files.Log, (Log{ranked, "written", "last"}));

  files.FailKeep = true;
  files.Log.clear();
  PlayOn(h, goal.Run);
  EXPECT_EQ(files.Log, (Log{ranked, "written", "last"}));
  EXPECT_NE(h.KeepError().find("replays"), std::string::npos);
  EXPECT_EQ(files.Times[3], goal.Run.TimeCs) << "the fourth goal's ranking was written";

  files.FailKeep = false;
  files.Log.clear();
  h.Key(VK::F1);
  h.Tick(70);
  h.Key(VK::Escape);
  EXPECT_EQ(files.Log, Log{"last"}) << "a run given up";
  EXPECT_EQ(h.KeepError(), "");
}

// Every catalogue run watched in the window, opened over the title and paced by the clock:
// after each of its events it shows what the live window showed, but for the corner of the
// playback's mark (a window shows the frame after the last event of each time); then it stays
// on its last frame, ended. The live window is not repainted here: a replay keeps no repaints,
// and the catalogue's come between two events of one time, where no watching window can be.
TEST(Playback, TheViewerShowsTheLiveFramesOutsideItsMark) {
  ScratchDir dir;
  SeedGameFiles(dir);
  for (const LiveRun& live : RecordCatalogue(false)) {
    const std::vector<ReplayEvent>& events = live.Run.Events;
    SCOPED_TRACE("level " + std::to_string(live.Run.Level) + ", " + std::to_string(events.size()) +
                 " events");
    ASSERT_TRUE(live.RepaintsAfter.empty());
    HeadlessGame h(CodeGlyphs());
    ASSERT_TRUE(h.Create(99));
    h.Tick();
    h.Clock.Now = 0x7FFFFF00u;  // the pace's clock wraps during the run
    ASSERT_TRUE(h.OpenReplay(live.Run));
    const uint32_t opened = h.Clock.Now;
    size_t compared = 0, differ = 0, first = 0;
    for (size_t n = 0; n < events.size(); ++n) {
      if (n + 1 < events.size() && events[n + 1].Ms == events[n].Ms) continue;
      h.Clock.Now = opened + static_cast<uint32_t>(events[n].Ms);
      EXPECT_EQ(h.TicksWaitMs(), 0);
      h.RunDueTicks();
      ASSERT_EQ(h.Viewer().EventsPlayed(), n + 1);
      ++compared;
      if (OutsideMarkHash(h.Screen.data()) != live.OutsideMark[n] && differ++ == 0) first = n;
    }
    EXPECT_EQ(differ, 0u) << "of " << compared << " frames, the first after event " << first;
    EXPECT_GT(compared, events.size() / 2);
    EXPECT_EQ(h.Viewer().PlayState(), ReplayState::Ended);
    EXPECT_EQ(h.TicksWaitMs(), -1);
    const std::vector<TColor> last = h.Screen;
    h.Clock.Advance(100000);
    h.RunDueTicks();
    EXPECT_TRUE(h.Screen == last) << "the last frame stays";
  }
}

// One of the catalogue's goals kept as a replay file, which `kyu --verify` checks in every
// build (tests/CMakeLists.txt); the sizes of every catalogue run's two forms are printed.
TEST(Playback, TheKeptReplayIsACatalogueGoal) {
  for (const Replay& r : Catalogue())
    std::printf("level %2d, %5zu events: text %6zu bytes, link %6zu characters\n", r.Level,
                r.Events.size(), ToText(r).size(), ToLink(r).size());
  const Replay& goal = Catalogue()[0];
  ASSERT_EQ(goal.Result, ReplayResult::Goal);
  CheckCatalogue(ToText(goal), KYU_KEPT_REPLAY);
  // The same run as the first format wrote it, every tick written: the same run read back.
  const ReplayRead first = FromText(ReadFileBytes(KYU_REPLAY_DIR "/goal-format-1.kyu-replay"));
  ASSERT_TRUE(first.Ok) << first.Reason;
  EXPECT_EQ(first.Run.Format, 1);
  Replay same = first.Run;
  same.Format = goal.Format;
  EXPECT_TRUE(same == goal);
}

// With the goal, a run worn out at level 10 and one given up at level 7 are kept as files too:
// the page plays the three and must show the frames the desktop showed live (web/host's
// kyu-frames plays them live, web/tests/replays.test.mjs on the page).
TEST(Playback, TheRunsThePagePlaysAreKeptBesideTheGoal) {
  const auto find = [](ReplayResult result, int32_t level) -> const Replay* {
    for (const Replay& r : Catalogue())
      if (r.Result == result && r.Level == level) return &r;
    return nullptr;
  };
  const Replay* exhausted = find(ReplayResult::Exhausted, 10);
  const Replay* givenUp = find(ReplayResult::GivenUp, 7);
  ASSERT_TRUE(exhausted && givenUp);
  CheckCatalogue(ToText(*exhausted), KYU_REPLAY_DIR "/exhausted.kyu-replay");
  CheckCatalogue(ToText(*givenUp), KYU_REPLAY_DIR "/given-up.kyu-replay");
}

// A person's run through the desktop's loop: keys 150 to 350 ms apart, each let go 50 to 110
// ms later (a wake of its own), and a loop that sleeps as the host plans and wakes up to 2 ms
// late. Its replay is little more than its keys, and it plays back frame for frame.
TEST(Playback, APersonsRunOf300TurnsFitsTwoKilobytesAsText) {
  ScratchDir dir;
  SeedGameFiles(dir);
  HeadlessGame h(CodeGlyphs());
  ASSERT_TRUE(h.Create(20));  // a strip the careful climber climbs at level 1
  uint32_t dice = 17;
  const auto below = [&](uint32_t n) {
    dice = dice * 1664525u + 1013904223u;
    return (dice >> 8) % n;
  };
  // The loop until `to`: the due ticks at each wake, asleep as planned between.
  const auto until = [&](uint32_t to) {
    while (static_cast<int32_t>(to - h.Clock.Now) > 0) {
      h.RunDueTicks();
      const int32_t wait = h.TicksWaitMs();
      const uint32_t wake = wait < 0 ? to : h.Clock.Now + static_cast<uint32_t>(wait) + below(3);
      h.Clock.Now = static_cast<int32_t>(wake - to) < 0 ? wake : to;
    }
    h.RunDueTicks();
  };
  std::vector<uint64_t> live;  // the frame after each key
  const auto press = [&](uint16_t key) {
    until(h.Clock.Now + 150 + below(200));
    h.Key(key);
    live.push_back(CanvasHash(h.Window));
    until(h.Clock.Now + 50 + below(60));
  };
  LiveRun start;  // the ranking the playback starts from
  for (int n = 0; n < kRankCount; ++n)
    start.Times[n] = h.G.RankTimes[n], start.Levels[n] = h.G.RankLevels[n];
  press(VK::F1);
  const ClimbingPlan plan(h.G);
  while (h.G.Scene == Scenes::Run) press(CommandKey(0, CarefulCommand(h.G, plan)));
  Replay r;
  ASSERT_TRUE(h.TakeReplay(r));
  ASSERT_EQ(r.Result, ReplayResult::Goal);
  ASSERT_GE(r.Turns, 300);
  const std::string text = ToText(r);
  std::printf("%d turns in %.1f s, %zu events: text %zu bytes, link %zu characters\n", r.Turns,
              r.Events.back().Ms / 1000.0, r.Events.size(), text.size(), ToLink(r).size());
  EXPECT_LE(text.size(), 2048u);
  // Kept for the benchmarks of its verification.
  CheckCatalogue(text, KYU_REPLAY_DIR "/persons-climb.kyu-replay");
  const ReplayRead back = FromText(text);
  ASSERT_TRUE(back.Ok) << back.Reason;
  EXPECT_TRUE(back.Run == r);

  std::vector<uint64_t> played;
  CatalogueFiles files(start);
  PlaybackOptions o;
  o.Glyphs = &CodeGlyphs();
  o.Files = &files;
  o.AfterEvent = [&](size_t n, HeadlessGame& g) {
    if (r.Events[n].What == ReplayEvent::Kind::Key) played.push_back(CanvasHash(g.Window));
  };
  const ReplayCheck c = PlayReplay(back.Run, o);
  EXPECT_TRUE(c.Ok) << ::testing::PrintToString(c.Differences);
  EXPECT_EQ(played, live);
}
