#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Today's strip: one climb the same for every player each day, wherever they are. The day turns
// at midnight Japan time (UTC+9), so a day runs from 15:00 UTC of the day before.
struct StripDay {
  int32_t Year = 1970;
  int32_t Month = 1;  // 1..12
  int32_t Day = 1;    // 1..31

  auto operator<=>(const StripDay&) const = default;
};

constexpr int64_t kDayMs = 86'400'000;
constexpr int64_t kJapanOffsetMs = 9 * 3'600'000;

// The day whose strip is climbed at `unixMs`, milliseconds since 1970-01-01 00:00 UTC.
StripDay DayAt(int64_t unixMs);
// Days since 1970-01-01 (negative before it), and the day of such a number.
int64_t DayNumber(const StripDay& d);
StripDay DayOfNumber(int64_t n);
// When `d` begins, in milliseconds since 1970-01-01 00:00 UTC.
int64_t DayStartMs(const StripDay& d);
// How long from `unixMs` until the next day's strip, in milliseconds (1 .. kDayMs).
int64_t MsUntilNextDay(int64_t unixMs);

// "2026-12-19", and back; false for anything else (a day that does not exist too).
std::string DayText(const StripDay& d);
bool ParseDay(std::string_view text, StripDay& d);

// The generator's state for the day's strip: a 64-bit hash of a fixed text, the date and the
// rules version, so every copy of the same rules climbs the same strip that day and a player
// has no number to type for another.
uint64_t DaySeed(const StripDay& d, int32_t rules);
// The day's level, 1..10, drawn from the same text.
int32_t DayLevel(const StripDay& d, int32_t rules);

// The line a player pastes after the day's goal:
// 「キュー 今日の道 2026-12-19 レベル6 1分23秒45（3回目）」, with a mark at its end when the
// day's attempts were made with the clock set back behind one recorded before.
std::string ShareLine(const StripDay& d, int32_t level, int32_t timeCs, int32_t attempt,
                      bool clockSetBack);
// A time as the line gives it: 1分23秒45, seconds and hundredths with two digits.
std::string ShareTime(int32_t timeCs);

// A day's record: the day, its level and every attempt at its strip, in the order they began.
// Its text is a header, then a line for each attempt:
//
//   kyu-day 1
//   day 2026-12-19
//   level 7
//   attempt 1 1797606000123 goal 8345      number, start (ms since 1970 UTC), result, time
//   attempt 2 1797606100000 exhausted 0 set-back      begun with the clock behind an earlier one
//   attempt 3 1797606200000 started 0      begun, not ended
//
// An attempt's replay is kept beside it under ReplayName.
struct DayAttempt {
  int32_t Number = 0;  // 1, 2, ... in the order they began
  int64_t StartedMs = 0;
  // A ReplayResult (0 goal, 1 exhausted, 2 given up), or kStarted: begun and not ended, which
  // an attempt is from its start, so one whose program was ended counts all the same.
  int32_t Result = kStarted;
  static constexpr int32_t kStarted = 3;
  int32_t TimeCs = 0;  // goal only
  bool ClockSetBack = false;

  bool operator==(const DayAttempt&) const = default;
};

struct DayRecord {
  StripDay Day;
  int32_t Level = 0;
  std::vector<DayAttempt> Attempts;

  // The best goal's time, -1 when none reached the goal.
  int32_t BestCs() const;
  // Whether an attempt was begun with the clock set back.
  bool ClockSetBack() const;
  bool operator==(const DayRecord&) const = default;
};

std::string ToText(const DayRecord& r);
// False, with the reason in Japanese, for a text that is not a day's record.
bool FromText(std::string_view text, DayRecord& r, std::string& reason);
// The name an attempt's replay is kept under: "2026-12-19-3".
std::string ReplayName(const StripDay& d, int32_t attempt);

// What the day's screen shows at `nowMs`, from the records there are of any days.
struct TodayView {
  StripDay Today;
  int32_t Level = 0;
  int32_t BestCs = -1;  // today's best goal, -1 for none
  int32_t Attempts = 0;
  bool TodaySetBack = false;  // today's lines carry the mark
  // The clock shows a time before an attempt already recorded: it has been set back.
  bool ClockBehind = false;
  struct PastDay {
    StripDay Day;
    int32_t BestCs = -1;  // -1: no goal that day, or no record
    bool SetBack = false;
  };
  PastDay Week[7];  // the seven days before today, the latest first
  int64_t MsUntilNext = 0;
};
TodayView ViewToday(int64_t nowMs, const std::vector<DayRecord>& days, int32_t rules);

// The first day the records keep: 30 days before today, or before the latest day recorded when
// that is earlier, so a clock set ahead does not take away the days played.
StripDay KeepFrom(const StripDay& today, const std::vector<DayRecord>& days);
