/*
 * Checks the functions that turn a moment in Unix milliseconds into a day in Japan, and what hangs
 * on that day: its number and text, its seed, level and strip, the line to share, the record of
 * attempts and the view of the past week. The clock is passed in as a value, so the results don't
 * depend on when the tests run. Only the pinned strips need a game; the rest work on plain values
 * and text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "backends/headless/Headless.h"
#include "backends/headless/Playback.h"
#include "core/Replay.h"
#include "core/ReplayHashes.h"
#include "core/TodaysStrip.h"
#include "platform/VirtualKeys.h"
#include "state/Game.h"
#include "support/TestSupport.h"

// The day's boundary, its calendar, the strip it gives and the line a player shares.

namespace {

StripDay Day(int32_t y, int32_t m, int32_t d) { return {y, m, d}; }

}  // namespace

// Japan is nine hours ahead of UTC, so day 0 starts at -32400000 ms. One millisecond earlier is -1
// after adding the nine hours, and it must count as the day before; a division that rounds toward
// zero would put it in day 0. The time left runs from 1 to kDayMs and is never 0: at midnight
// itself a whole day remains.
TEST(TodaysStrip, TheDayTurnsAtMidnightInJapan) {
  struct Case {
    int64_t UnixMs;  // from the calendar of another program
    StripDay Day;
    int64_t UntilNext;
  };
  const Case cases[] = {
      {1797605999999, Day(2026, 12, 18), 1},  // 2026-12-18 14:59:59.999 UTC
      {1797606000000, Day(2026, 12, 19), kDayMs},
      {1798729199999, Day(2026, 12, 31), 1},
      {1798729200000, Day(2027, 1, 1), kDayMs},   // a year's end
      {1835362800000, Day(2028, 2, 29), kDayMs},  // a leap day
      {1835449200000, Day(2028, 3, 1), kDayMs},
      {4107510000000, Day(2100, 3, 1), kDayMs},  // no leap day in 2100
      {-32400001, Day(1969, 12, 31), 1},
      {-32400000, Day(1970, 1, 1), kDayMs},
      {1797606000000 + 12 * 3600000, Day(2026, 12, 19), 12 * 3600000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.UnixMs);
    EXPECT_EQ(DayText(DayAt(c.UnixMs)), DayText(c.Day));
    EXPECT_EQ(MsUntilNextDay(c.UnixMs), c.UntilNext);
    // The start of a day belongs to that day, and the millisecond before it to the day numbered
    // one lower, also across the ends of months and years.
    EXPECT_EQ(DayAt(DayStartMs(c.Day)), c.Day);
    EXPECT_EQ(DayAt(DayStartMs(c.Day) - 1), DayOfNumber(DayNumber(c.Day) - 1));
  }
}

TEST(TodaysStrip, DaysCountAndReadBack) {
  EXPECT_EQ(DayNumber(Day(1970, 1, 1)), 0);
  EXPECT_EQ(DayNumber(Day(2000, 3, 1)), 11017);
  // Years 0 to 9999, every 97th day.
  for (int64_t n = -719000; n <= 2932000; n += 97) {
    const StripDay d = DayOfNumber(n);
    // Each number goes to a day and back, then the day goes to text and back. ASSERT stops at the
    // first mismatch, as one error in the calendar could otherwise be reported thousands of times.
    ASSERT_EQ(DayNumber(d), n);
    StripDay back;
    ASSERT_TRUE(ParseDay(DayText(d), back)) << DayText(d);
    ASSERT_EQ(back, d);
  }
  StripDay d;
  // Refused are dates that don't exist, such as 29 February in 2026, and dates in another form: a
  // month of one digit, slashes, full-width digits, an empty text or a digit too many.
  for (const char* bad : {"2026-02-29", "2026-13-01", "2026-00-10", "2026-04-31", "2026-1-01",
                          "2026/01/01", "２０２６-01-01", "", "2026-01-011"})
    EXPECT_FALSE(ParseDay(bad, d)) << bad;
  EXPECT_TRUE(ParseDay("2028-02-29", d));
}

// The seed, the level and the strip they make for a few days, as every build must give them.
TEST(TodaysStrip, TheDaysStripsArePinned) {
  std::string now;
  PlainGlyphs glyphs;
  PlaybackFiles files;
  HeadlessGame h(glyphs, files, true);
  ASSERT_TRUE(h.Create());
  for (const StripDay& d : {Day(2026, 12, 19), Day(2026, 12, 31), Day(2027, 1, 1), Day(2028, 2, 29),
                            Day(2028, 3, 1), Day(2100, 3, 1)}) {
    const int32_t level = DayLevel(d, Replay::kRulesVersion);
    ASSERT_GE(level, 1);
    ASSERT_LE(level, 10);
    now += DayLine(h, d);
    // One game serves all the days, so each must leave it on the title for the next to start from.
    ASSERT_EQ(h.G.Scene, Scenes::Title);
  }
  // The same date under two rules versions must give different seeds.
  EXPECT_NE(DaySeed(Day(2026, 12, 19), 1), DaySeed(Day(2026, 12, 19), 2)) << "rules in the seed";
  CheckCatalogue(now, KYU_DAY_CATALOGUE);
}

TEST(TodaysStrip, TheSharedLine) {
  struct Case {
    StripDay Day;
    int32_t Level, TimeCs, Attempt;
    bool SetBack;
    const char* Line;
  };
  // Times are in hundredths of a second: 8345 is 83.45 s, or 1 minute 23.45. Seconds and
  // hundredths are padded to two digits, minutes are not, so 501 reads 0分05秒01. Minutes can pass
  // nine, as 123456 gives 20分34秒56.
  const Case cases[] = {
      {Day(2026, 12, 19), 6, 8345, 3, false,
       "キュー 今日の道 2026-12-19 レベル6 1分23秒45（3回目）"},
      {Day(2027, 1, 1), 10, 501, 1, false,
       "キュー 今日の道 2027-01-01 レベル10 0分05秒01（1回目）"},
      {Day(2028, 2, 29), 1, 123456, 12, true,
       "キュー 今日の道 2028-02-29 レベル1 20分34秒56（12回目）（時計の巻き戻しあり）"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShareLine(c.Day, c.Level, c.TimeCs, c.Attempt, c.SetBack), c.Line);
}

TEST(TodaysStrip, ADaysRecordReadsBackAndABrokenOneSaysWhere) {
  DayRecord r;
  r.Day = Day(2026, 12, 19);
  r.Level = 7;
  // An attempt holds its number, its start in Unix milliseconds, its result, its time and whether
  // the clock was set back. Results 0, 1 and 2 are written as goal, exhausted and given-up, and
  // only a goal has a time other than 0.
  r.Attempts = {{1, 1797606000123, 0, 8345, false},
                {2, 1797606100000, 1, 0, false},
                {3, -5, 2, 0, true},
                {4, 1797606200000, 0, 8001, true},
                {5, 1797606300000, DayAttempt::kStarted, 0, false}};
  const std::string text = ToText(r);
  EXPECT_EQ(text,
            "kyu-day 1\nday 2026-12-19\nlevel 7\n"
            "attempt 1 1797606000123 goal 8345\n"
            "attempt 2 1797606100000 exhausted 0\n"
            "attempt 3 -5 given-up 0 set-back\n"
            "attempt 4 1797606200000 goal 8001 set-back\n"
            "attempt 5 1797606300000 started 0\n");
  DayRecord back;
  std::string reason;
  ASSERT_TRUE(FromText(text, back, reason)) << reason;
  EXPECT_EQ(back, r);
  // The best is the lower of the two goal times, 8345 and 8001. The second was made with the clock
  // set back and still counts.
  EXPECT_EQ(back.BestCs(), 8001);
  EXPECT_TRUE(back.ClockSetBack());
  EXPECT_EQ(ReplayName(r.Day, 4), "2026-12-19-4");

  DayRecord none;
  none.Day = r.Day;
  none.Level = 1;
  // The record read into still holds five attempts, so reading must replace them: a best of 8001
  // left over would fail the next check. With no goal the best is -1.
  ASSERT_TRUE(FromText(ToText(none), back, reason));
  EXPECT_EQ(back.BestCs(), -1);
  EXPECT_FALSE(back.ClockSetBack());

  const std::string head = "kyu-day 1\nday 2026-12-19\nlevel 7\n";
  struct Broken {
    std::string Text;
    const char* Reason;
  };
  const Broken broken[] = {
      {"", "今日の道の記録ではありません。"},
      {"kyu-replay 1\n", "今日の道の記録ではありません。"},
      {"kyu-day 2\nday 2026-12-19\nlevel 7\n", "今日の道の記録ではありません。"},
      {"kyu-day 1\nday 2026-02-30\nlevel 7\n", "今日の道の記録が 2 行目で壊れています。"},
      {"kyu-day 1\nday 2026-12-19\nlevel 11\n", "今日の道の記録が 3 行目で壊れています。"},
      {"kyu-day 1\nday 2026-12-19\n", "今日の道の記録が 3 行目で壊れています。"},
      {head + "attempt 2 5 goal 100\n", "今日の道の記録が 4 行目で壊れています。"},
      {head + "attempt 1 5 exhausted 100\n", "今日の道の記録が 4 行目で壊れています。"},
      {head + "attempt 1 5 goal 100 later\n", "今日の道の記録が 4 行目で壊れています。"},
      {head + "attempt 1  5 goal 100\n", "今日の道の記録が 4 行目で壊れています。"},
      {head + "attempt 1 5 goal 100", "今日の道の記録が 4 行目で壊れています。"},
      {head + "level 7\n", "今日の道の記録が 4 行目で壊れています。"},
  };
  for (const Broken& b : broken) {
    EXPECT_FALSE(FromText(b.Text, back, reason)) << b.Text;
    EXPECT_EQ(reason, b.Reason) << b.Text;
  }
  // Windows line ends are accepted, and the day and the level may come in either order.
  EXPECT_TRUE(FromText("kyu-day 1\r\nlevel 7\r\nday 2026-12-19\r\n", back, reason)) << reason;
}

TEST(TodaysStrip, TheDaysScreenFromTheRecords) {
  const int64_t now = 1797606000000 + 3600000;  // 2026-12-19 01:00 in Japan
  auto day = [](StripDay d, std::vector<DayAttempt> a) {
    DayRecord r;
    r.Day = d;
    r.Level = DayLevel(d, 1);
    r.Attempts = std::move(a);
    return r;
  };
  // Today has two goals and an attempt only started, so three attempts and a best of 8500. The
  // oldest record has by far the fastest time, 100, so it would stand out if it slipped into the
  // week.
  const std::vector<DayRecord> days = {
      day(Day(2026, 12, 19), {{1, now - 60000, 0, 9000, false},
                              {2, now - 30000, 0, 8500, false},
                              {3, now - 1000, DayAttempt::kStarted, 0, false}}),
      day(Day(2026, 12, 18), {{1, now - 9 * 3600000, 1, 0, false}}),
      day(Day(2026, 12, 12), {{1, now - 7 * 86400000LL, 0, 12000, true}}),
      day(Day(2026, 12, 11), {{1, now - 8 * 86400000LL, 0, 100, false}}),  // eight days back
  };
  TodayView v = ViewToday(now, days, 1);
  EXPECT_EQ(v.Today, Day(2026, 12, 19));
  EXPECT_EQ(v.Level, DayLevel(Day(2026, 12, 19), 1));
  EXPECT_EQ(v.BestCs, 8500);
  EXPECT_EQ(v.Attempts, 3);
  EXPECT_FALSE(v.TodaySetBack);
  EXPECT_FALSE(v.ClockBehind);
  EXPECT_EQ(v.MsUntilNext, kDayMs - 3600000);
  // Week starts at yesterday and goes back: entry k is k + 1 days ago, so entry 6 is 12 December.
  // Days without a record give -1, just like a day without a goal.
  EXPECT_EQ(v.Week[0].Day, Day(2026, 12, 18));
  EXPECT_EQ(v.Week[0].BestCs, -1) << "no goal that day";
  EXPECT_EQ(v.Week[6].Day, Day(2026, 12, 12));
  EXPECT_EQ(v.Week[6].BestCs, 12000);
  EXPECT_TRUE(v.Week[6].SetBack);
  for (int k = 1; k < 6; ++k) EXPECT_EQ(v.Week[k].BestCs, -1);

  // The clock put back behind the last attempt begun.
  v = ViewToday(now - 2000, days, 1);
  // The last attempt began at now - 1000, and the clock reads now - 2000, one second before it.
  EXPECT_TRUE(v.ClockBehind);

  // With a clock in 2030 the answer still follows the newest record, 19 December 2026, so a wrong
  // clock doesn't push the records out of the range to keep. Without records the given day alone
  // decides.
  EXPECT_EQ(KeepFrom(Day(2026, 12, 19), days), Day(2026, 11, 19));
  EXPECT_EQ(KeepFrom(Day(2030, 1, 1), days), Day(2026, 11, 19)) << "a clock set ahead";
  EXPECT_EQ(KeepFrom(Day(2026, 12, 19), {}), Day(2026, 11, 19));
}
