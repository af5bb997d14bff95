#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "backends/sdl/WindowScale.h"

namespace {

struct ScaleCase {
  int Width;
  int Height;
  int Scale;
};

// Usable display areas and the factor the window opens at. The rule: the largest s with 576 s
// and 416 s + 32 (the title bar) at most seven eighths of the usable width and height.
constexpr ScaleCase kDisplays[] = {
    {640, 480, 1},                      // smaller than the window itself: still whole
    {1024, 768, 1},                     // XGA
    {1280, 1024, 1},                    // x2 would take 90 % of the width
    {1366, 768, 1},                     // a common laptop
    {1600, 900, 1},                     // x2 would take 96 % of the height
    {1920, 1080, 2},                    // the most common desktop
    {1920, 1040, 2},                    // the same under a 40-row task bar
    {1920, 988, 2},                     // the least height for 2: 988 * 7 / 8 - 32 >= 832
    {1920, 987, 1},                     // one row short of 2
    {1317, 1080, 2},                    // the least width for 2: 1317 * 7 / 8 >= 1152
    {1316, 1080, 1},                    // one column short of 2
    {1920, 1200, 2},                    // WUXGA
    {2560, 1440, 2},                    // QHD: x3 would take 89 % of the height
    {3440, 1440, 2},                    // ultra-wide: the height decides
    {2880, 1800, 3},                    // a high-density laptop
    {3840, 2160, 4},                    // UHD: 2304 x 1664
    {3840, 2120, 4},                    // UHD under a panel
    {5120, 2880, 5},                    // 5K
    {7680, 1080, 2},                    // a very wide strip: the height keeps it at 2
    {1080, 1920, 1},                    // a portrait screen: the width keeps it at 1
    {0, 0, 1},                          // no size known
    {-1, -1, 1},                        // a nonsense size
    {2147483647, 2147483647, 3262236},  // no overflow on an absurd size
};

TEST(ChooseScale, TableOfDisplays) {
  for (const ScaleCase& c : kDisplays)
    EXPECT_EQ(ChooseScale(c.Width, c.Height), c.Scale) << c.Width << " x " << c.Height;
}

// Whatever the factor, the window and its title bar fit the usable area when they can at all,
// and a remembered factor is never cut below the opening one.
TEST(ChooseScale, TheWindowFitsWhenItCan) {
  for (int w = 576; w <= 8000; w += 37)
    for (int h = 448; h <= 5000; h += 29) {
      const int s = ChooseScale(w, h);
      ASSERT_LE(576 * s, w) << w << " x " << h;
      ASSERT_LE(416 * s + kTitleBarAllowance, h) << w << " x " << h;
      const int most = LargestScale(w, h);
      ASSERT_GE(most, s) << w << " x " << h;
      ASSERT_LE(576 * most, w) << w << " x " << h;
      ASSERT_LE(416 * most + kTitleBarAllowance, h) << w << " x " << h;
      ASSERT_TRUE(576 * (most + 1) > w || 416 * (most + 1) + kTitleBarAllowance > h)
          << w << " x " << h;
    }
}

struct FitCase {
  int Width;
  int Height;
  PictureFit Fit;
};

// Window client areas and where the 576 x 416 picture goes in them.
constexpr FitCase kAreas[] = {
    {576, 416, {1, 0, 0}},        // exactly x1
    {1152, 832, {2, 0, 0}},       // exactly x2
    {1200, 900, {2, 24, 34}},     // dragged larger: x2 centred, black around it
    {1151, 900, {1, 287, 242}},   // one column short of x2
    {1920, 1080, {2, 384, 124}},  // full screen at 1080p: the height decides
    {1280, 1024, {2, 64, 96}},    // full screen at 1280 x 1024
    {3840, 2160, {5, 480, 40}},   // full screen at UHD
    {577, 417, {1, 0, 0}},        // an odd pixel over: the spare column goes right
    {500, 416, {1, -38, 0}},      // narrower than x1: clipped evenly
    {575, 415, {1, -1, -1}},      // one short each way: the extra pixel from the top left
    {1, 1, {1, -288, -208}},      // a sliver of a window
    {0, 0, {1, -288, -208}},      // no area at all
};

TEST(FitPicture, TableOfAreas) {
  for (const FitCase& c : kAreas) {
    const PictureFit fit = FitPicture(576, 416, c.Width, c.Height);
    EXPECT_EQ(fit, c.Fit) << c.Width << " x " << c.Height << ": got x" << fit.Scale << " at "
                          << fit.X << ", " << fit.Y;
  }
}

TEST(ScaleRow, RepeatsEveryPixelScaleTimes) {
  const uint32_t row[] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  for (int s : {1, 2, 3, 4}) {
    SCOPED_TRACE(s);
    std::vector<uint32_t> out(5 * s + 1, 0xDEADBEEF);
    ScaleRow(row, 5, s, out.data());
    for (int x = 0; x < 5 * s; ++x) EXPECT_EQ(out[x], row[x / s]) << "pixel " << x;
    EXPECT_EQ(out[5 * s], 0xDEADBEEFu) << "wrote past the widened row";
  }
}

}  // namespace
