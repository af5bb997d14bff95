// The day's screen as a player sees it: nothing cut off at the window's edges, the marks and
// the warning where the records call for them, a long error in two lines above the keys, the
// countdown redrawn in its own place as a whole redraw would draw it; its frames kept.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "presentation/TodayScreen.h"
#include "state/Game.h"
#include "support/ScreenFace.h"
#include "support/TestSupport.h"

namespace {

constexpr TColor kOutside = 0x123456;

struct Fixture {
  const char* What;
  TodayScreenData Data;
  int NoticeLines;
};

TodayScreenData Week(int32_t best) {
  TodayScreenData d;
  d.Date = "2026-12-19";
  d.Level = 6;
  d.BestCs = best;
  d.Attempts = 3;
  const int32_t bests[7] = {6123, -1, 12001, -1, 600123, 999, -1};
  for (int n = 0; n < 7; ++n) {
    char date[16];
    std::snprintf(date, sizeof date, "2026-12-%02d", 18 - n);
    d.Week[n] = {date, bests[n], false};
  }
  d.MsUntilNext = 5 * 3'600'000 + 7 * 60'000 + 8'500;
  return d;
}

std::vector<Fixture> Fixtures() {
  std::vector<Fixture> f;
  TodayScreenData d = Week(8345);
  d.ShareLine = "キュー 今日の道 2026-12-19 レベル6 1分23秒45（3回目）（時計の巻き戻しあり）";
  d.Week[2].SetBack = d.Week[3].SetBack = true;
  d.TodaySetBack = d.ClockBehind = true;
  d.Notice =
      "今日の道の記録を保存できません。フォルダー ~/.local/share/kyu/today "
      "に書き込めるか、空きがあるか確かめてください。";
  d.NoticeIsError = true;
  f.push_back({"a best, set-back days, the clock behind, a long error", d, 2});
  d = Week(-1);
  d.Attempts = 0;
  d.Week[0].BestCs = 359999;  // 59 分 59 秒 99, the widest time of an hour
  d.MsUntilNext = 86'400'000;
  f.push_back({"no best yet, none marked, a day's whole wait", d, 0});
  d = Week(120000);
  d.ShareLine = "キュー 今日の道 2026-12-19 レベル6 20分00秒00（12回目）";
  d.Notice = "コピーしました";
  f.push_back({"a best to paste, copied", d, 1});
  return f;
}

// Whether a pixel of `colour` lies in rows y0..y1-1 between x0 and x1.
bool Shows(const TCanvas& c, int x0, int y0, int x1, int y1, TColor colour) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (c.Pixel(x, y) == colour) return true;
  return false;
}

// Whether anything but the white page lies there.
bool Inked(const TCanvas& c, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (c.Pixel(x, y) != Color::White) return true;
  return false;
}

// Drawn on a canvas larger than the window: what lies past its edges would be cut off.
struct Screen {
  explicit Screen(GlyphSource& face) : C(kClientWidth + 64, kClientHeight + 64, kOutside, &face) {}
  TCanvas C;
};

}  // namespace

TEST(TodayScreen, EachFixtureStaysInsideTheWindowAndShowsWhatItsRecordsSay) {
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(f.What);
    const TodayScreenData& d = f.Data;
    Screen s(ScreenFace());
    DrawTodayScreen(s.C, d);
    for (int y = 0; y < s.C.Height(); ++y)
      for (int x = 0; x < s.C.Width(); ++x)
        if (x >= kClientWidth || y >= kClientHeight) {
          ASSERT_EQ(s.C.Pixel(x, y), kOutside) << "drawn past the window at " << x << "," << y;
        }
    // Nothing reaches the right margin, where a cut-off text would end.
    EXPECT_FALSE(Shows(s.C, 540, 0, kClientWidth, 300, Color::Black));
    EXPECT_FALSE(Shows(s.C, 540, 0, kClientWidth, kClientHeight, Color::Red));

    // The rows of the page, as the layout gives them.
    constexpr int kBest = 48, kAttempts = 66, kClockBehind = 102, kWeek = 148, kNotice = 334;
    // The best's time in the ranking's navy units, or the gray words for none (a black
    // glyph's edge can be this gray too, so only its presence tells).
    EXPECT_EQ(Shows(s.C, 196, kBest, 400, kBest + 16, Color::Navy), d.BestCs >= 0);
    if (d.BestCs < 0) {
      EXPECT_TRUE(Shows(s.C, 196, kBest, 400, kBest + 16, Color::Gray));
    }
    // The marks: in red after today's lines and the set-back days only.
    EXPECT_EQ(Shows(s.C, 196, kBest, 532, kBest + 16, Color::Red), d.TodaySetBack);
    EXPECT_EQ(Shows(s.C, 196, kAttempts, 532, kAttempts + 16, Color::Red), d.TodaySetBack);
    for (int n = 0; n < 7; ++n)
      EXPECT_EQ(Shows(s.C, 196, kWeek + 18 * n, 532, kWeek + 18 * n + 16, Color::Red),
                d.Week[n].SetBack)
          << "day " << n;
    EXPECT_EQ(Shows(s.C, 24, kClockBehind, 532, kClockBehind + 16, Color::Red), d.ClockBehind);
    // The share line's small text, which no full black pixel need show, stands between the
    // legend and the notice.
    EXPECT_EQ(Inked(s.C, 0, 300, kClientWidth, 330), !d.ShareLine.empty());
    // The notice: red for an error, in two lines when it is long, clear of the keys below.
    const TColor ink = d.NoticeIsError ? Color::Red : Color::Navy;
    EXPECT_EQ(Shows(s.C, 24, kNotice, 532, kNotice + 16, ink), f.NoticeLines >= 1);
    EXPECT_EQ(Shows(s.C, 24, kNotice + 18, 532, kNotice + 34, ink), f.NoticeLines >= 2);
    EXPECT_FALSE(Shows(s.C, 0, kNotice + 36, kClientWidth, 394, ink));
    EXPECT_TRUE(Shows(s.C, 32, 394, 400, 410, Color::Blue));
  }
}

// Each second's redraw changes the countdown's area alone, and leaves the frame a whole redraw
// at that moment gives: a shorter line wipes a longer, the same line changes nothing.
TEST(TodayScreen, TheCountdownRedrawsOnlyItsAreaAsAWholeRedrawWould) {
  const TRect& a = kTodayCountdownArea;
  struct Step {
    int64_t From, To;
    const char* Shown;  // what the line shows after
  } steps[] = {
      {36'000'000, 35'999'000, "9 時間 59 分 59 秒"},
      {61'000, 60'000, "0 時間 01 分 00 秒"},
      {1'500, 1'000, "0 時間 00 分 01 秒"},  // a part of a second shows as the whole
      {1'000, 1, "0 時間 00 分 01 秒"},
      {1, 0, "0 時間 00 分 00 秒"},
      {86'400'000, 1, "0 時間 00 分 01 秒"},
      {1, 86'400'000, "24 時間 00 分 00 秒"},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(std::to_string(st.From) + " to " + std::to_string(st.To));
    TodayScreenData d = Fixtures()[0].Data;
    d.MsUntilNext = st.From;
    Screen s(ScreenFace()), whole(ScreenFace());
    DrawTodayScreen(s.C, d);
    s.C.TakeDirty();
    DrawTodayCountdown(s.C, st.To);
    const std::vector<TRect> dirty = s.C.TakeDirty();
    const bool sameSecond = (st.From + 999) / 1000 == (st.To + 999) / 1000;
    EXPECT_EQ(dirty.empty(), sameSecond);
    for (const TRect& r : dirty) {
      EXPECT_GE(r.Left, a.Left);
      EXPECT_GE(r.Top, a.Top);
      EXPECT_LE(r.Right, a.Right);
      EXPECT_LE(r.Bottom, a.Bottom);
    }
    d.MsUntilNext = st.To;
    DrawTodayScreen(whole.C, d);
    EXPECT_EQ(FrameHash(s.C), FrameHash(whole.C));
    // The line itself, as the canvas writes it on the white page.
    TCanvas shown(kClientWidth, kClientHeight, Color::White, &ScreenFace());
    shown.Font.Height = 16;
    shown.TextOut(a.Left, a.Top, st.Shown);
    for (int y = a.Top; y < a.Bottom; ++y)
      for (int x = a.Left; x < a.Right; ++x)
        ASSERT_EQ(s.C.Pixel(x, y), shown.Pixel(x, y)) << x << "," << y;
  }
}

// The fixtures' frames in the code glyphs, which no font version moves, against the kept ones.
TEST(TodayScreen, FramesMatchTheCatalogue) {
  std::ostringstream now;
  now << "# fixture, XXH64 of the 576 x 416 canvas it draws in the code glyphs\n";
  for (const Fixture& f : Fixtures()) {
    TCanvas c(kClientWidth, kClientHeight, kOutside, &CodeGlyphs());
    DrawTodayScreen(c, f.Data);
    char hash[20];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(FrameHash(c)));
    now << hash << "  " << f.What << "\n";
  }
  CheckCatalogue(now.str(), KYU_TODAY_CATALOGUE);
}
