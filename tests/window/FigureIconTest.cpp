#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/Canvas.h"
#include "platform/FigureIcon.h"

namespace {

// A 2 x 2 figure: its mask black, white, gray and black; every sheet pixel becomes a block.
TEST(FigureIcon, ShowsThePictureWhereTheMaskIsNotWhite) {
  TBitmap picture(2, 2);
  TBitmap mask(2, 2);
  const TColor colours[4] = {0x102030, 0x000000, 0xA0B0C0, 0xFFFFFF};
  const TColor masks[4] = {Color::Black, Color::White, Color::Gray, Color::Black};
  const uint32_t expected[4] = {0xFF102030, 0x00000000, 0xFFA0B0C0, 0xFFFFFFFF};
  for (int i = 0; i < 4; ++i) {
    picture.Canvas.SetPixel(i % 2, i / 2, colours[i]);
    mask.Canvas.SetPixel(i % 2, i / 2, masks[i]);
  }
  for (int s : {1, 2, 3}) {
    SCOPED_TRACE(s);
    const std::vector<uint32_t> icon = FigureIcon(picture, mask, s);
    ASSERT_EQ(icon.size(), static_cast<size_t>(4 * s * s));
    for (int y = 0; y < 2 * s; ++y)
      for (int x = 0; x < 2 * s; ++x)
        EXPECT_EQ(icon[y * 2 * s + x], expected[(y / s) * 2 + x / s])
            << "(" << x << ", " << y << ")";
  }
}

// A sheet without the tiles gives no icon, and the window keeps the desktop's own.
TEST(FigureIcon, EmptyWithoutTiles) { EXPECT_TRUE(FigureIcon(TBitmap(), TBitmap(), 2).empty()); }

}  // namespace
