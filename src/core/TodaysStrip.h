#pragma once
#include <cstdint>
#include <string>
#include <string_view>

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
