#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Replay.h"
#include "core/TodaysStrip.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/GameFiles.h"
#include "state/Game.h"

// Today's strip for the host: its screen (F3 on the title), the day's record kept through the
// files as each attempt begins and ends, and the line a player shares. The host runs the day's
// attempts on its own form; the desk says what each one is (its day, number, level and seed) and
// keeps what it came to.
class TodayDesk {
 public:
  // Draws on `window`; keeps the records through `files`; tells the day by `wall`.
  TodayDesk(TCanvas& window, GameFiles& files, WallClock& wall);

  bool Up() const { return up_; }
  // The screen, its records read anew beside the ranking at `rankingPath`, drawn whole.
  void Open(const std::string& rankingPath);
  void Close() { up_ = false; }
  void Paint();
  // Until the countdown's next second; -1 while closed.
  int32_t WaitMs();
  // The countdown drawn again once its second has changed; the whole screen once the day has.
  void RunDue();

  // C: the line of today's best goal to `copy`, with that attempt's replay where the files have
  // it (null where not), the screen's notice saying whether it went.
  void Copy(const std::function<bool(const std::string&, const Replay*)>& copy);
  // A copy that went, as far as the back end could tell at once, failed after all: the open
  // screen's notice says so.
  void CopyFailed();
  // Enter: an attempt begun on the day's record, from now counted whatever becomes of it; false,
  // the notice saying why, when the record cannot be written.
  bool Begin();

  // The attempt begun last.
  struct Attempt {
    StripDay Day;
    int32_t Number = 0;
    int32_t Level = 0;
    uint64_t Seed = 0;
  };
  const Attempt& Current() const { return attempt_; }
  // The day's ranking a goal of the attempt is placed in: the day's best goals as the attempt
  // began, each at the day's level, empty places (-1) after.
  void DayRanking(int32_t (&times)[kRankCount], int32_t (&levels)[kRankCount]) const;
  // The attempt's end, `r` its replay: its result on the day's record, its replay beside it.
  // Throws FileError; the attempt stays on the record as begun.
  void Finish(const Replay& r);

  // What the screen shows, for tests.
  const TodayView& View() const { return view_; }
  const std::string& Notice() const { return notice_; }
  std::string ShareText() const;

 private:
  void Read();
  void Draw();
  // Today's best goal, null for none.
  const DayAttempt* Best() const;
  // The text of a change of the day's record `day`: `now` read and changed by `edit`; "" for a
  // text that is no record of the day, which the files set aside.
  static std::string Changed(const std::string& now, const StripDay& day,
                             const std::function<void(DayRecord&)>& edit);

  TCanvas& window_;
  GameFiles& files_;
  WallClock& wall_;
  std::string path_;
  bool up_ = false;

  std::vector<DayRecord> days_;  // the recent days read, today's among them where it has one
  DayRecord today_;
  TodayView view_;
  std::string notice_;
  bool noticeIsError_ = false;
  std::string heldNotice_;   // for the screen's next opening
  int64_t shownSecond_ = 0;  // the second of the countdown on the screen

  Attempt attempt_;
  std::vector<int32_t> dayBest_;  // the day's goals as the attempt began, best first
};
