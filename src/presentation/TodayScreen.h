#pragma once
#include <cstdint>
#include <string>

#include "platform/Canvas.h"

struct TodayScreenData {
  std::string Date;
  int32_t Level = 0;
  int32_t BestCs = -1;
  int32_t Attempts = 0;
  struct Day {
    std::string Date;
    int32_t BestCs = -1;
    bool SetBack = false;
  } Week[7];
  int64_t MsUntilNext = 0;
  bool ClockBehind = false;
  bool TodaySetBack = false;
  std::string ShareLine;
  std::string Notice;
  bool NoticeIsError = false;
};
void DrawTodayScreen(TCanvas& c, const TodayScreenData& d);
void DrawTodayCountdown(TCanvas& c, int64_t msUntilNext);
