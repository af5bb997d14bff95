#pragma once
#include <cstdint>
#include <string>

#include "platform/Canvas.h"

// What the day's screen shows, as the host gathers it from the day's records and the clock.
struct TodayScreenData {
  std::string Date;     // "2026-12-19"
  int32_t Level = 0;    // the day's level
  int32_t BestCs = -1;  // today's best goal, -1 none
  int32_t Attempts = 0;
  struct Day {
    std::string Date;
    int32_t BestCs = -1;  // -1: no goal that day
    bool SetBack = false;
  } Week[7];                  // the seven days before, the latest first
  int64_t MsUntilNext = 0;    // until the next day's strip
  bool ClockBehind = false;   // the clock is behind an attempt already recorded
  bool TodaySetBack = false;  // today's lines carry the mark
  std::string ShareLine;      // today's best as a line to paste, empty when none
  std::string Notice;         // a line at the foot: copied, or an error's message
  bool NoticeIsError = false;
};

// The whole screen, in the ranking's style: white ground, green headings, the times as the
// ranking writes them, the keys in blue at the foot.
void DrawTodayScreen(TCanvas& c, const TodayScreenData& d);

// Where the time until the next day's strip stands; DrawTodayCountdown changes nothing else.
constexpr TRect kTodayCountdownArea = {196, 84, 532, 100};

// Only the time-until-next line again, for each second that passes.
void DrawTodayCountdown(TCanvas& c, int64_t msUntilNext);
