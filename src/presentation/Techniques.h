#pragma once
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/Canvas.h"

// A figure through its mask: the window keeps its pixels where the mask is white.
void DrawSprite(TCanvas& window, int x, int y, const TBitmap& mask, const TBitmap& picture);

// `text` in `colour` with a black outline two pixels wide, laid over what the window shows.
void ShowBanner(TCanvas& window, TBitmap& banner, std::string_view text, int height, TColor colour,
                int x, int y);

// One line whose parts differ in colour: each later text is a prefix of the one before.
struct TextLayer {
  TColor Color;
  std::string_view Text;
};
void DrawLayeredText(TCanvas& canvas, int x, int y, std::initializer_list<TextLayer> layers);

// The blanks that end a number which may lose a digit: two, or more where the face's blank is
// so narrow that two would not cover a digit, so a shorter text drawn in place wipes a longer.
std::string_view WipingBlanks(TCanvas& canvas);

// The ground of the screens of ours (the replays, today's strip) in the ranking's style: the
// whole window white, copied as it is drawn, the font 16 px high.
void DrawOwnScreenGround(TCanvas& c);

// The texts of a time in hundredths of a second, and the lines the screens build from them.
class FormattedTime {
 public:
  explicit FormattedTime(int32_t t);
  std::string_view Minutes() const { return {buf_, minutesEnd_}; }
  std::string_view Seconds() const { return {buf_ + secondsAt_, secondsEnd_ - secondsAt_}; }
  std::string_view Hundredths() const { return {buf_ + hundredthsAt_, fullEnd_ - hundredthsAt_}; }
  std::string_view FullTime() const { return {buf_, fullEnd_}; }            // M 分 SS 秒 HH
  std::string_view UpToSeconds() const { return {buf_, upToSecondsEnd_}; }  // M 分 SS 秒
  std::string_view MinutesSeconds() const { return {buf_, secondsEnd_}; }   // M 分 SS
  std::string_view MinutesUnit() const { return {buf_, minutesUnitEnd_}; }  // M 分
  std::string_view ClockLine() const { return {clock_, clockEnd_}; }  // M 分 SS 秒, 2 blanks

 private:
  char buf_[64];
  char clock_[64];
  size_t minutesEnd_, minutesUnitEnd_, secondsAt_, secondsEnd_, upToSecondsEnd_, hundredthsAt_,
      fullEnd_, clockEnd_;
};
FormattedTime FormatTime(int32_t t);

// The digits of `n`, written into `text`.
std::string_view NumberText(char (&text)[12], int32_t n);

// A time in hundredths as the ranking writes it, at (x, y): the units in navy, but all in gray
// where `ink` is gray.
void DrawTime(TCanvas& c, int x, int y, int32_t cs, TColor ink);

// `text` in lines that fit `width` at the canvas's font: its own line ends first, then breaks
// between characters.
std::vector<std::string_view> Wrapped(TCanvas& c, std::string_view text, int width);
