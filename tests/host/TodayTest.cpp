#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/headless/Headless.h"
#include "backends/headless/Playback.h"
#include "core/KeyTable.h"
#include "core/Replay.h"
#include "core/TodaysStrip.h"
#include "platform/VirtualKeys.h"
#include "player/ClimbingPlayer.h"
#include "state/Game.h"
#include "support/FileBytes.h"
#include "support/TestSupport.h"

// Today's strip as the host runs it: F3's screen, a day's attempt from its start to its record,
// the ranking's file never touched, and the day told by the wall clock.

namespace {

constexpr uint16_t kC = VK::KeyA + ('C' - 'A');
// 2026-12-19 09:00 in Japan.
constexpr int64_t kMorning = 1797606000000 + 9 * 3600000LL;

std::string RecordOf(const ScratchDir& dir, const StripDay& d) {
  return ReadFileBytes(dir.File("today/" + DayText(d) + ".kyu-day"));
}

// Climbs the day's run under way to its end with the careful climber: the goal, or the end its
// stamina comes to.
void Climb(HeadlessGame& h) {
  const ClimbingPlan plan(h.G);
  h.Tick(70);
  for (int n = 0; h.G.Scene == Scenes::Run && n < 4000; ++n) {
    h.Clock.Advance(120);
    h.Key(CommandKey(0, CarefulCommand(h.G, plan)));
  }
}

// The day, from `from` on, whose strip the careful climber takes to the goal.
StripDay ADayTheClimberClimbs(const StripDay& from) {
  for (int k = 0; k < 40; ++k) {
    const StripDay d = DayOfNumber(DayNumber(from) + k);
    PlainGlyphs glyphs;
    PlaybackFiles files;
    HeadlessGame h(glyphs, files, true);
    if (!h.Create()) break;
    h.G.Level = DayLevel(d, Replay::kRulesVersion);
    h.Tick();
    h.Rng.Seed(DaySeed(d, Replay::kRulesVersion));
    h.Key(VK::F1);
    Climb(h);
    if (h.G.Scene == Scenes::GoalWait) return d;
  }
  return {};
}

// Leaves the screen after a run's end for the title: the goal's wait and its ranking, or the
// game over's wait.
void BackToTitle(HeadlessGame& h) {
  h.Tick(150);
  if (h.G.Scene == Scenes::Ranking) h.Key(VK::Return);
  h.Tick();
}

// Gives up the day's attempt under way once its countdown is over, and leaves the game over's
// wait for the title.
void GiveUp(HeadlessGame& h) {
  h.Tick(70);
  h.Key(VK::Escape);
  BackToTitle(h);
}

// The game on the title in a scratch folder with the game's files, at 09:00 in Japan on
// 2026-12-19.
class TodayFixture : public testing::Test {
 protected:
  void SetUp() override {
    SeedGameFiles(dir);
    h.Wall.Now = kMorning;
    ASSERT_TRUE(h.Create());
    h.Tick();
  }
  ScratchDir dir;  // before h, whose files are those of the current directory
  HeadlessGame h{CodeGlyphs()};
};

}  // namespace

// F3 opens the day; Esc gives the title back as it was. Nothing on the day's screen reaches the
// form or the ranking's file.
TEST_F(TodayFixture, TheDaysScreenOpensOverTheTitleAndGivesItBack) {
  const std::string ranking = ReadFileBytes("data.dat");
  const std::vector<TColor> title = h.Screen;
  h.Key(VK::F3);
  ASSERT_TRUE(h.Today().Up());
  EXPECT_NE(h.Screen, title);
  EXPECT_EQ(h.Today().View().Today, (StripDay{2026, 12, 19}));
  EXPECT_EQ(h.Today().View().Attempts, 0);
  EXPECT_EQ(h.G.Scene, Scenes::Title);
  for (const uint16_t key : {VK::Up, VK::F2, VK::F4, kC, VK::Space}) h.Key(key);
  EXPECT_TRUE(h.Today().Up());
  EXPECT_EQ(h.G.Scene, Scenes::Title) << "the day's screen takes every key";
  EXPECT_TRUE(h.Copied.empty()) << "no goal today: nothing to copy";
  EXPECT_EQ(h.Today().Notice(), "今日はまだゴールしていません。");
  h.Key(VK::Escape);
  EXPECT_FALSE(h.Today().Up());
  EXPECT_EQ(h.Screen, title);
  EXPECT_EQ(ReadFileBytes("data.dat"), ranking);
  EXPECT_FALSE(std::filesystem::exists(dir.File("today")));
}

// A day's attempt from Enter to the goal: the day's strip at the day's level, counted from its
// start, its result and replay on the day's record, the ranking's file byte for byte as it was,
// and the day's screen again after it, with the line to share.
TEST_F(TodayFixture, ADaysRunToTheGoalGoesToTheDaysRecordAlone) {
  const StripDay day = ADayTheClimberClimbs({2026, 12, 19});
  ASSERT_NE(day, StripDay{}) << "no day the climber climbs";
  const std::string ranking = ReadFileBytes("data.dat");
  h.Wall.Now = DayStartMs(day) + 9 * 3600000LL;
  h.Key(VK::Right);  // the player's own level, 6, comes back after the day's run
  int32_t before[kRankCount];
  std::copy(h.G.RankTimes, h.G.RankTimes + kRankCount, before);

  h.Key(VK::F3);
  h.Key(VK::Return);
  ASSERT_FALSE(h.Today().Up());
  ASSERT_TRUE(h.DayRunUnderWay());
  EXPECT_EQ(h.G.Scene, Scenes::Run);
  EXPECT_EQ(h.G.Level, DayLevel(day, Replay::kRulesVersion));
  DayRecord rec;
  std::string reason;
  ASSERT_TRUE(FromText(RecordOf(dir, day), rec, reason)) << reason;
  ASSERT_EQ(rec.Attempts.size(), 1u);
  EXPECT_EQ(rec.Attempts[0].Result, DayAttempt::kStarted) << "counted from its start";

  Climb(h);
  ASSERT_EQ(h.G.Scene, Scenes::GoalWait);
  EXPECT_EQ(h.G.LastRank, 1) << "first among the day's goals";
  EXPECT_TRUE(h.Errors.empty()) << h.Errors.front();
  const int32_t time = h.G.ElapsedCs;
  BackToTitle(h);
  EXPECT_FALSE(h.DayRunUnderWay());
  EXPECT_TRUE(h.Today().Up()) << "the day's screen after the day's run";
  EXPECT_EQ(h.G.Level, 6);
  EXPECT_TRUE(std::equal(before, before + kRankCount, h.G.RankTimes));
  EXPECT_EQ(ReadFileBytes("data.dat"), ranking);

  ASSERT_TRUE(FromText(RecordOf(dir, day), rec, reason)) << reason;
  ASSERT_EQ(rec.Attempts.size(), 1u);
  EXPECT_EQ(rec.Attempts[0].Result, 0);
  EXPECT_EQ(rec.Attempts[0].TimeCs, time);
  const ReplayRead kept =
      FromText(ReadFileBytes(dir.File("today/" + ReplayName(day, 1) + ".kyu-replay")));
  ASSERT_TRUE(kept.Ok) << kept.Reason;
  EXPECT_EQ(kept.Run.Seed, DaySeed(day, Replay::kRulesVersion));
  EXPECT_EQ(kept.Run.Level, DayLevel(day, Replay::kRulesVersion));
  EXPECT_EQ(kept.Run.TimeCs, time);
  const ReplayCheck check = PlayReplay(kept.Run);
  EXPECT_TRUE(check.Ok) << testing::PrintToString(check.Differences);

  EXPECT_EQ(h.Today().View().BestCs, time);
  EXPECT_EQ(h.Today().View().Attempts, 1);
  h.Key(kC);
  ASSERT_EQ(h.Copied.size(), 1u);
  EXPECT_EQ(h.Copied[0], ShareLine(day, DayLevel(day, 1), time, 1, false));
  ASSERT_TRUE(h.CopiedReplays[0]) << "the line goes with the best attempt's replay";
  EXPECT_EQ(ToText(*h.CopiedReplays[0]), ToText(kept.Run));
  // Its replay gone, the line still goes, alone.
  std::filesystem::remove(dir.File("today/" + ReplayName(day, 1) + ".kyu-replay"));
  h.Key(kC);
  ASSERT_EQ(h.Copied.size(), 2u);
  EXPECT_EQ(h.Copied[1], h.Copied[0]);
  EXPECT_FALSE(h.CopiedReplays[1]);
  EXPECT_EQ(h.Today().Notice(), "コピーしました。貼り付けて伝えてください。");
}

// An attempt given up ends on the record as given up; begun at 23:59:59 in Japan and ended after
// midnight, it is the day it began on; the next attempt is the second.
TEST_F(TodayFixture, AnAttemptIsTheDayItBeganOn) {
  const std::string ranking = ReadFileBytes("data.dat");
  const StripDay day{2026, 12, 19};
  h.Wall.Now = DayStartMs({2026, 12, 20}) - 1000;
  h.Key(VK::F3);
  h.Key(VK::Return);
  h.Tick(70);
  h.Wall.Now += 5000;  // past midnight
  h.Key(VK::Up);
  h.Key(VK::Escape);
  ASSERT_EQ(h.G.Scene, Scenes::GameOverWait);
  DayRecord rec;
  std::string reason;
  ASSERT_TRUE(FromText(RecordOf(dir, day), rec, reason)) << reason;
  ASSERT_EQ(rec.Attempts.size(), 1u);
  EXPECT_EQ(rec.Attempts[0].Result, 2);
  EXPECT_EQ(RecordOf(dir, {2026, 12, 20}), "");
  BackToTitle(h);
  ASSERT_TRUE(h.Today().Up());
  EXPECT_EQ(h.Today().View().Today, (StripDay{2026, 12, 20}));
  EXPECT_EQ(h.Today().View().Week[0].Day, day);
  EXPECT_EQ(ReadFileBytes("data.dat"), ranking);
}

// The clock set back behind an attempt already recorded: the screen says so, and the attempt
// begun then carries the mark on the record and in the shared line.
TEST_F(TodayFixture, AClockSetBackIsNoticedAndMarked) {
  h.Key(VK::F3);
  h.Key(VK::Return);
  GiveUp(h);
  ASSERT_TRUE(h.Today().Up());
  EXPECT_FALSE(h.Today().View().ClockBehind);
  h.Key(VK::Escape);

  h.Wall.Now = kMorning - 3600000;
  h.Key(VK::F3);
  EXPECT_TRUE(h.Today().View().ClockBehind);
  h.Key(VK::F1);  // as Enter: the pads' Start and the page's スタート
  GiveUp(h);
  DayRecord rec;
  std::string reason;
  ASSERT_TRUE(FromText(RecordOf(dir, {2026, 12, 19}), rec, reason)) << reason;
  ASSERT_EQ(rec.Attempts.size(), 2u);
  EXPECT_FALSE(rec.Attempts[0].ClockSetBack);
  EXPECT_TRUE(rec.Attempts[1].ClockSetBack);
  EXPECT_TRUE(h.Today().View().TodaySetBack);
}

// A record that cannot be written: Enter says why and starts nothing.
TEST_F(TodayFixture, ARecordThatCannotBeWrittenStartsNoAttempt) {
  ASSERT_TRUE(WriteFileBytes(dir.File("today"), "a file where the folder goes"));
  h.Key(VK::F3);
  h.Key(VK::Return);
  EXPECT_TRUE(h.Today().Up());
  EXPECT_FALSE(h.DayRunUnderWay());
  EXPECT_EQ(h.G.Scene, Scenes::Title);
  EXPECT_FALSE(h.Today().Notice().empty());
}

// Another copy's ranking stored during a day's run becomes the game's once the run is over;
// the day's ranking never does.
TEST_F(TodayFixture, ARankingStoredDuringADaysRunWaitsForItsEnd) {
  h.Key(VK::F3);
  h.Key(VK::Return);
  int32_t times[kRankCount], levels[kRankCount];
  for (int n = 0; n < kRankCount; ++n) times[n] = 1000 + n, levels[n] = 10;
  EXPECT_TRUE(h.TakeRanking(times, levels));
  EXPECT_NE(h.G.RankTimes[0], 1000) << "the day's ranking stays during the day's run";
  GiveUp(h);
  EXPECT_EQ(h.G.RankTimes[0], 1000);
  EXPECT_EQ(h.G.RankLevels[19], 10);
}

// A replay opened over the day's screen (a link the page is given) plays, and leaves for the
// title as it does from the title.
TEST_F(TodayFixture, AReplayOpenedOverTheDaysScreenLeavesForTheTitle) {
  const std::vector<TColor> title = h.Screen;
  h.Key(VK::F3);
  const ReplayRead goal = FromText(ReadFileBytes(KYU_KEPT_REPLAY));
  ASSERT_TRUE(goal.Ok) << goal.Reason;
  ASSERT_TRUE(h.OpenReplay(goal.Run));
  EXPECT_FALSE(h.Today().Up());
  h.Key(VK::Escape);
  EXPECT_FALSE(h.Viewer().Up());
  EXPECT_EQ(h.Screen, title);
}

// A record broken past its first line is set aside as the next attempt begins, and the day's
// screen names where it went when it comes back after the attempt.
TEST_F(TodayFixture, ABrokenRecordIsSetAsideAtTheNextAttemptAndNamed) {
  std::filesystem::create_directory(dir.File("today"));
  const std::string broken = "kyu-day 1\nday 2026-12-19\nlevel x\n";
  ASSERT_TRUE(WriteFileBytes(dir.File("today/2026-12-19.kyu-day"), broken));
  h.Key(VK::F3);
  EXPECT_NE(h.Today().Notice().find("3 行目"), std::string::npos) << h.Today().Notice();
  h.Key(VK::Return);
  ASSERT_TRUE(h.DayRunUnderWay());
  GiveUp(h);
  ASSERT_TRUE(h.Today().Up());
  const std::string& notice = h.Today().Notice();
  const std::string before = "読めなかった今日の道の記録は ";
  ASSERT_EQ(notice.rfind(before, 0), 0u) << notice;
  const std::string aside =
      notice.substr(before.size(), notice.find(' ', before.size()) - before.size());
  EXPECT_EQ(ReadFileBytes(aside), broken);
  EXPECT_EQ(h.Today().View().Attempts, 1);
}
