/*
 * Draws the replay list and the small mark shown over a playback. DrawReplayList lays out headers,
 * the rows visible from list.Top, scroll arrows, a reason or notice and the key help, handing each
 * row to DrawRow. DrawReplayMark is separate and touches only its own area, so it can be redrawn
 * over the play screen. Both take their state as arguments and change nothing but the canvas,
 * whose brush and font carry over from one step to the next.
 */
#include "presentation/ReplayScreen.h"

#include <string_view>
#include <vector>

#include "presentation/Techniques.h"

namespace {

// Texts of the replay list and of a playback's mark, together so their words read in one place.
constexpr std::string_view kScreenName = "リプレイ";
constexpr std::string_view kPlaceHeader = "順位";
constexpr std::string_view kLevelHeader = "レベル";
constexpr std::string_view kResultHeader = "結果";
constexpr std::string_view kTimeHeader = "クリアタイム";
constexpr std::string_view kLastHeading = "最近のプレイ";
constexpr std::string_view kGoal = "ゴール";
constexpr std::string_view kExhausted = "力尽きた";
constexpr std::string_view kGivenUp = "あきらめた";
constexpr std::string_view kNoReplay = "リプレイなし";
constexpr std::string_view kUnreadable = "読めません";
constexpr std::string_view kNoRows = "リプレイはまだありません";
constexpr std::string_view kMoreAbove = "▲";
constexpr std::string_view kMoreBelow = "▼";
constexpr std::string_view kPlayKeys = "再生中：Space 一時停止　→ 一手進む　1 2 4 8 速さ　Esc 戻る";
constexpr std::string_view kFooter = "↑↓ 選ぶ　　Enter 見る　　Esc タイトルへ";
constexpr std::string_view kMarkName = "リプレイ ×";
constexpr std::string_view kPaused = "一時停止";
constexpr std::string_view kEnded = "再生終了";
constexpr std::string_view kDiffers = "記録と違います";

constexpr int kRowTop = 24;
constexpr int kRowStep = 18;
constexpr int kReasonTop = 334;
// Two lines of 18 pixels from 334 end at 370, just above the key help at 374; a third would run
// into it.
constexpr int kReasonLines = 2;
constexpr int kLeft = 24;
constexpr int kRight = 532;
constexpr TColor kCursorBand = 0xFFF0C0;
constexpr TColor kMarkColor = 0xFFFF00;

// `n` with its last digit ending at `right`.
void NumberEndingAt(TCanvas& c, int right, int y, int32_t n) {
  char text[12];
  const std::string_view s = NumberText(text, n);
  // Measured in the current font, so the font must be set first. A text 16 pixels wide with
  // `right` at 72 starts at 56.
  c.TextOut(right - c.TextWidth(s), y, s);
}

// A heading ends after its text and an unreadable replay after its place and the error text, so
// the level, result and time below are reached only by rows that have them to show.
void DrawRow(TCanvas& c, const ReplayRow& row, int y, bool cursor) {
  const TColor ground = cursor ? kCursorBand : Color::White;
  if (cursor) {
    c.Pen.Color = ground;
    c.Brush.Color = ground;
    // The band is exactly one row step high: for a row at y 42 it runs from 41 to 59, where the
    // next row's band would start, so neighbouring rows stay untouched.
    c.Rectangle(kLeft, y - 1, kRight, y + kRowStep - 1);
  }
  // Set for every row, as the row before may have left the cursor's colour in the brush.
  c.Brush.Color = ground;
  if (row.What == ReplayRow::Kind::Heading) {
    c.Font.Color = Color::Green;
    c.TextOut(kLeft + 8, y, kLastHeading);
    return;
  }
  const bool none = row.Result == ReplayRow::Shows::NoReplay;
  const TColor ink = none ? Color::Gray : Color::Black;
  if (row.What == ReplayRow::Kind::Ranked) {
    c.Font.Color = none ? Color::Gray : Color::Olive;
    NumberEndingAt(c, 72, y, row.Place);
  }
  if (row.Result == ReplayRow::Shows::Unreadable) {
    c.Font.Color = Color::Red;
    c.TextOut(196, y, kUnreadable);
    return;
  }
  c.Font.Color = ink;
  NumberEndingAt(c, 140, y, row.Level);
  std::string_view result = kGoal;
  if (row.Result == ReplayRow::Shows::Exhausted) result = kExhausted;
  if (row.Result == ReplayRow::Shows::GivenUp) result = kGivenUp;
  if (none) result = kNoReplay;
  c.TextOut(196, y, result);
  // A ranked row shows its time even without a replay, in gray; a recent play shows one only if it
  // reached the goal.
  if (row.What == ReplayRow::Kind::Ranked || row.Result == ReplayRow::Shows::Goal)
    DrawTime(c, 316, y, row.TimeCs, ink);
}

}  // namespace

void DrawReplayList(TCanvas& c, const ReplayList& list) {
  DrawOwnScreenGround(c);
  c.Font.Color = Color::Green;
  c.TextOut(40, 2, kPlaceHeader);
  c.TextOut(100, 2, kLevelHeader);
  c.TextOut(196, 2, kResultHeader);
  c.TextOut(316, 2, kTimeHeader);
  c.Font.Color = Color::Navy;
  c.TextOut(kRight - c.TextWidth(kScreenName), 2, kScreenName);

  if (list.Count == 0) {
    c.Font.Color = Color::Gray;
    c.TextOut((kClientWidth - c.TextWidth(kNoRows)) / 2, 160, kNoRows);
  }
  // Stops at the window's height or the list's end, whichever comes first; an empty list draws no
  // row.
  for (int k = 0; k < kReplayRowsShown && list.Top + k < list.Count; ++k)
    DrawRow(c, list.Rows[list.Top + k], kRowTop + kRowStep * k, list.Top + k == list.Cursor);
  // The last row drawn may have been the cursor's, which leaves the band's colour in the brush.
  c.Brush.Color = Color::White;
  c.Font.Color = Color::Gray;
  // The arrows stand at x 538, right of the cursor band's edge at 532, so the band cannot cover
  // them.
  if (list.Top > 0) c.TextOut(kRight + 6, kRowTop, kMoreAbove);
  if (list.Top + kReplayRowsShown < list.Count)
    c.TextOut(kRight + 6, kRowTop + kRowStep * (kReplayRowsShown - 1), kMoreBelow);

  c.Font.Color = Color::Red;
  const std::vector<std::string_view> reason =
      Wrapped(c, list.Reason.empty() ? list.Notice : list.Reason, kRight - kLeft);
  for (size_t n = 0; n < reason.size() && n < kReasonLines; ++n)
    c.TextOut(kLeft, kReasonTop + kRowStep * static_cast<int>(n), reason[n]);

  c.Font.Color = Color::Navy;
  c.TextOut(kLeft + 8, 374, kPlayKeys);
  c.Font.Color = Color::Blue;
  c.TextOut(kLeft + 8, 394, kFooter);

  c.Pen.Color = Color::Black;
  c.MoveTo(kLeft, 21);
  c.LineTo(kRight, 21);
}

void DrawReplayMark(TCanvas& c, int32_t speed, ReplayState state, bool differs) {
  const TRect& a = kReplayMarkArea;
  c.CopyMode = SRCCOPY;
  c.Pen.Color = Color::Black;
  c.Brush.Color = Color::Black;
  // Clears the whole area first, since the second line may have held a message that no longer
  // applies.
  c.Rectangle(a.Left, a.Top, a.Right, a.Bottom);
  c.Font.Height = 16;
  c.Font.Color = kMarkColor;
  char text[12];
  std::string line(kMarkName);
  line += NumberText(text, speed);
  c.TextOut(a.Left + 10, a.Top + 2, line);
  // Only one message fits the second line. A pause hides the difference until playback goes on,
  // while at the end the difference is shown in place of the end mark.
  if (differs && state != ReplayState::Paused) {
    c.Font.Color = Color::Red;
    c.TextOut(a.Left + 10, a.Top + 20, kDiffers);
    return;
  }
  // Plain playback without a difference leaves the second line blank.
  if (state == ReplayState::Playing) return;
  c.Font.Color = Color::White;
  c.TextOut(a.Left + 10, a.Top + 20, state == ReplayState::Paused ? kPaused : kEnded);
}
