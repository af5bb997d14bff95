#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "backends/headless/Headless.h"
#include "platform/Colors.h"
#include "platform/VirtualKeys.h"
#include "support/ScreenFace.h"
#include "support/TestSupport.h"

namespace {

struct Box {
  int X1, Y1, X2, Y2;
};

// How far `p` is from the white page toward `ink` (0 none, 1 all of it), or -1 when it is no
// blend of the two.
double InkShare(TColor p, TColor ink) {
  double a = 0;
  for (int shift : {16, 8, 0}) {
    const int span = 255 - static_cast<int>((ink >> shift) & 0xFF);
    if (span > 0) a = std::max(a, (255 - static_cast<int>((p >> shift) & 0xFF)) / double(span));
  }
  if (a > 1.02) return -1;
  for (int shift : {16, 8, 0}) {
    const int c = static_cast<int>((ink >> shift) & 0xFF);
    const double expected = 255 - a * (255 - c);
    if (std::abs(static_cast<int>((p >> shift) & 0xFF) - expected) > 3) return -1;
  }
  return a;
}

// The box holds text in `ink` and nothing else: every pixel is the page or a shade of the
// ink on it, and the glyphs' cores come close to the ink itself.
::testing::AssertionResult InkIs(const HeadlessGame& h, Box b, TColor ink) {
  double darkest = 0;
  for (int y = b.Y1; y < b.Y2; ++y)
    for (int x = b.X1; x < b.X2; ++x) {
      const TColor p = h.Pixel(x, y);
      const double a = InkShare(p, ink);
      if (a < 0)
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex
                                             << p << ", not a shade of " << ink;
      darkest = std::max(darkest, a);
    }
  if (darkest < 0.75)
    return ::testing::AssertionFailure()
           << "the text is too faint for " << std::hex << ink << ": " << darkest;
  return ::testing::AssertionSuccess();
}

int RowY(int place) { return 18 * place + 6; }

// The cell that `text` fills at (x, y) in the ranking's font height.
Box Cell(HeadlessGame& h, int x, int y, const std::string& text) {
  h.Window.Font.Height = 16;
  return {x, y, x + h.Window.TextWidth(text), y + 16};
}

// Part of a text's cell: the characters from `before` up to `through`, both prefixes of it.
Box Span(HeadlessGame& h, int x, int y, const std::string& before, const std::string& through) {
  h.Window.Font.Height = 16;
  return {x + h.Window.TextWidth(before), y, x + h.Window.TextWidth(through), y + 16};
}

const std::string kNoEntry = "-------    No Entry    -------";

struct Row {
  int32_t Level;
  int32_t Time;
  const char* Minutes;
  const char* Seconds;
  const char* Hundredths;
};

// Five filled places, one of level 0, then empty ones, one of them with a stray time.
const Row kRows[] = {
    {10, 12345, "2", "03", "45"}, {7, 6000, "1", "00", "00"},  {7, 61234, "10", "12", "34"},
    {0, 0, "0", "00", "00"},      {3, 59999, "9", "59", "99"},
};

// A game started on a prepared ranking, the title shown, then F2 with place 3 to be marked.
struct RankingFixture : ::testing::Test {
  explicit RankingFixture(int32_t lastRank = 3) {
    SeedGameFiles(dir);
    int32_t times[20] = {}, levels[20];
    for (int n = 0; n < 20; ++n) levels[n] = -1;
    for (int n = 0; n < 5; ++n) {
      times[n] = kRows[n].Time;
      levels[n] = kRows[n].Level;
    }
    times[7] = -424242;
    levels[7] = -9;
    WriteRanking(dir.File("data.dat"), times, levels);
    EXPECT_TRUE(h.Create(7));
    EXPECT_TRUE(h.Errors.empty());
    h.Tick();
    h.G.LastRank = lastRank;
    h.Key(VK::F2);
    h.Tick();
  }

  // The probes of one filled place: level and time numbers in `colour`, units in navy.
  void ExpectFilledRow(int place, TColor colour) {
    SCOPED_TRACE("place " + std::to_string(place));
    const Row& r = kRows[place - 1];
    const int y = RowY(place);
    const std::string m = r.Minutes, s = r.Seconds;
    const std::string mu = m + " 分 ", su = mu + s + " 秒 ";
    EXPECT_TRUE(InkIs(h, Cell(h, 216, y, std::to_string(r.Level)), colour));
    EXPECT_TRUE(InkIs(h, Span(h, 316, y, "", m), colour)) << "minutes";
    EXPECT_TRUE(InkIs(h, Span(h, 316, y, m, mu), Color::Navy)) << "分";
    EXPECT_TRUE(InkIs(h, Span(h, 316, y, mu, mu + s), colour)) << "seconds";
    EXPECT_TRUE(InkIs(h, Span(h, 316, y, mu + s, su), Color::Navy)) << "秒";
    EXPECT_TRUE(InkIs(h, Span(h, 316, y, su, su + r.Hundredths), colour)) << "hundredths";
  }

  std::vector<TColor> Snapshot() const {
    return {h.Window.Pixels(), h.Window.Pixels() + 576 * 416};
  }

  ScratchDir dir;
  HeadlessGame h{ScreenFace()};
};

using RankingScreen = RankingFixture;

TEST_F(RankingScreen, TheTickDrawsItThenForgetsTheMarkedPlace) {
  EXPECT_EQ(h.G.Scene, Scenes::Ranking);
  EXPECT_EQ(h.G.LastRank, 0);
  EXPECT_TRUE(h.Errors.empty());
}

TEST_F(RankingScreen, PageHeadersPlacesAndFooter) {
  const struct {
    const char* What;
    Box Where;
    TColor Ink;
  } probes[] = {
      {"place header", Cell(h, 116, 2, "順位"), Color::Green},
      {"level header", Cell(h, 200, 2, "レベル"), Color::Green},
      {"time header", Cell(h, 316, 2, "クリアタイム"), Color::Green},
      {"place 1", Cell(h, 123, RowY(1), "1"), Color::Olive},
      {"place 2", Cell(h, 123, RowY(2), "2"), Color::Olive},
      {"place 3, the marked one", Cell(h, 123, RowY(3), "3"), Color::Red},
      {"place 4", Cell(h, 123, RowY(4), "4"), Color::Olive},
      {"place 10", Cell(h, 123, RowY(10), "10"), Color::Olive},
      {"place 20", Cell(h, 123, RowY(20), "20"), Color::Olive},
      {"empty place 6", Cell(h, 191, RowY(6), kNoEntry), Color::Gray},
      {"empty place 8 with a stray time", Cell(h, 191, RowY(8), kNoEntry), Color::Gray},
      {"empty place 20", Cell(h, 191, RowY(20), kNoEntry), Color::Gray},
      {"footer", Cell(h, 82, 394, "＃＃＃＃　　　何かキーを押して下さい　　　＃＃＃＃"),
       Color::Blue},
  };
  for (const auto& p : probes) EXPECT_TRUE(InkIs(h, p.Where, p.Ink)) << p.What;

  for (auto [x, y] : {std::pair{0, 0}, {575, 415}, {20, 200}, {560, 200}, {300, 410}})
    EXPECT_EQ(h.Pixel(x, y), Color::White) << "page at " << x << ", " << y;
  for (int x = 61; x <= 445; ++x) ASSERT_EQ(h.Pixel(x, 21), Color::Black) << "rule at " << x;
  EXPECT_EQ(h.Pixel(60, 21), Color::White);
  EXPECT_EQ(h.Pixel(446, 21), Color::White);
  EXPECT_EQ(h.Pixel(200, 20), Color::White) << "the rule is one pixel thick";
  EXPECT_EQ(h.Pixel(200, 22), Color::White);
}

TEST_F(RankingScreen, FilledPlacesShowLevelAndTime) {
  ExpectFilledRow(1, Color::Black);
  ExpectFilledRow(2, Color::Black);
  ExpectFilledRow(4, Color::Black);  // level 0 is a filled place
  ExpectFilledRow(5, Color::Black);
}

TEST_F(RankingScreen, MarkedPlaceIsRedButItsUnitsStayNavy) { ExpectFilledRow(3, Color::Red); }

TEST_F(RankingScreen, RepaintShowsTheSameScreenWithoutRed) {
  const std::vector<TColor> first = Snapshot();
  h.Window.Brush.Color = Color::ButtonFace;
  h.Window.Pen.Color = Color::ButtonFace;
  h.Window.Rectangle(0, 0, 576, 416);  // the window system clears what it asks to repaint
  h.Paint();
  const std::vector<TColor> again = Snapshot();

  const int top = RowY(3), bottom = RowY(3) + 16;
  int changed = 0;
  for (int y = 0; y < 416; ++y)
    for (int x = 0; x < 576; ++x) {
      const size_t i = static_cast<size_t>(y) * 576 + x;
      if (y >= top && y < bottom) {
        changed += first[i] != again[i];
        ASSERT_LT(InkShare(again[i], Color::Red), 0.3) << "red at " << x << ", " << y;
      } else {
        ASSERT_EQ(first[i], again[i]) << "at " << x << ", " << y;
      }
    }
  EXPECT_GT(changed, 0);
  EXPECT_TRUE(InkIs(h, Cell(h, 123, RowY(3), "3"), Color::Olive));
  ExpectFilledRow(3, Color::Black);
}

TEST_F(RankingScreen, AnyKeyLeadsBackToTheTitle) {
  h.Key(VK::Escape);
  EXPECT_FALSE(h.Terminated);
  EXPECT_EQ(h.G.Scene, Scenes::TitleDue);
  h.Tick();
  EXPECT_EQ(h.G.Scene, Scenes::Title);
  EXPECT_EQ(h.Pixel(5, 300), TestTitleColor(5, 300));
}

// A place that made no ranking (21) or none at all (0) marks no row.
struct UnmarkedRanking : RankingFixture, ::testing::WithParamInterface<int32_t> {
  UnmarkedRanking() : RankingFixture(GetParam()) {}
};

TEST_P(UnmarkedRanking, NoRowIsRed) {
  for (int n = 1; n <= 5; ++n) {
    EXPECT_TRUE(InkIs(h, Cell(h, 123, RowY(n), std::to_string(n)), Color::Olive)) << n;
    ExpectFilledRow(n, Color::Black);
  }
}

INSTANTIATE_TEST_SUITE_P(LastRank, UnmarkedRanking, ::testing::Values(0, 21));

// What start-up makes of the ranking file, as the player then sees it.
TEST(RankingAtStartUp, UnreadableFilesAreReportedAndTheGameStarts) {
  const struct {
    const char* Name;
    bool Present;
    std::string Bytes;
    std::string Message;
    int32_t Time0;  // what the arrays hold after it
  } cases[] = {
      {"missing", false, "", "ファイルが見つかりません", 0},
      {"six bytes", true, std::string("\x39\x30\x00\x00\x07\x00", 6),
       "ファイルの末尾以降を読み込みました", 12345},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir dir;
    SeedGameFiles(dir);
    if (c.Present)
      WriteFileBytes(dir.File("data.dat"), c.Bytes);
    else
      std::remove(dir.File("data.dat").c_str());
    HeadlessGame h{ScreenFace()};
    h.Create(7);
    // The fixed text alone for a missing file, which the first goal makes; else a line after it
    // names the file and tells that it will not be lost.
    ASSERT_EQ(h.Errors.size(), 1u);
    EXPECT_EQ(h.Errors[0], c.Present ? c.Message + "\n" + dir.File("data.dat") +
                                           " を読めません。記録を保存するとき、このファイルは消さ"
                                           "ずに別の名前で残します。"
                                     : c.Message);
    EXPECT_EQ(h.G.Level, 5);
    EXPECT_EQ(h.G.RankTimes[0], c.Time0);
    EXPECT_EQ(h.G.RankTimes[1], c.Present ? 7 : 0);
    for (int n = 0; n < 20; ++n) EXPECT_EQ(h.G.RankLevels[n], 0);

    h.Tick();
    EXPECT_EQ(h.G.Scene, Scenes::Title);
    h.Key(VK::F2);
    h.Tick();
    // Zero entries are places of level 0, listed with their times.
    for (int n : {1, 20}) {
      EXPECT_TRUE(InkIs(h, Cell(h, 216, RowY(n), "0"), Color::Black)) << n;
      EXPECT_EQ(h.Pixel(191, RowY(n) + 8), Color::White) << "no No Entry at " << n;
    }
  }
}

}  // namespace
