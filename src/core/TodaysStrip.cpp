/*
 * Turns a moment into a Japan-time calendar day, and a day with a rules version into a strip seed
 * and a level. Dates pass through day numbers, so stepping to another day is plain addition.
 * Attempts are kept in records, which ToText writes and FromText reads back strictly; ViewToday
 * and KeepFrom work from those records. The functions share no mutable state and read no clock:
 * the caller passes the time in.
 */
#include "core/TodaysStrip.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <vector>

namespace {

constexpr const char* kSetBackMark = "（時計の巻き戻しあり）";

// Division rounding down, for times before 1970 too.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

bool IsLeap(int64_t y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

// The month indexes the table, so it must already be 1..12; ParseDay tests it before calling.
int32_t DaysIn(int64_t y, int32_t m) {
  static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

uint64_t Fnv1a(std::string_view text) {
  uint64_t h = 0xcbf29ce484222325ULL;
  // The cast matters where char is signed: a byte above 127 would otherwise be sign-extended and
  // flip the hash's upper bits.
  for (const char c : text) h = (h ^ static_cast<uint8_t>(c)) * 0x100000001b3ULL;
  return h;
}

// splitmix64's finish: every bit of the hash reaches every bit of the state.
uint64_t Mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// The day's own text, the one thing its strip and level are made from.
uint64_t DayHash(const StripDay& d, int32_t rules) {
  // Any change to this text, even a space, changes the seed and may change the level of every day.
  return Fnv1a("kyu today's strip " + DayText(d) + " rules " + std::to_string(rules));
}

}  // namespace

// The proleptic Gregorian calendar's days, counted through March-based years of 400-year eras.
int64_t DayNumber(const StripDay& d) {
  // January and February count with the year before, which puts the leap day last. 1970-01-01
  // gives y 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 - 719468 is 0.
  const int64_t y = int64_t{d.Year} - (d.Month <= 2);
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t mp = (d.Month + 9) % 12;
  const int64_t doy = (153 * mp + 2) / 5 + d.Day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

StripDay DayOfNumber(int64_t n) {
  const int64_t z = n + 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. On an era's last day, doe 146096, this is
  // (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would be 400, a year too far.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = yoe + era * 400 + (month <= 2);
  return {static_cast<int32_t>(year), static_cast<int32_t>(month), static_cast<int32_t>(day)};
}

// At 15:00 UTC on 1970-01-01 the sum is 54000000 + 32400000 = 86400000, which is day 1, so the
// date is already January 2.
StripDay DayAt(int64_t unixMs) { return DayOfNumber(FloorDiv(unixMs + kJapanOffsetMs, kDayMs)); }

int64_t DayStartMs(const StripDay& d) { return DayNumber(d) * kDayMs - kJapanOffsetMs; }

int64_t MsUntilNextDay(int64_t unixMs) {
  // Adding one to the day number needs no special case at the end of a month or year. Exactly at a
  // day's start the answer is a full kDayMs, not 0.
  return DayStartMs(DayOfNumber(DayNumber(DayAt(unixMs)) + 1)) - unixMs;
}

std::string DayText(const StripDay& d) {
  char text[32];
  // The zero padding gives years 0 to 9999 the ten characters ParseDay insists on.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.Year, d.Month, d.Day);
  return text;
}

bool ParseDay(std::string_view text, StripDay& d) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int32_t parts[3] = {};
  // Start and length of the year, month and day within the text.
  const size_t at[3][2] = {{0, 4}, {5, 2}, {8, 2}};
  for (int k = 0; k < 3; ++k)
    for (size_t i = at[k][0]; i < at[k][0] + at[k][1]; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      parts[k] = parts[k] * 10 + (text[i] - '0');
    }
  if (parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || parts[2] > DaysIn(parts[0], parts[1]))
    return false;
  // Written only once every check has passed, so a refused text leaves the caller's day as it was.
  d = {parts[0], parts[1], parts[2]};
  return true;
}

uint64_t DaySeed(const StripDay& d, int32_t rules) { return Mix(DayHash(d, rules)); }

int32_t DayLevel(const StripDay& d, int32_t rules) {
  // The XOR gives the level its own mixed value instead of reusing the seed's. The remainder 0..9
  // is moved up to 1..10.
  return 1 + static_cast<int32_t>(Mix(DayHash(d, rules) ^ 0x6c6576656cULL) % 10);
}

std::string ShareTime(int32_t timeCs) {
  char text[48];
  // 8345 gives 8345 / 6000 = 1 minute, 83 % 60 = 23 seconds and 45 hundredths.
  const int32_t m = timeCs / 6000, s = timeCs / 100 % 60, h = timeCs % 100;
  std::snprintf(text, sizeof text, "%d分%02d秒%02d", m, s, h);
  return text;
}

std::string ShareLine(const StripDay& d, int32_t level, int32_t timeCs, int32_t attempt,
                      bool clockSetBack) {
  std::string line = "キュー 今日の道 " + DayText(d) + " レベル" + std::to_string(level) + " " +
                     ShareTime(timeCs) + "（" + std::to_string(attempt) + "回目）";
  if (clockSetBack) line += kSetBackMark;
  return line;
}

namespace {

// Indexed by DayAttempt::Result, with kStarted last. Both ToText and FromText use this order, so
// moving a word changes what a Result is saved as.
constexpr const char* kResultWords[] = {"goal", "exhausted", "given-up", "started"};

// The words of a line, split at single spaces; empty words (two spaces) make the line wrong.
std::vector<std::string_view> Words(std::string_view line) {
  // The words are views into the line and last only as long as its text. Even an empty line yields
  // one empty word, so FromText can read w[0] without a check.
  std::vector<std::string_view> words;
  size_t at = 0;
  for (;;) {
    const size_t end = line.find(' ', at);
    words.push_back(line.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) return words;
    at = end + 1;
  }
}

template <class Int>
bool Number(std::string_view word, Int& n) {
  // Leading zeros are refused: "0" passes, "007" does not. Below, a value too large for Int or any
  // character left over fails too.
  if (word.empty() || (word.size() > 1 && word[0] == '0')) return false;
  const auto [end, err] = std::from_chars(word.data(), word.data() + word.size(), n);
  return err == std::errc() && end == word.data() + word.size();
}

}  // namespace

int32_t DayRecord::BestCs() const {
  // -1 stands for no goal yet, so the first goal is taken whatever its time.
  int32_t best = -1;
  for (const DayAttempt& a : Attempts)
    if (a.Result == 0 && (best < 0 || a.TimeCs < best)) best = a.TimeCs;
  return best;
}

bool DayRecord::ClockSetBack() const {
  for (const DayAttempt& a : Attempts)
    if (a.ClockSetBack) return true;
  return false;
}

std::string ToText(const DayRecord& r) {
  std::string text =
      "kyu-day 1\nday " + DayText(r.Day) + "\nlevel " + std::to_string(r.Level) + "\n";
  for (const DayAttempt& a : r.Attempts) {
    // Result must be 0..3, as it picks the word.
    text += "attempt " + std::to_string(a.Number) + " " + std::to_string(a.StartedMs) + " " +
            kResultWords[a.Result] + " " + std::to_string(a.TimeCs);
    text += a.ClockSetBack ? " set-back\n" : "\n";
  }
  return text;
}

bool FromText(std::string_view text, DayRecord& r, std::string& reason) {
  // Cleared first and filled as lines are read, so after a failure it may hold part of a record.
  r = DayRecord{};
  int line = 0;
  const auto wrong = [&] {
    reason = line <= 1 ? "今日の道の記録ではありません。"
                       : "今日の道の記録が " + std::to_string(line) + " 行目で壊れています。";
    return false;
  };
  // Each flag makes a second such line an error and a missing one an error at the end.
  bool day = false, level = false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) return ++line, wrong();  // cut short
    std::string_view l = text.substr(0, end);
    text.remove_prefix(end + 1);
    // Lines ending in CR LF are accepted as well.
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    ++line;
    const std::vector<std::string_view> w = Words(l);
    if (line == 1) {
      if (l != "kyu-day 1") return wrong();
    } else if (w[0] == "day" && w.size() == 2 && !day) {
      if (!ParseDay(w[1], r.Day)) return wrong();
      day = true;
    } else if (w[0] == "level" && w.size() == 2 && !level) {
      if (!Number(w[1], r.Level) || r.Level < 1 || r.Level > 10) return wrong();
      level = true;
    } else if (w[0] == "attempt" && (w.size() == 5 || (w.size() == 6 && w[5] == "set-back"))) {
      DayAttempt a;
      std::string_view ms = w[2];
      const bool negative = !ms.empty() && ms[0] == '-';
      if (negative) ms.remove_prefix(1);
      // Numbers must run 1, 2, 3 without a gap, so a lost or repeated attempt line is noticed.
      if (!Number(w[1], a.Number) || a.Number != static_cast<int32_t>(r.Attempts.size()) + 1 ||
          !Number(ms, a.StartedMs) || !Number(w[4], a.TimeCs))
        return wrong();
      if (negative) a.StartedMs = -a.StartedMs;
      a.Result = -1;
      for (int k = 0; k < 4; ++k)
        if (w[3] == kResultWords[k]) a.Result = k;
      // An unknown word leaves -1 and is refused, as is a time on anything but a goal.
      if (a.Result < 0 || (a.Result != 0 && a.TimeCs != 0)) return wrong();
      a.ClockSetBack = w.size() == 6;
      r.Attempts.push_back(a);
    } else {
      return wrong();
    }
  }
  if (!day || !level) return ++line, wrong();
  return true;
}

std::string ReplayName(const StripDay& d, int32_t attempt) {
  return DayText(d) + "-" + std::to_string(attempt);
}

TodayView ViewToday(int64_t nowMs, const std::vector<DayRecord>& days, int32_t rules) {
  TodayView v;
  v.Today = DayAt(nowMs);
  v.Level = DayLevel(v.Today, rules);
  v.MsUntilNext = MsUntilNextDay(nowMs);
  const int64_t today = DayNumber(v.Today);
  // All seven days are dated before the records are looked at, so a day without a record still
  // shows, with BestCs -1.
  for (int k = 0; k < 7; ++k) v.Week[k].Day = DayOfNumber(today - 1 - k);
  for (const DayRecord& r : days) {
    // Every record is checked here, including those of days outside the week shown.
    for (const DayAttempt& a : r.Attempts)
      if (a.StartedMs > nowMs) v.ClockBehind = true;
    const int64_t n = DayNumber(r.Day);
    if (n == today) {
      v.BestCs = r.BestCs();
      v.Attempts = static_cast<int32_t>(r.Attempts.size());
      v.TodaySetBack = r.ClockSetBack();
    } else if (n < today && n >= today - 7) {
      // Yesterday lands at index 0 and today - 7 at index 6.
      v.Week[today - 1 - n].BestCs = r.BestCs();
      v.Week[today - 1 - n].SetBack = r.ClockSetBack();
    }
  }
  return v;
}

StripDay KeepFrom(const StripDay& today, const std::vector<DayRecord>& days) {
  int64_t latest = DayNumber(today);
  int64_t newest = INT64_MIN;
  for (const DayRecord& r : days) newest = std::max(newest, DayNumber(r.Day));
  // With today at day 100 and the newest record at 90, days from 60 on are kept; a clock set ahead
  // to 1000 still gives 60.
  if (newest != INT64_MIN) latest = std::min(latest, newest);
  return DayOfNumber(latest - 30);
}
