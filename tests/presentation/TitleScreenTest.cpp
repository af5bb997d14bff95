/*
 * Checks the title screen's pixels on a headless window: the picture, the gray band of level icons
 * and the level number. The fixture's first tick shows level 5; the tests then press Left and
 * Right and probe without another tick, so the key handling itself must have redrawn the window.
 */
#include <gtest/gtest.h>

#include <string>

#include "backends/headless/Headless.h"
#include "platform/VirtualKeys.h"
#include "support/ScreenFace.h"
#include "support/TestSupport.h"

namespace {

struct TitleScreen : ::testing::Test {
  TitleScreen() {
    SeedGameFiles(dir);
    EXPECT_TRUE(h.Create(1));
    h.Tick();
  }

  // Icon n shows the enemy figure in its middle and the gray band around the figure.
  bool IconShown(int n) const {
    // Icons are 32 pixels apart, from 119 for n = 1 to 407 for n = 10.
    const int x = 32 * n + 87;
    return h.Pixel(x + 16, 324 + 16) == TestFigureColor(5);
  }
  void ExpectIcons(int level) const {
    for (int n = 1; n <= 10; ++n) {
      EXPECT_EQ(IconShown(n), n <= level) << "icon " << n;
      EXPECT_EQ(h.Pixel(32 * n + 87 + 2, 326), Color::Gray) << "around icon " << n;
    }
  }
  // Red glyph pixels inside the number's cell, white around them.
  int RedPixelsInNumber() {
    const int width = h.Window.TextWidth(std::to_string(h.G.Level) + "  ");
    EXPECT_GT(width, 10);
    int red = 0;
    for (int y = 362; y < 382; ++y)
      for (int x = 169; x < 169 + width; ++x) {
        const TColor c = h.Pixel(x, y);
        const int r = (c >> 16) & 0xFF, gr = (c >> 8) & 0xFF, b = c & 0xFF;
        // Red blended over white keeps red at 255 and lowers green and blue alike, so 0xFF8080
        // passes; only pure red is counted below.
        EXPECT_TRUE(r == 255 && gr == b) << std::hex << c << " at " << std::dec << x << "," << y;
        if (c == Color::Red) ++red;
      }
    return red;
  }

  ScratchDir dir;
  HeadlessGame h{ScreenFace()};
};

}  // namespace

TEST_F(TitleScreen, PictureBandIconsAndNumberAfterStartUp) {
  EXPECT_EQ(h.Pixel(0, 0), TestTitleColor(0, 0));
  EXPECT_EQ(h.Pixel(575, 322), TestTitleColor(575, 322));
  EXPECT_EQ(h.Pixel(300, 400), TestTitleColor(300, 400));
  // The band fills rows 323 to 356; the picture must still show in 322 and 357.
  for (int y : {323, 340, 356}) {
    EXPECT_EQ(h.Pixel(0, y), Color::Gray);
    EXPECT_EQ(h.Pixel(575, y), Color::Gray);
  }
  EXPECT_EQ(h.Pixel(0, 357), TestTitleColor(0, 357));
  ExpectIcons(5);
  EXPECT_GT(RedPixelsInNumber(), 10);
  EXPECT_EQ(h.Pixel(169, 362), Color::White);
}

TEST_F(TitleScreen, IconsFollowTheLevelAtOnce) {
  // Five presses lead from 5 to 10, where a sixth changes nothing; nine back reach 1, the lower
  // end.
  for (int n = 0; n < 5; ++n) h.Key(VK::Right);
  ExpectIcons(10);
  h.Key(VK::Right);
  ExpectIcons(10);
  for (int n = 0; n < 9; ++n) h.Key(VK::Left);
  ExpectIcons(1);
  h.Key(VK::Left);
  ExpectIcons(1);
  EXPECT_EQ(h.G.Level, 1);
}

TEST_F(TitleScreen, NumberIsRewrittenOverALongerOne) {
  for (int n = 0; n < 5; ++n) h.Key(VK::Right);
  const int red10 = RedPixelsInNumber();
  h.Key(VK::Left);
  const int red9 = RedPixelsInNumber();
  EXPECT_GT(red9, 10);
  EXPECT_LT(red9, red10);
  // The blanks after "9" wiped the whole second digit of "10".
  const int nine = h.Window.TextWidth("9");
  const int ten = h.Window.TextWidth("10");
  for (int y = 362; y < 382; ++y)
    for (int x = 169 + nine; x < 169 + ten; ++x)
      ASSERT_EQ(h.Pixel(x, y), Color::White) << "a red trace at " << x << "," << y;
}

TEST_F(TitleScreen, RepaintGivesTheSamePicture) {
  // The level goes 5, 6, 7, 6, so an icon has been drawn and taken away again.
  h.Key(VK::Right);
  h.Key(VK::Right);
  h.Key(VK::Left);
  // The copy must precede the black fill, which exposes any part Paint fails to redraw.
  TCanvas before = h.Window;
  h.Window.Brush.Color = Color::Black;
  h.Window.Rectangle(0, 0, 576, 416);
  h.Paint();
  for (int y = 0; y < 416; ++y)
    for (int x = 0; x < 576; ++x) ASSERT_EQ(h.Pixel(x, y), before.Pixel(x, y)) << x << "," << y;
}
