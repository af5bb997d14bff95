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

// Usable display areas and the factor the window is shown at. The rule: the largest s with
// 576 s and 416 s at most three quarters of the usable width and height.
constexpr ScaleCase kDisplays[] = {
    {640, 480, 1},                      // smaller than the window itself: still whole
    {1024, 768, 1},                     // XGA
    {1280, 1024, 1},                    // the window tests' screen
    {1366, 768, 1},                     // a common laptop
    {1920, 1080, 1},                    // 832 rows would take 77 % of the height
    {1920, 1053, 1},                    // the same under a top panel
    {1920, 1200, 2},                    // WUXGA: 832 of 1200 rows
    {2560, 1440, 2},                    // QHD
    {2560, 1600, 2},                    // WQXGA
    {3440, 1440, 2},                    // ultra-wide: the height decides
    {2880, 1800, 3},                    // a high-density laptop
    {3840, 2160, 3},                    // UHD: 1728 x 1248
    {3840, 2120, 3},                    // UHD under a panel
    {1536, 1110, 2},                    // the least for 2: 3 * 1536 = 4 * 1152, 3 * 1110 >= 4 * 832
    {1535, 1110, 1},                    // one column short of 2
    {1536, 1109, 1},                    // one row short of 2
    {2304, 1664, 3},                    // the least for 3
    {2303, 1664, 2},                    // one column short of 3
    {2304, 1663, 2},                    // one row short of 3
    {5120, 2880, 5},                    // 5K
    {7680, 4320, 7},                    // 8K
    {7680, 1080, 1},                    // a very wide strip: the height keeps it at 1
    {1080, 1920, 1},                    // a portrait screen: the width keeps it at 1
    {0, 0, 1},                          // no size known
    {-1, -1, 1},                        // a nonsense size
    {2147483647, 2147483647, 2796202},  // no overflow on an absurd size
};

TEST(ChooseScale, TableOfDisplays) {
  for (const ScaleCase& c : kDisplays)
    EXPECT_EQ(ChooseScale(c.Width, c.Height), c.Scale) << c.Width << " x " << c.Height;
}

// Whatever the factor, the window fits the usable area when it can fit at all.
TEST(ChooseScale, TheWindowFitsWhenItCan) {
  for (int w = 576; w <= 8000; w += 37)
    for (int h = 416; h <= 5000; h += 29) {
      const int s = ChooseScale(w, h);
      ASSERT_LE(576 * s, w) << w << " x " << h;
      ASSERT_LE(416 * s, h) << w << " x " << h;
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
