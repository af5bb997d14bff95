/*
 * Lays out the day's screen from data gathered beforehand: today's figures, the seven days before,
 * a line to share, a notice and the keys. DrawTodayScreen clears the window and works downwards,
 * handing the countdown to DrawTodayCountdown, which can also run alone to refresh that one line.
 * Helpers leave their own colours on the canvas, so the font colour is set again before text that
 * follows them.
 */
#include "presentation/TodayScreen.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "presentation/Techniques.h"
#include "state/Game.h"

namespace {

// Texts of the day's screen, together so its words read in one place.
constexpr std::string_view kScreenName = "今日の道";
constexpr std::string_view kLevelLabel = "今日のレベル";
constexpr std::string_view kBestLabel = "今日のベスト";
constexpr std::string_view kNoGoal = "まだゴールしていません";
constexpr std::string_view kAttemptsLabel = "挑戦";
constexpr std::string_view kAttemptsUnit = " 回";
constexpr std::string_view kClockBehind =
    "時計が最後の記録より前に戻っています。今日の記録には ※ が付きます。";
constexpr std::string_view kWeekHeading = "この 7 日間";
constexpr std::string_view kNoDayGoal = "-------";
constexpr std::string_view kMark = "※";
constexpr std::string_view kMarkLegend = "※ 時計を戻して挑んだ日の記録";
constexpr std::string_view kCountdownLabel = "次の道まで";
// Only minutes and seconds are padded to two digits.
constexpr const char* kCountdown = "%d 時間 %02d 分 %02d 秒";
constexpr std::string_view kFooter = "Enter 始める　　C 一行をコピー　　Esc タイトルへ";

constexpr int kLeft = 24;
constexpr int kRight = 532;
constexpr int kLabelX = 40;
constexpr int kValueX = 196;
constexpr int kRowStep = 18;
constexpr int kLevelTop = 30;
constexpr int kBestTop = 48;
constexpr int kAttemptsTop = 66;
constexpr int kCountdownTop = kTodayCountdownArea.Top;
// The countdown's area is public and fixed in the header, so a shift of the value column alone
// would misalign this row; the build stops instead.
static_assert(kTodayCountdownArea.Left == kValueX, "the countdown is the value of its row");
constexpr int kClockBehindTop = 102;
constexpr int kWeekHeadingTop = 128;
constexpr int kWeekTop = 148;
constexpr int kLegendTop = 276;
constexpr int kShareTop = 306;
constexpr int kNoticeTop = 334;
constexpr int kNoticeLines = 2;
constexpr int kFooterTop = 394;
constexpr int kSmallHeight = 12;

// The mark after a value that ends at `x`.
void DrawMark(TCanvas& c, int x, int y) {
  c.Font.Color = Color::Red;
  c.TextOut(x + 6, y, kMark);
}

// A best time at the value column, or `none` in gray; the mark after it when `setBack`.
void DrawBest(TCanvas& c, int y, int32_t cs, std::string_view none, bool setBack) {
  // Follows the right edge of whichever text is drawn, so the mark lands 6 px after it in both
  // cases.
  int end = kValueX;
  // A time of 0 counts as a goal; only negative values mean none.
  if (cs < 0) {
    c.Font.Color = Color::Gray;
    c.TextOut(kValueX, y, none);
    end += c.TextWidth(none);
  } else {
    DrawTime(c, kValueX, y, cs, Color::Black);
    end += c.TextWidth(FormatTime(cs).FullTime());
  }
  if (setBack) DrawMark(c, end, y);
}

}  // namespace

void DrawTodayScreen(TCanvas& c, const TodayScreenData& d) {
  // Must come first: it wipes the window and sets the 16 px font at which the date is measured
  // below.
  DrawOwnScreenGround(c);
  c.Font.Color = Color::Green;
  c.TextOut(kLabelX, 2, kScreenName);
  c.Font.Color = Color::Navy;
  // Right-aligned by its measured width, so it ends where the rule under the heading ends.
  c.TextOut(kRight - c.TextWidth(d.Date), 2, d.Date);

  char text[12];
  c.Font.Color = Color::Black;
  c.TextOut(kLabelX, kLevelTop, kLevelLabel);
  c.TextOut(kValueX, kLevelTop, NumberText(text, d.Level));
  c.TextOut(kLabelX, kBestTop, kBestLabel);
  DrawBest(c, kBestTop, d.BestCs, kNoGoal, d.TodaySetBack);
  c.Font.Color = Color::Black;
  c.TextOut(kLabelX, kAttemptsTop, kAttemptsLabel);
  // Copied into a string because the view points into `text` and the unit has to be appended.
  std::string attempts(NumberText(text, d.Attempts));
  attempts += kAttemptsUnit;
  c.TextOut(kValueX, kAttemptsTop, attempts);
  if (d.TodaySetBack) DrawMark(c, kValueX + c.TextWidth(attempts), kAttemptsTop);
  // DrawMark may have left the font red.
  c.Font.Color = Color::Black;
  c.TextOut(kLabelX, kCountdownTop, kCountdownLabel);
  DrawTodayCountdown(c, d.MsUntilNext);
  if (d.ClockBehind) {
    c.Font.Color = Color::Red;
    c.TextOut(kLabelX, kClockBehindTop, kClockBehind);
  }

  c.Font.Color = Color::Green;
  c.TextOut(kLabelX, kWeekHeadingTop, kWeekHeading);
  // The legend appears when today or at least one of the seven days carries the mark.
  bool marked = d.TodaySetBack;
  for (int n = 0; n < 7; ++n) {
    const TodayScreenData::Day& day = d.Week[n];
    // The rows run from y 148 to 256, above the legend at 276.
    const int y = kWeekTop + kRowStep * n;
    c.Font.Color = Color::Black;
    c.TextOut(kLabelX, y, day.Date);
    DrawBest(c, y, day.BestCs, kNoDayGoal, day.SetBack);
    marked = marked || day.SetBack;
  }

  c.Font.Height = kSmallHeight;
  c.Font.Color = Color::Gray;
  if (marked) c.TextOut(kLabelX, kLegendTop, kMarkLegend);
  c.Font.Color = Color::Black;
  if (!d.ShareLine.empty()) c.TextOut(kLabelX, kShareTop, d.ShareLine);

  // Back to 16 px before wrapping, since Wrapped measures with the canvas's current font.
  c.Font.Height = 16;
  c.Font.Color = d.NoticeIsError ? Color::Red : Color::Navy;
  const std::vector<std::string_view> notice = Wrapped(c, d.Notice, kRight - kLeft);
  // Lines of the notice past the second are dropped, which keeps it above the keys at the foot.
  for (size_t n = 0; n < notice.size() && n < kNoticeLines; ++n)
    c.TextOut(kLeft, kNoticeTop + kRowStep * static_cast<int>(n), notice[n]);

  c.Font.Color = Color::Blue;
  c.TextOut(kLeft + 8, kFooterTop, kFooter);

  // The countdown left the pen white, which would make the rule invisible on this ground.
  c.Pen.Color = Color::Black;
  c.MoveTo(kLeft, 21);
  c.LineTo(kRight, 21);
}

void DrawTodayCountdown(TCanvas& c, int64_t msUntilNext) {
  // Whole seconds rounded up, so the line shows 0 only when the next day's strip is there.
  const int64_t s = msUntilNext > 0 ? (msUntilNext + 999) / 1000 : 0;
  char line[64];
  // 3661001 ms rounds up to 3662 s and reads "1 時間 01 分 02 秒". Hours are not reduced by days.
  std::snprintf(line, sizeof line, kCountdown, static_cast<int>(s / 3600),
                static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
  const TRect& a = kTodayCountdownArea;
  // Everything the line needs is set here, because a call on its own may find the canvas in
  // another state.
  c.CopyMode = SRCCOPY;
  c.Font.Height = 16;
  c.Font.Color = Color::Black;
  c.Brush.Color = Color::White;
  c.TextOut(a.Left, a.Top, line);
  // What a longer line left to the right of this one.
  c.Pen.Color = Color::White;
  // Clearing only the part beyond the new text, after drawing it, avoids blanking the whole line
  // first.
  c.Rectangle(a.Left + c.TextWidth(line), a.Top, a.Right, a.Bottom);
}
