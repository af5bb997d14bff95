/*
 * Runs the screen of the day's strip and keeps the record of attempts behind it. Open sets the
 * path the later file calls use; Read loads the recent days into days_, today_ and view_, and Draw
 * turns those and the notice into the screen. WaitMs and RunDue pace the countdown through
 * shownSecond_. Begin writes a started attempt and fills attempt_ and dayBest_, which DayRanking
 * and Finish work from, so it has to succeed before them. Both writes edit the text handed over at
 * the write, through Changed, not the copy Read kept.
 */
#include "backends/TodayDesk.h"

#include <algorithm>
#include <utility>

#include "platform/FileError.h"
#include "presentation/TodayScreen.h"

namespace {

constexpr const char* kCopied = "コピーしました。貼り付けて伝えてください。";
constexpr const char* kNotCopied = "コピーできませんでした。";
constexpr const char* kNothingToCopy = "今日はまだゴールしていません。";
constexpr const char* kSetAsideBefore = "読めなかった今日の道の記録は ";
constexpr const char* kSetAsideAfter = " として残しました。";

// The days a screen needs: the week before today and today, and the latest one recorded, which
// tells a clock set back.
constexpr int kDaysRead = 8;

}  // namespace

TodayDesk::TodayDesk(TCanvas& window, GameFiles& files, WallClock& wall)
    : window_(window), files_(files), wall_(wall) {}

void TodayDesk::Open(const std::string& rankingPath) {
  path_ = rankingPath;
  up_ = true;
  // What an attempt's start set aside is told when the screen comes back after the attempt.
  notice_ = std::move(heldNotice_);
  noticeIsError_ = !notice_.empty();
  // A moved-from string has no guaranteed content, so it is cleared to keep the notice from
  // showing twice. All of this comes before Read, which may replace the notice with an error of
  // its own.
  heldNotice_.clear();
  Read();
  Draw();
}

void TodayDesk::Read() {
  const int64_t now = wall_.UnixMs();
  const int64_t today = DayNumber(DayAt(now));
  days_.clear();
  today_ = DayRecord{};
  // An empty record of today stands in until a stored one is found, so Best and ShareText work on
  // a day without attempts.
  today_.Day = DayAt(now);
  today_.Level = DayLevel(today_.Day, Replay::kRulesVersion);
  const std::vector<std::string> names = files_.ListDays(path_);
  for (size_t k = 0; k < names.size(); ++k) {
    StripDay d;
    if (!ParseDay(names[k], d)) continue;
    const int64_t n = DayNumber(d);
    // The first name passes whatever its date, so a record dated after today still reaches
    // ViewToday. The others must lie in the eight days ending today: with today numbered 100, from
    // 93 to 100.
    if (k > 0 && (n > today || n < today - kDaysRead + 1)) continue;
    DayRecord r;
    std::string reason;
    try {
      const std::string text = files_.ReadDay(path_, names[k]);
      if (text.empty()) continue;
      if (!FromText(text, r, reason) || r.Day != d) {
        // The reason is empty when the text parsed well but holds another day than its name says;
        // the fixed wording covers that case. One bad record is skipped and the rest are still
        // read.
        notice_ = names[k] + ": " + (reason.empty() ? "今日の道の記録ではありません。" : reason);
        noticeIsError_ = true;
        continue;
      }
    } catch (const FileError& e) {
      notice_ = e.what();
      noticeIsError_ = true;
      continue;
    }
    // Copied before the move on the next line empties r.
    if (n == today) today_ = r;
    days_.push_back(std::move(r));
  }
  view_ = ViewToday(now, days_, Replay::kRulesVersion);
  shownSecond_ = now / 1000;
}

void TodayDesk::Draw() {
  TodayScreenData d;
  d.Date = DayText(view_.Today);
  d.Level = view_.Level;
  d.BestCs = view_.BestCs;
  d.Attempts = view_.Attempts;
  for (int k = 0; k < 7; ++k)
    d.Week[k] = {DayText(view_.Week[k].Day), view_.Week[k].BestCs, view_.Week[k].SetBack};
  d.MsUntilNext = view_.MsUntilNext;
  d.ClockBehind = view_.ClockBehind;
  d.TodaySetBack = view_.TodaySetBack;
  d.ShareLine = ShareText();
  d.Notice = notice_;
  d.NoticeIsError = noticeIsError_;
  DrawTodayScreen(window_, d);
}

void TodayDesk::Paint() { Draw(); }

int32_t TodayDesk::WaitMs() {
  if (!up_) return -1;
  const int64_t now = wall_.UnixMs();
  // The test is for a different second, not a later one, so a clock set back also gets a redraw at
  // once.
  if (now / 1000 != shownSecond_) return 0;
  // What is left of the current second, from 1 to 1000: at 12345 ms it is 655.
  return static_cast<int32_t>(1000 - now % 1000);
}

void TodayDesk::RunDue() {
  const int64_t now = wall_.UnixMs();
  if (!up_ || now / 1000 == shownSecond_) return;
  shownSecond_ = now / 1000;
  // Past midnight the week, the level and the best time all belong to another day, so everything
  // is read again; within a day only the countdown is redrawn.
  if (DayAt(now) != view_.Today) {
    Read();
    Draw();
    return;
  }
  view_.MsUntilNext = MsUntilNextDay(now);
  DrawTodayCountdown(window_, view_.MsUntilNext);
}

const DayAttempt* TodayDesk::Best() const {
  const DayAttempt* best = nullptr;
  // The strict comparison leaves a tie with the earlier attempt: of goals at 5000, 4800 and 4800
  // the second is chosen, and its number goes into the shared line and the replay's name.
  for (const DayAttempt& a : today_.Attempts)
    if (a.Result == 0 && (!best || a.TimeCs < best->TimeCs)) best = &a;
  return best;
}

std::string TodayDesk::ShareText() const {
  const DayAttempt* best = Best();
  if (!best) return {};
  return ShareLine(today_.Day, today_.Level, best->TimeCs, best->Number, today_.ClockSetBack());
}

void TodayDesk::Copy(const std::function<bool(const std::string&, const Replay*)>& copy) {
  const std::string line = ShareText();
  // The line goes without its replay where that cannot be read: it still tells the time.
  ReplayRead kept;
  if (const DayAttempt* best = Best()) {
    try {
      kept = FromText(files_.ReadDayReplay(path_, ReplayName(today_.Day, best->Number)));
    } catch (const FileError&) {
    }
  }
  // With no goal today the callback is not called at all. The replay pointer refers to a local, so
  // the callback may use it only during the call.
  noticeIsError_ = line.empty() || !copy(line, kept.Ok ? &kept.Run : nullptr);
  notice_ = line.empty() ? kNothingToCopy : noticeIsError_ ? kNotCopied : kCopied;
  Draw();
}

void TodayDesk::CopyFailed() {
  notice_ = kNotCopied;
  noticeIsError_ = true;
  Draw();
}

std::string TodayDesk::Changed(const std::string& now, const StripDay& day,
                               const std::function<void(DayRecord&)>& edit) {
  DayRecord r;
  // No text yet means the day's first attempt, so a fresh record is made at the day's level for
  // the edit to fill.
  if (now.empty()) {
    r.Day = day;
    r.Level = DayLevel(day, Replay::kRulesVersion);
  } else {
    std::string reason;
    if (!FromText(now, r, reason) || r.Day != day) return {};
  }
  edit(r);
  return ToText(r);
}

bool TodayDesk::Begin() {
  // Refreshes view_.ClockBehind and days_, which the mark and KeepFrom below depend on.
  Read();
  const int64_t now = wall_.UnixMs();
  // The day is taken once and names the file, the record and the seed, so they agree even if
  // midnight passes during the write.
  const StripDay day = DayAt(now);
  // Begun behind an attempt already recorded, its lines carry the mark.
  const bool setBack = view_.ClockBehind;
  DayRecord begun;
  std::string aside;
  try {
    files_.UpdateDay(
        path_, DayText(day),
        [&](const std::string& text) {
          return Changed(text, day, [&](DayRecord& r) {
            r.Attempts.push_back({static_cast<int32_t>(r.Attempts.size()) + 1, now,
                                  DayAttempt::kStarted, 0, setBack});
            // Copied out after the new attempt is added, so its last entry gives the number that
            // was assigned: with two attempts on record, 3.
            begun = r;
          });
        },
        {}, {}, DayText(KeepFrom(day, days_)), aside);
  } catch (const FileError& e) {
    notice_ = e.what();
    noticeIsError_ = true;
    Draw();
    return false;
  }
  if (!aside.empty()) heldNotice_ = kSetAsideBefore + aside + kSetAsideAfter;
  attempt_ = {day, begun.Attempts.back().Number, begun.Level, DaySeed(day, Replay::kRulesVersion)};
  dayBest_.clear();
  for (const DayAttempt& a : begun.Attempts)
    if (a.Result == 0) dayBest_.push_back(a.TimeCs);
  // Ascending, so DayRanking can hand the times out by index. The attempt just begun has no goal
  // yet and is not among them.
  std::sort(dayBest_.begin(), dayBest_.end());
  return true;
}

void TodayDesk::DayRanking(int32_t (&times)[kRankCount], int32_t (&levels)[kRankCount]) const {
  for (int n = 0; n < kRankCount; ++n) {
    const bool held = static_cast<size_t>(n) < dayBest_.size();
    times[n] = held ? dayBest_[n] : 0;
    levels[n] = held ? attempt_.Level : -1;
  }
}

void TodayDesk::Finish(const Replay& r) {
  const Attempt a = attempt_;
  std::string aside;
  files_.UpdateDay(
      path_, DayText(a.Day),
      [&](const std::string& text) {
        return Changed(text, a.Day, [&](DayRecord& rec) {
          // A record set aside meanwhile starts again: the attempt keeps its number in it.
          while (static_cast<int32_t>(rec.Attempts.size()) < a.Number)
            rec.Attempts.push_back(
                {static_cast<int32_t>(rec.Attempts.size()) + 1, 0, DayAttempt::kStarted, 0, false});
          // Numbers start at 1 and indexes at 0. The loop above makes sure the entry exists:
          // attempt 3 in an empty record first adds entries 1 to 3, then index 2 gets the result.
          DayAttempt& mine = rec.Attempts[static_cast<size_t>(a.Number - 1)];
          mine.Result = static_cast<int32_t>(r.Result);
          mine.TimeCs = r.Result == ReplayResult::Goal ? r.TimeCs : 0;
        });
      },
      ReplayName(a.Day, a.Number), ToText(r), DayText(KeepFrom(a.Day, days_)), aside);
}
