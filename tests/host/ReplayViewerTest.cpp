// The replays in the window, through the host as a back end drives it: the list F4 opens over
// the title (its rows, the cursor, the reasons, the way back), a playback's pace on a hand-set
// clock (speeds, pause, steps, its end), and that neither touches the game's ranking or runs.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "backends/headless/Headless.h"
#include "core/Replay.h"
#include "platform/FileError.h"
#include "platform/VirtualKeys.h"
#include "presentation/ReplayScreen.h"
#include "records/SystemFiles.h"
#include "state/Game.h"
#include "support/TestSupport.h"

namespace {

// Plays the playback under way at 8 times its speed to its end, the clock moved by hand.
void WatchToEnd(HeadlessGame& h) {
  h.Key(VK::Key0 + 8);
  for (int n = 0; n < 1000 && h.Viewer().PlayState() != ReplayState::Ended; ++n) {
    h.Clock.Advance(50);
    h.RunDueTicks();
  }
}

// The game's files in the scratch directory, with kept replays given here: each listed in
// order, read as its text, or refused as a file the player may not read.
class KeptFiles : public SystemFiles {
 public:
  struct Kept {
    KeptReplay Which;
    std::string Text;
    bool Refused = false;
  };
  std::vector<Kept> Replays;

  std::vector<KeptReplay> ListReplays(const std::string&) override {
    std::vector<KeptReplay> list;
    for (const Kept& k : Replays) list.push_back(k.Which);
    return list;
  }
  std::string ReadReplay(const std::string&, const KeptReplay& which) override {
    for (const Kept& k : Replays)
      if (k.Which.Name == which.Name) {
        if (k.Refused) throw FileError(ErrorReason::Denied, EACCES, which.Name);
        return k.Text;
      }
    throw FileError(ErrorReason::NotFound, ENOENT, which.Name);
  }
  // Keeps nothing; refuses, as a folder the player may not write, while RefuseKeep says.
  void KeepReplay(const std::string&, KeptReplay&, const std::string&) override {
    if (RefuseKeep) throw FileError(ErrorReason::Denied, EACCES, "replays", kKeepHint);
  }
  bool RefuseKeep = false;
  static constexpr const char* kKeepHint =
      "フォルダ replays に書き込めません。権限を確かめてください。";
};

KeptReplay Ranked(int32_t level, int32_t time, const std::string& name) {
  return {KeptReplay::Shelf::Ranked, level, time, name};
}
KeptReplay Last(const std::string& name) { return {KeptReplay::Shelf::Last, 0, 0, name}; }

// The catalogue's level 1 climb to the goal, 1602 cs, place 1.
const std::string& GoalText() {
  static const std::string text = ReadFileBytes(KYU_KEPT_REPLAY);
  return text;
}
const Replay& Goal() {
  static const Replay r = FromText(GoalText()).Run;
  return r;
}

// A run that ended at once, at `level`, as `result` says: enough for the list, which only reads.
std::string EndedAtOnce(int32_t level, ReplayResult result) {
  Replay r;
  r.GameVersion = "test";
  r.Level = level;
  r.Result = result;
  r.Events = {{ReplayEvent::Kind::Key, VK::F1, 1, 0}, {ReplayEvent::Kind::Key, VK::Escape, 1, 5}};
  return ToText(r);
}

std::string Describe(const ReplayRow& row) {
  static const char* kinds[] = {"ranked", "heading", "last"};
  static const char* shows[] = {"goal", "exhausted", "given-up", "no replay", "unreadable"};
  std::string s = kinds[static_cast<int>(row.What)];
  if (row.What == ReplayRow::Kind::Heading) return s;
  s += std::string(" ") + shows[static_cast<int>(row.Result)];
  if (row.What == ReplayRow::Kind::Ranked) s += " place " + std::to_string(row.Place);
  if (row.Result == ReplayRow::Shows::Unreadable && row.What == ReplayRow::Kind::Last) return s;
  s += " level " + std::to_string(row.Level);
  if (row.Result == ReplayRow::Shows::Goal || row.What == ReplayRow::Kind::Ranked)
    s += " time " + std::to_string(row.TimeCs);
  return s;
}

std::vector<std::string> Rows(const ReplayList& list) {
  std::vector<std::string> rows;
  for (int n = 0; n < list.Count; ++n) rows.push_back(Describe(list.Rows[n]));
  return rows;
}

// Whether the area holds a pixel of `colour`.
bool Shows(const HeadlessGame& h, TRect area, TColor colour) {
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x)
      if (h.Screen[size_t(y) * kClientWidth + x] == colour) return true;
  return false;
}
constexpr TRect kReasonArea = {0, 330, kClientWidth, 370};

struct ViewerFixture : ::testing::Test {
  // A ranking of four places, the rest empty; data.dat holds it.
  ViewerFixture() {
    SeedGameFiles(dir);
    int32_t times[kRankCount] = {5000, 5000, 9000, 1602};
    int32_t levels[kRankCount] = {10, 10, 7, 1};
    for (int n = 4; n < kRankCount; ++n) levels[n] = -1;
    WriteRanking(dir.File("data.dat"), times, levels);
  }
  void Start() {
    ASSERT_TRUE(h.Create(7));
    h.Tick();
    ASSERT_EQ(h.G.Scene, Scenes::Title);
  }
  // The fixture's kept replays: place 1's (place 2 has the same level and time but no replay of
  // its own, place 3 none), place 4's unreadable, one of a run no longer ranked, and the last
  // runs of every result, one of another rules version and one the player may not read.
  void KeepEveryKind() {
    files.Replays = {
        {Ranked(1, 1602, "rank-4"), GoalText(), true},
        {Ranked(10, 5000, "rank-1"), GoalText()},
        {Ranked(9, 1, "rank-gone"), GoalText()},
        {Last("last-5"), GoalText()},
        {Last("last-4"), EndedAtOnce(10, ReplayResult::Exhausted)},
        {Last("last-3"), EndedAtOnce(5, ReplayResult::GivenUp)},
        {Last("last-2"), "kyu-replay 1\nrules 9\n"},
        {Last("last-1"), GoalText(), true},
    };
  }
  ScratchDir dir;
  KeptFiles files;
  HeadlessGame h{CodeGlyphs(), files};
};

TEST_F(ViewerFixture, TheListShowsTheRankingsPlacesThenTheLastRunsAsTheirFilesRead) {
  KeepEveryKind();
  Start();
  h.Key(VK::F4);
  ASSERT_TRUE(h.Viewer().Up());
  EXPECT_EQ(Rows(h.Viewer().List()), (std::vector<std::string>{
                                         "ranked goal place 1 level 10 time 5000",
                                         "ranked no replay place 2 level 10 time 5000",
                                         "ranked no replay place 3 level 7 time 9000",
                                         "ranked unreadable place 4 level 1 time 1602",
                                         "heading",
                                         "last goal level 1 time 1602",
                                         "last exhausted level 10",
                                         "last given-up level 5",
                                         "last unreadable",
                                         "last unreadable",
                                     }));
  EXPECT_EQ(h.Viewer().List().Cursor, 0);
  EXPECT_TRUE(h.Errors.empty());

  // What the cursor's row gives to share: the replay it would play, and nothing where it plays
  // none. The cursor passes over the heading (row 4).
  const std::string exhausted = EndedAtOnce(10, ReplayResult::Exhausted);
  const std::string givenUp = EndedAtOnce(5, ReplayResult::GivenUp);
  const std::vector<std::string> shared = {GoalText(), "",        "",      "", "",
                                           GoalText(), exhausted, givenUp, "", ""};
  for (int row = 0;; h.Key(VK::Down)) {
    const int at = h.Viewer().List().Cursor;
    if (at < row) break;
    row = at + 1;
    Replay r;
    const bool has = h.Viewer().Selected(r);
    EXPECT_EQ(has ? ToText(r) : "", shared[static_cast<size_t>(at)]) << "row " << at;
  }

  // Chosen, an unreadable one says why on the list and plays nothing; a place without a replay
  // does nothing; a step of the cursor takes the reason away.
  const std::string denied = FileError(ErrorReason::Denied, EACCES, "rank-4").what();
  const std::string otherRules = FromText("kyu-replay 1\nrules 9\n").Reason;
  struct Choice {
    int Row;
    std::string Reason;
  } const choices[] = {{3, denied}, {1, ""}, {8, otherRules}, {9, "last-1"}};
  for (const Choice& c : choices) {
    SCOPED_TRACE("row " + std::to_string(c.Row));
    for (int n = 0; n < 20 && h.Viewer().List().Cursor != c.Row; ++n)
      h.Key(h.Viewer().List().Cursor < c.Row ? VK::Down : VK::Up);
    ASSERT_EQ(h.Viewer().List().Cursor, c.Row);
    EXPECT_FALSE(Shows(h, kReasonArea, Color::Red));
    h.Key(VK::Return);
    EXPECT_FALSE(h.Viewer().Playing());
    const std::string& reason = h.Viewer().List().Reason;
    if (c.Reason == "last-1") {
      EXPECT_EQ(reason, FileError(ErrorReason::Denied, EACCES, "last-1").what());
    } else {
      EXPECT_EQ(reason, c.Reason);
    }
    EXPECT_EQ(Shows(h, kReasonArea, Color::Red), !c.Reason.empty()) << "the reason drawn";
  }
  h.Key(VK::Up);
  EXPECT_TRUE(h.Viewer().List().Reason.empty());
  EXPECT_TRUE(h.Errors.empty()) << "no box: the reasons stand on the list";

  // Only the list gives a row to share: not its playback, nor once it is closed.
  while (h.Viewer().List().Cursor > 0) h.Key(VK::Up);
  Replay r;
  h.Key(VK::Return);
  ASSERT_TRUE(h.Viewer().Playing());
  EXPECT_FALSE(h.Viewer().Selected(r));
  h.Key(VK::Escape);
  EXPECT_TRUE(h.Viewer().Selected(r));
  h.Key(VK::Escape);
  EXPECT_FALSE(h.Viewer().Up());
  EXPECT_FALSE(h.Viewer().Selected(r));
}

// A replay the files would not keep is told at the list's foot, where a row's reason stands
// while there is one, until the files keep one again.
TEST_F(ViewerFixture, TheListTellsOfAReplayTheFilesDidNotKeep) {
  KeepEveryKind();
  Start();
  const auto giveUp = [&] {
    h.Key(VK::F1);
    h.Tick(70);
    h.Key(VK::Escape);
    h.Tick(100);
    ASSERT_EQ(h.G.Scene, Scenes::Title);
  };
  files.RefuseKeep = true;
  giveUp();
  EXPECT_TRUE(h.Errors.empty()) << "no box: the run was played, only its replay is not kept";
  h.Key(VK::F4);
  const std::string notice = std::string("リプレイを保存できませんでした。") + KeptFiles::kKeepHint;
  EXPECT_EQ(h.Viewer().List().Notice, notice);
  EXPECT_TRUE(Shows(h, kReasonArea, Color::Red));
  // A row's reason in its place, then the notice again.
  for (int n = 0; n < 3; ++n) h.Key(VK::Down);
  h.Key(VK::Return);
  EXPECT_FALSE(h.Viewer().List().Reason.empty());
  EXPECT_EQ(h.Viewer().List().Notice, notice);
  h.Key(VK::Up);
  EXPECT_TRUE(Shows(h, kReasonArea, Color::Red));
  h.Key(VK::Escape);

  files.RefuseKeep = false;
  giveUp();
  h.Key(VK::F4);
  EXPECT_EQ(h.Viewer().List().Notice, "");
  EXPECT_FALSE(Shows(h, kReasonArea, Color::Red));
}

// Only the places the ranking holds are rows; with none and nothing kept the list is empty,
// and with last runs only, the cursor starts on the first of them, under their heading.
TEST_F(ViewerFixture, AnEmptyRankingGivesNoRows) {
  WriteEmptyRanking(dir.File("data.dat"));
  Start();
  h.Key(VK::F4);
  EXPECT_EQ(h.Viewer().List().Count, 0);
  for (const uint16_t key : {VK::Down, VK::Up, VK::Return}) h.Key(key);
  EXPECT_TRUE(h.Viewer().Up());
  EXPECT_FALSE(h.Viewer().Playing());
  h.Key(VK::Escape);
  files.Replays = {{Last("last-1"), GoalText()}};
  h.Key(VK::F4);
  EXPECT_EQ(Rows(h.Viewer().List()),
            (std::vector<std::string>{"heading", "last goal level 1 time 1602"}));
  EXPECT_EQ(h.Viewer().List().Cursor, 1);
  h.Key(VK::Up);
  EXPECT_EQ(h.Viewer().List().Cursor, 1);
}

// Twenty places and ten last runs: 31 rows, 17 shown; the cursor stops at both ends, passes
// over the heading, and the rows shown follow it. The keypad's 8 and 2 move it as Up and Down.
TEST_F(ViewerFixture, TheCursorStopsAtTheEndsAndTheRowsScrollWithIt) {
  int32_t times[kRankCount], levels[kRankCount];
  for (int n = 0; n < kRankCount; ++n) times[n] = 100 * n, levels[n] = 10;
  WriteRanking(dir.File("data.dat"), times, levels);
  for (int n = 0; n < kLastReplays; ++n)
    files.Replays.push_back({Last("last-" + std::to_string(n)), GoalText()});
  Start();
  h.Key(VK::F4);
  const ReplayList& list = h.Viewer().List();
  ASSERT_EQ(list.Count, 31);
  ASSERT_EQ(list.Rows[20].What, ReplayRow::Kind::Heading);
  struct Step {
    uint16_t Key;
    int Times, Cursor, Top;
  } const steps[] = {
      {VK::Up, 1, 0, 0},     {VK::Down, 16, 16, 0}, {VK::Numpad0 + 2, 1, 17, 1},
      {VK::Down, 2, 19, 3},  {VK::Down, 1, 21, 5},  // over the heading
      {VK::Down, 9, 30, 14}, {VK::Down, 3, 30, 14}, {VK::Numpad0 + 8, 9, 21, 14},
      {VK::Up, 1, 19, 14},   {VK::Up, 6, 13, 13},   {VK::Up, 20, 0, 0},
  };
  for (const Step& s : steps) {
    for (int n = 0; n < s.Times; ++n) h.Key(s.Key);
    EXPECT_EQ(list.Cursor, s.Cursor) << "after " << s.Times << " x key " << s.Key;
    EXPECT_EQ(list.Top, s.Top) << "after " << s.Times << " x key " << s.Key;
  }
}

// F4 and every key while the replays are up go to them alone: the title stays as it was, no run
// starts or is recorded, and Esc brings the title back pixel for pixel, its keys working on as
// in a game that never left it.
TEST_F(ViewerFixture, EscBringsBackTheTitleAsItWas) {
  KeepEveryKind();
  Start();
  HeadlessGame plain(CodeGlyphs(), files);
  ASSERT_TRUE(plain.Create(7));
  plain.Tick();
  for (HeadlessGame* g : {&h, &plain}) g->Key(VK::Left), g->Key(VK::Left);
  const std::vector<TColor> title = h.Screen;
  ASSERT_TRUE(title == plain.Screen);
  const int32_t level = h.G.Level;

  h.Key(VK::F4);
  EXPECT_FALSE(h.Screen == title);
  for (const uint16_t key : {VK::F1, VK::Left, VK::F2, VK::Right, VK::Space, VK::F4}) h.Key(key);
  h.Tick(3);
  EXPECT_EQ(h.G.Scene, Scenes::Title);
  EXPECT_EQ(h.G.Level, level);
  EXPECT_FALSE(h.Recording());
  EXPECT_FALSE(h.Terminated);
  h.Key(VK::Escape);
  EXPECT_FALSE(h.Viewer().Up());
  EXPECT_FALSE(h.Terminated) << "Esc left the list, not the game";
  EXPECT_TRUE(h.Screen == title);
  const std::vector<TColor> canvas(h.Window.Pixels(),
                                   h.Window.Pixels() + size_t(kClientWidth) * kClientHeight);
  EXPECT_TRUE(canvas == title);
  for (HeadlessGame* g : {&h, &plain}) g->Key(VK::Right), g->Key(VK::Left), g->Key(VK::Left);
  EXPECT_TRUE(h.Screen == plain.Screen);
  EXPECT_EQ(h.G.Level, plain.G.Level);
}

// The list, a playback of a goal to its end inside the viewer, and the way back leave the
// ranking as it was: the game's arrays and data.dat byte for byte; no run is recorded.
TEST_F(ViewerFixture, WatchingLeavesTheRankingAndTheRecordingAlone) {
  KeepEveryKind();
  Start();
  const std::string before = ReadFileBytes(dir.File("data.dat"));
  const Game was = h.G;
  h.Key(VK::F4);
  h.Key(VK::Return);  // place 1's replay: the climb to the goal
  ASSERT_TRUE(h.Viewer().Playing());
  WatchToEnd(h);
  ASSERT_EQ(h.Viewer().PlayState(), ReplayState::Ended);
  h.Key(VK::Escape);
  EXPECT_TRUE(h.Viewer().Up()) << "back to the list it was chosen in";
  EXPECT_FALSE(h.Viewer().Playing());
  h.Key(VK::Escape);
  EXPECT_FALSE(h.Viewer().Up());
  EXPECT_EQ(ReadFileBytes(dir.File("data.dat")), before);
  for (int n = 0; n < kRankCount; ++n) {
    EXPECT_EQ(h.G.RankTimes[n], was.RankTimes[n]);
    EXPECT_EQ(h.G.RankLevels[n], was.RankLevels[n]);
  }
  EXPECT_EQ(h.G.UnsavedCount, 0);
  EXPECT_EQ(h.G.LastRank, was.LastRank);
  Replay r;
  EXPECT_FALSE(h.TakeReplay(r));
  EXPECT_TRUE(h.Errors.empty());
}

// The number of the goal's events at or before `ms` of its run.
size_t EventsBy(int64_t ms) {
  size_t n = 0;
  while (n < Goal().Events.size() && Goal().Events[n].Ms <= ms) ++n;
  return n;
}

// A playback on a hand-set clock: each event at its time divided by the speed from where the
// playback stood when the speed was set; paused, nothing comes and the timer sleeps until a key;
// Right plays one turn, the ticks up to the next key and the key; at the end the last frame
// stays, and a click leaves as Esc does, to the title it was opened over.
TEST_F(ViewerFixture, APlaybackKeepsItsPaceByTheClock) {
  Start();
  const std::vector<ReplayEvent>& events = Goal().Events;
  h.Clock.Now = 1000;
  ASSERT_TRUE(h.OpenReplay(Goal()));
  EXPECT_EQ(h.TicksWaitMs(), 0);
  h.RunDueTicks();
  EXPECT_EQ(h.Viewer().EventsPlayed(), 1u);
  EXPECT_EQ(h.G.Scene, Scenes::Title) << "the game under the playback is left alone";
  EXPECT_EQ(h.TicksWaitMs(), events[1].Ms);

  // `at` on the clock stands for `position` ms of the run, at `speed`.
  int64_t position = 0;
  uint32_t at = 1000;
  int32_t speed = 1;
  const auto play = [&](uint32_t now) {
    h.Clock.Now = now;
    h.RunDueTicks();
    const int64_t p = position + int64_t{now - at} * speed;
    EXPECT_EQ(h.Viewer().EventsPlayed(), EventsBy(p)) << "at run ms " << p;
    const size_t next = h.Viewer().EventsPlayed();
    if (next < events.size()) {
      EXPECT_EQ(h.TicksWaitMs(), (events[next].Ms - p + speed - 1) / speed) << "at run ms " << p;
    }
  };
  const auto setSpeed = [&](int32_t s) {
    position += int64_t{h.Clock.Now - at} * speed;
    at = h.Clock.Now;
    speed = s;
    h.Key(static_cast<uint16_t>(VK::Key0 + s));
    EXPECT_EQ(h.Viewer().Speed(), s);
  };
  for (uint32_t t = 1000; t <= 4000; t += 97) play(t);
  for (const int32_t s : {2, 8, 4, 1, 4}) {
    setSpeed(s);
    for (int n = 1; n <= 12; ++n) play(h.Clock.Now + 41);
  }

  h.Key(VK::Space);
  EXPECT_EQ(h.Viewer().PlayState(), ReplayState::Paused);
  EXPECT_EQ(h.TicksWaitMs(), -1) << "no wake-up while paused";
  const size_t paused = h.Viewer().EventsPlayed();
  const std::vector<TColor> frame = h.Screen;
  h.Clock.Advance(60000);
  h.RunDueTicks();
  h.Tick();
  EXPECT_EQ(h.Viewer().EventsPlayed(), paused);
  EXPECT_TRUE(h.Screen == frame);
  for (int turn = 0; turn < 3; ++turn) {
    const size_t from = h.Viewer().EventsPlayed();
    h.Key(VK::Right);
    const size_t to = h.Viewer().EventsPlayed();
    ASSERT_GT(to, from);
    for (size_t n = from; n + 1 < to; ++n) EXPECT_EQ(events[n].What, ReplayEvent::Kind::Ticks);
    EXPECT_EQ(events[to - 1].What, ReplayEvent::Kind::Key) << "a step ends with a key";
    EXPECT_EQ(h.TicksWaitMs(), -1);
  }
  h.Key(VK::Space);
  EXPECT_EQ(h.Viewer().PlayState(), ReplayState::Playing);
  position = events[h.Viewer().EventsPlayed() - 1].Ms;  // where the last step left it
  at = h.Clock.Now;
  for (int n = 1; n <= 12; ++n) play(h.Clock.Now + 29);

  EXPECT_EQ(h.Point(300, 300), 0) << "a click does nothing while it plays";
  setSpeed(8);
  for (int n = 0; n < 200; ++n) play(h.Clock.Now + 100);
  ASSERT_EQ(h.Viewer().PlayState(), ReplayState::Ended);
  EXPECT_EQ(h.TicksWaitMs(), -1);
  h.Key(VK::Space);
  h.Key(VK::Right);
  EXPECT_EQ(h.Viewer().PlayState(), ReplayState::Ended);
  EXPECT_EQ(h.Point(300, 300), VK::Escape);
  EXPECT_FALSE(h.Viewer().Up());
  EXPECT_EQ(h.G.Scene, Scenes::Title);
}

// A replay that is not valid is refused with its reason in the box and changes nothing; over a
// run none is opened at all.
TEST_F(ViewerFixture, OpenReplayRefusesWhatItCannotPlay) {
  Start();
  const std::vector<TColor> title = h.Screen;
  Replay bad = Goal();
  bad.Level = 0;
  EXPECT_FALSE(h.OpenReplay(bad));
  ASSERT_EQ(h.Errors.size(), 1u);
  EXPECT_EQ(h.Errors[0], ReplayProblem(bad));
  EXPECT_NE(h.Errors[0], "");
  EXPECT_FALSE(h.Viewer().Up());
  EXPECT_TRUE(h.Screen == title);

  h.Key(VK::F1);
  EXPECT_FALSE(h.OpenReplay(Goal()));
  EXPECT_FALSE(h.Viewer().Up());
  EXPECT_EQ(h.Errors.size(), 1u);
}

// A playback checks what its replay claims as it goes: the strip after F1 and the state after
// the last event. The kept climb plays as recorded; one whose strip, steps or end are not its
// own says so in the mark once it is found out (but while paused), and plays on all the same.
TEST_F(ViewerFixture, APlaybackSaysWhenItComesToOtherThanItsReplayClaims) {
  Start();
  Replay otherStrip = Goal();
  otherStrip.Strip ^= 1;
  Replay otherSteps = Goal();
  for (size_t n = otherSteps.Events.size() / 2; n < otherSteps.Events.size(); ++n)
    if (otherSteps.Events[n].What == ReplayEvent::Kind::Key) {
      otherSteps.Events[n].Key = otherSteps.Events[n].Key == VK::Up ? VK::Left : VK::Up;
      break;
    }
  Replay otherEnd = Goal();
  otherEnd.Final ^= 1;
  const struct {
    const char* what;
    const Replay& run;
    bool atF1, atEnd;
  } cases[] = {
      {"as recorded", Goal(), false, false},
      {"another strip", otherStrip, true, true},
      {"another step", otherSteps, false, true},
      {"another end", otherEnd, false, true},
  };
  const TRect markLine = {kReplayMarkArea.Left, 20, kReplayMarkArea.Right, kReplayMarkArea.Bottom};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(h.OpenReplay(c.run));
    h.Key(VK::Space);  // paused: the step plays F1 and the countdown's ticks up to the first key
    h.Key(VK::Right);
    EXPECT_EQ(h.Viewer().Differs(), c.atF1);
    EXPECT_FALSE(Shows(h, markLine, Color::Red)) << "paused, the mark says so";
    h.Key(VK::Space);
    h.Clock.Advance(1);
    h.RunDueTicks();
    EXPECT_EQ(Shows(h, markLine, Color::Red), c.atF1);
    WatchToEnd(h);
    ASSERT_EQ(h.Viewer().PlayState(), ReplayState::Ended);
    EXPECT_EQ(h.Viewer().EventsPlayed(), c.run.Events.size()) << "played to its end all the same";
    EXPECT_EQ(h.Viewer().Differs(), c.atEnd);
    EXPECT_EQ(Shows(h, markLine, Color::Red), c.atEnd);
    h.Key(VK::Escape);
    ASSERT_FALSE(h.Viewer().Up());
  }
}

// With the game's own files: a goal played live is kept for its place and as the last run; F4
// lists both, and the ranked one plays to the frame the live run ended on, but for the mark.
TEST(ViewerOverTheGamesFiles, AGoalPlayedIsListedAndPlaysToItsLastFrame) {
  ScratchDir dir;
  SeedGameFiles(dir);
  HeadlessGame h(CodeGlyphs());
  ASSERT_TRUE(h.Create(3));
  h.Tick();
  const Replay& r = Goal();
  while (h.G.Level > r.Level) h.Key(VK::Left);
  PlayEvents(h, r);
  ASSERT_EQ(h.G.LastRank, 1);
  const std::vector<TColor> live = h.Screen;
  h.Tick(150);
  h.Key(VK::Return);
  h.Tick();
  ASSERT_EQ(h.G.Scene, Scenes::Title);
  ASSERT_EQ(h.KeepError(), "");

  h.Key(VK::F4);
  EXPECT_EQ(Rows(h.Viewer().List()), (std::vector<std::string>{
                                         "ranked goal place 1 level 1 time 1602",
                                         "heading",
                                         "last goal level 1 time 1602",
                                     }));
  h.Key(VK::Return);
  ASSERT_TRUE(h.Viewer().Playing());
  WatchToEnd(h);
  ASSERT_EQ(h.Viewer().PlayState(), ReplayState::Ended);
  const TRect& m = kReplayMarkArea;
  int differ = 0;
  for (int y = 0; y < kClientHeight; ++y)
    for (int x = 0; x < kClientWidth; ++x)
      if (x < m.Left || x >= m.Right || y < m.Top || y >= m.Bottom)
        differ += h.Screen[size_t(y) * kClientWidth + x] != live[size_t(y) * kClientWidth + x];
  EXPECT_EQ(differ, 0);
  EXPECT_TRUE(h.Errors.empty());
}

}  // namespace
