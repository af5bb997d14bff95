/*
 * Checks the play screen's pixels on a headless window: side panel, map view and bump frame. The
 * fixture brings a game into play; tests that need another state write it straight into h.G. Such
 * a write shows nothing by itself, so a draw call or Paint must come between it and the probes.
 */
#include <gtest/gtest.h>

#include "backends/headless/Headless.h"
#include "platform/VirtualKeys.h"
#include "presentation/PlayScreen.h"
#include "support/ScreenFace.h"
#include "support/TestSupport.h"

namespace {

// A run just past its first countdown tick: frame, view, status and the clock at zero.
struct PlayScreen : ::testing::Test {
  // Files are seeded before Create, and F1 is pressed before the second Tick. EXPECT is used
  // because ASSERT returns, which a constructor does not allow.
  PlayScreen() {
    SeedGameFiles(dir);
    EXPECT_TRUE(h.Create(4));
    h.Tick();
    h.Key(VK::F1);
    h.Tick();
  }
  // Pixels of `colour` inside the text cell at (x, y), `width` wide and 20 tall.
  int Count(int x, int y, int width, int height, TColor colour) const {
    int n = 0;
    for (int yy = y; yy < y + height; ++yy)
      for (int xx = x; xx < x + width; ++xx) n += h.Pixel(xx, yy) == colour;
    return n;
  }
  void RedrawAt(int stamina) {
    h.G.Stamina = stamina;
    h.Paint();
  }
  ScratchDir dir;
  HeadlessGame h{ScreenFace()};
};

}  // namespace

TEST_F(PlayScreen, SeparatorLinesAndPanel) {
  for (int y : {0, 200, 415}) {
    EXPECT_EQ(h.Pixel(416, y), Color::Gray);
    EXPECT_EQ(h.Pixel(417, y), Color::Silver);
    EXPECT_EQ(h.Pixel(575, y), Color::Black);
  }
  EXPECT_EQ(h.Pixel(418, 5), Color::Black);
}

TEST_F(PlayScreen, StaminaBarForFullHalfAndNone) {
  struct Row {
    int stamina;
    // The fill stops before column 445 + 2 * stamina: 25 gives 495, so 494 is the last green one.
    int greenUpTo;  // last green column, 445 for none
  };
  for (const Row r : {Row{50, 544}, Row{25, 494}, Row{0, 445}}) {
    SCOPED_TRACE(r.stamina);
    RedrawAt(r.stamina);
    DrawStaminaBar(h.G);  // as a rest or a hit draws it after the repaint
    for (int x = 445; x <= 545; ++x) {
      EXPECT_EQ(h.Pixel(x, 67), Color::Silver) << x;
      EXPECT_EQ(h.Pixel(x, 81), Color::Silver) << x;
    }
    for (int y = 67; y <= 81; ++y) {
      EXPECT_EQ(h.Pixel(445, y), Color::Silver);
      EXPECT_EQ(h.Pixel(545, y), Color::Silver);
    }
    for (int x = 446; x <= 544; ++x) {
      // The column at 495 for 25 keeps the green the repaint's box gave it.
      const TColor want =
          x <= r.greenUpTo || (r.stamina == 25 && x == 495) ? Color::Green : Color::Red;
      EXPECT_EQ(h.Pixel(x, 68), want) << x;
      EXPECT_EQ(h.Pixel(x, 80), want) << x;
    }
  }
}

TEST_F(PlayScreen, TextsOfThePanel) {
  const int height20 = 20;
  EXPECT_GT(Count(446, 40, 40, height20, Color::Aqua), 20);    // 体力
  EXPECT_GT(Count(486, 40, 40, height20, Color::White), 10);   // 50
  EXPECT_GT(Count(446, 105, 40, height20, Color::Aqua), 20);   // あと
  EXPECT_GT(Count(486, 105, 30, height20, Color::White), 10);  // 250
  EXPECT_GT(Count(446, 170, 60, height20, Color::Aqua), 20);   // タイム
  EXPECT_GT(Count(461, 370, 60, height20, Color::Aqua), 20);   // レベル
  EXPECT_GT(Count(523, 370, 20, height20, Color::White), 5);   // 5
  EXPECT_GT(Count(460, 277, 98, 98, Color::LightGray), 300);   // Ｑ
  // The clock's zero form: white numbers, aqua units.
  EXPECT_GT(Count(446, 195, 12, height20, Color::White), 5);
  EXPECT_GT(Count(446, 195, 110, height20, Color::Aqua), 20);
}

TEST_F(PlayScreen, StepsLeftShrinkWithoutLeftovers) {
  // Steps left are PlayerY - 6, so 6 shows 0 and 256 shows 250. A digit left over from 250 would
  // raise the last count above the first.
  h.G.PlayerY = 6;
  DrawStatus(h.G);
  const int whiteAt0 = Count(486, 105, 60, 20, Color::White);
  h.G.PlayerY = 256;
  DrawStatus(h.G);
  EXPECT_GT(Count(486, 105, 60, 20, Color::White), whiteAt0);
  h.G.PlayerY = 6;
  DrawStatus(h.G);
  EXPECT_EQ(Count(486, 105, 60, 20, Color::White), whiteAt0);
}

TEST_F(PlayScreen, StaminaShrinkingToOneDigitLeavesNoTrace) {
  h.G.Stamina = 10;
  DrawStatus(h.G);
  h.G.Stamina = 9;
  DrawStatus(h.G);
  // The second digit of 10 stood here; all 800 pixels must be black, so even a blended edge fails.
  const int end = 446 + h.Window.TextWidth("体力 9");
  EXPECT_EQ(Count(end, 40, 40, 20, Color::Black), 40 * 20);
}

TEST_F(PlayScreen, PlayerAbsentAtStaminaZeroAndFiguresByFrame) {
  // View cells are 32 pixels and the player's starts at 192: (208, 208) is its middle, under the
  // figure, and (193, 193) its corner, where the tile shows.
  EXPECT_EQ(h.Pixel(208, 208), TestFigureColor(4));
  EXPECT_EQ(h.Pixel(193, 193), TestTileColor(h.G.Map[3][256]));
  h.G.Enemies[2][2] = 8;  // view cell (1, 1)
  h.G.Enemies[0][0] = 8;  // the ring is never drawn
  h.G.AnimFrame = 4;
  DrawView(h.G);
  EXPECT_EQ(h.Pixel(208, 208), TestFigureColor(8));
  EXPECT_EQ(h.Pixel(48, 48), TestFigureColor(9));
  // View cell 1 is five before the player's cell 6. Columns wrap at 60, rows do not, and % keeps a
  // minus sign, so PlayerX must be at least 5.
  EXPECT_EQ(h.Pixel(33, 33), TestTileColor(h.G.Map[(h.G.PlayerX - 5) % 60][h.G.PlayerY - 5]));
  h.G.Stamina = 0;
  DrawView(h.G);
  EXPECT_EQ(h.Pixel(208, 208), TestTileColor(h.G.Map[3][256]));
  EXPECT_EQ(h.Pixel(16, 16), TestTileColor(h.G.Map[(h.G.PlayerX - 6) % 60][h.G.PlayerY - 6]));
}

TEST_F(PlayScreen, BumpFrameAroundTheStruckCellOnRepaint) {
  h.G.TurnResult = TurnResults::Blow;
  h.G.Command = Commands::UpRight;
  h.G.BumpColor = Color::Red;
  h.Paint();
  // The cell up and right of the player's covers columns 224 to 255 and rows 160 to 191, which is
  // k - 64.
  for (int k = 224; k < 256; ++k) {
    EXPECT_EQ(h.Pixel(k, 160), Color::Red);
    EXPECT_EQ(h.Pixel(k, 191), Color::Red);
    EXPECT_EQ(h.Pixel(224, k - 64), Color::Red);
    EXPECT_EQ(h.Pixel(255, k - 64), Color::Red);
  }
  EXPECT_NE(h.Pixel(225, 161), Color::Red);
  h.G.TurnResult = TurnResults::Acted;
  h.Paint();
  EXPECT_NE(h.Pixel(224, 160), Color::Red);
}
