/*
 * Draws the ranking as a full-screen table: headers, a column of place numbers, then each place's
 * level and time, or a filler text where the place is empty. Both loops use the same row formula,
 * so a change of spacing must be made in both. It only reads the game's ranking and draws on its
 * canvas.
 */
#include "presentation/RankingScreen.h"

#include <charconv>
#include <string_view>

#include "presentation/Techniques.h"

namespace {

constexpr std::string_view kPlaceHeader = "順位";
constexpr std::string_view kLevelHeader = "レベル";
constexpr std::string_view kTimeHeader = "クリアタイム";
constexpr std::string_view kNoEntry = "-------    No Entry    -------";
constexpr std::string_view kFooter = "＃＃＃＃　　　何かキーを押して下さい　　　＃＃＃＃";

void TextOutNumber(TCanvas& c, int x, int y, int32_t n) {
  // Twelve characters hold the longest value, the eleven of -2147483648. to_chars writes no
  // terminator, so the length comes from its end pointer.
  char text[12];
  const auto end = std::to_chars(text, text + sizeof text, n).ptr;
  c.TextOut(x, y, std::string_view(text, static_cast<size_t>(end - text)));
}

}  // namespace

void DrawRanking(const Game& g) {
  TCanvas& c = *g.Canvas;
  c.Pen.Color = Color::White;
  c.Brush.Color = Color::White;
  c.Rectangle(0, 0, kClientWidth, kClientHeight);

  c.Font.Height = 16;
  c.Font.Color = Color::Green;
  c.TextOut(116, 2, kPlaceHeader);
  c.TextOut(200, 2, kLevelHeader);
  c.TextOut(316, 2, kTimeHeader);

  for (int n = 1; n <= kRankCount; ++n) {
    // Places count from 1, so a LastRank outside 1 to kRankCount marks no row.
    c.Font.Color = n == g.LastRank ? Color::Red : Color::Olive;
    TextOutNumber(c, 123, 18 * n + 6, n);
  }

  for (int n = 1; n <= kRankCount; ++n) {
    const int y = 18 * n + 6;
    const int32_t level = g.RankLevels[n - 1];
    // A negative level marks an empty place; its stored time is not looked at.
    if (level < 0) {
      c.Font.Color = Color::Gray;
      c.TextOut(191, y, kNoEntry);
      continue;
    }
    const TColor row = n == g.LastRank ? Color::Red : Color::Black;
    c.Font.Color = row;
    TextOutNumber(c, 216, y, level);
    const FormattedTime t = FormatTime(g.RankTimes[n - 1]);
    // Each layer is a shorter beginning of the one before, so the pieces of the time alternate
    // between the row's colour and navy.
    DrawLayeredText(c, 316, y,
                    {{row, t.FullTime()},
                     {Color::Navy, t.UpToSeconds()},
                     {row, t.MinutesSeconds()},
                     {Color::Navy, t.MinutesUnit()},
                     {row, t.Minutes()}});
  }

  c.Font.Color = Color::Blue;
  c.TextOut(82, 394, kFooter);

  c.Pen.Color = Color::Black;
  c.MoveTo(61, 21);
  c.LineTo(446, 21);
}
