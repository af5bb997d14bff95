/*
 * Tests helpers for text and drawing apart from any game: splitting a time into its parts, copying
 * a masked picture, showing an outlined banner and breaking text into lines. The drawing tests
 * compare pixels on canvases they build themselves, while the line breaks are measured with glyphs
 * of a fixed width. No state passes between the tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "fonts/FreeTypeGlyphs.h"
#include "platform/Glyphs.h"
#include "presentation/Techniques.h"

TEST(FormatTime, TextsAndLines) {
  struct Row {
    int32_t t;
    const char* minutes;
    const char* seconds;
    const char* hundredths;
  };
  // Times are in hundredths of a second: 12345 is 2 * 6000 + 3 * 100 + 45. Seconds and hundredths
  // are padded to two digits; minutes are not, and may grow longer.
  const Row rows[] = {{0, "0", "00", "00"},        {12345, "2", "03", "45"},
                      {6000, "1", "00", "00"},     {59999, "9", "59", "99"},
                      {600000, "100", "00", "00"}, {1010, "0", "10", "10"},
                      {909, "0", "09", "09"},      {61234, "10", "12", "34"}};
  for (const Row& r : rows) {
    const FormattedTime f = FormatTime(r.t);
    EXPECT_EQ(f.Minutes(), r.minutes) << r.t;
    EXPECT_EQ(f.Seconds(), r.seconds) << r.t;
    EXPECT_EQ(f.Hundredths(), r.hundredths) << r.t;
  }
  const FormattedTime f = FormatTime(12345);
  EXPECT_EQ(f.FullTime(), "2 分 03 秒 45");
  EXPECT_EQ(f.UpToSeconds(), "2 分 03 秒");
  EXPECT_EQ(f.MinutesSeconds(), "2 分 03");
  EXPECT_EQ(f.MinutesUnit(), "2 分");
  EXPECT_EQ(f.ClockLine(), "2 分 03 秒  ");
  EXPECT_EQ(FormatTime(0).ClockLine(), "0 分 00 秒  ");
}

TEST(FormatTime, AnyStoredValueGivesText) {
  // INT32_MIN has no positive counterpart in 32 bits, so plain negation would overflow. Negative
  // times need only give some text that begins with the minutes.
  for (int32_t t : {-1, -12345, INT32_MIN, INT32_MAX}) {
    const FormattedTime f = FormatTime(t);
    EXPECT_FALSE(f.FullTime().empty()) << t;
    EXPECT_EQ(f.FullTime().substr(0, f.Minutes().size()), f.Minutes());
  }
  EXPECT_EQ(FormatTime(INT32_MAX).Minutes(), "357913");
}

namespace {

TBitmap Filled(TColor c) {
  TBitmap b(32, 32);
  b.Canvas.Brush.Color = c;
  // Rectangle draws its border with the pen, so setting the brush alone could leave an edge of
  // another colour.
  b.Canvas.Pen.Color = c;
  b.Canvas.Rectangle(0, 0, 32, 32);
  return b;
}

}  // namespace

TEST(DrawSprite, TerrainStaysWhereTheMaskIsWhite) {
  TCanvas window(64, 64, 0x123456, nullptr);
  // The two are complements: white in the mask goes with black in the picture, and the black 16 x
  // 16 middle goes with the colour to be shown.
  TBitmap mask = Filled(Color::White);
  TBitmap picture = Filled(Color::Black);
  for (int y = 8; y < 24; ++y)
    for (int x = 8; x < 24; ++x) {
      mask.Canvas.SetPixel(x, y, Color::Black);
      picture.Canvas.SetPixel(x, y, 0xABCDEF);
    }
  // Starting from another mode shows that the sprite does not rely on the canvas being in SRCCOPY,
  // yet leaves it so.
  window.CopyMode = SRCPAINT;
  DrawSprite(window, 16, 16, mask, picture);
  EXPECT_EQ(window.CopyMode, SRCCOPY);
  EXPECT_EQ(window.Pixel(16, 16), 0x123456u);
  // Relative to the sprite's corner, 7 is the last column outside the shape, 8 and 23 are its
  // first and last, and 24 is outside again.
  EXPECT_EQ(window.Pixel(16 + 7, 16 + 8), 0x123456u);
  EXPECT_EQ(window.Pixel(16 + 8, 16 + 8), 0xABCDEFu);
  EXPECT_EQ(window.Pixel(16 + 23, 16 + 23), 0xABCDEFu);
  EXPECT_EQ(window.Pixel(16 + 24, 16 + 23), 0x123456u);
}

TEST(ShowBanner, GlyphsInColourInsideABlackOutline) {
  FreeTypeGlyphs glyphs;
  // One bitmap serves both rounds, so the second must come out right over whatever the first left
  // in it.
  TBitmap banner(80, 120, &glyphs);
  for (TColor background : {Color::Black, 0x3366CCu}) {
    TCanvas window(300, 200, background, &glyphs);
    ShowBanner(window, banner, "３", 120, Color::White, 100, 40);
    EXPECT_EQ(window.CopyMode, SRCCOPY);
    int white = 0, black = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x) {
        const TColor c = window.Pixel(x, y);
        // The 80 x 120 banner at (100, 40) with two pixels of outline around it: 100 - 2 = 98 up
        // to 100 + 80 + 2 = 182.
        const bool inBanner = x >= 98 && x < 182 && y >= 38 && y < 162;
        if (!inBanner) {
          ASSERT_EQ(c, background) << x << "," << y;
          continue;
        }
        if (c == Color::White) ++white;
        if (c == Color::Black) ++black;
      }
    EXPECT_GT(white, 300) << std::hex << background;
    if (background == Color::Black) {
      // Over black only the glyphs show: shades of their colour, nothing else.
      for (int y = 38; y < 162; ++y)
        for (int x = 98; x < 182; ++x) {
          const TColor c = window.Pixel(x, y);
          ASSERT_TRUE(((c >> 16) & 0xFF) == (c & 0xFF) && ((c >> 8) & 0xFF) == (c & 0xFF))
              << std::hex << c;
        }
    } else {
      // The outline: every fully white glyph pixel has only white or black within two pixels.
      EXPECT_GT(black, white / 4);
      for (int y = 40; y < 160; ++y)
        for (int x = 100; x < 180; ++x) {
          if (window.Pixel(x, y) != Color::White) continue;
          for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
              ASSERT_NE(window.Pixel(x + dx, y + dy), background) << x + dx << "," << y + dy;
        }
    }
  }
}

namespace {

// Every character 8 pixels wide at the height of 16, drawn as nothing: line breaks by count.
class EvenGlyphs : public GlyphSource {
 public:
  const Glyph& GetGlyph(char32_t, int cellHeight) override {
    glyph_.Advance = cellHeight / 2;
    return glyph_;
  }

 private:
  Glyph glyph_;
};

}  // namespace

// Lines end where the text's own do, else after the last character that fits; a character
// wider than the width goes on a line of its own rather than stopping the text.
TEST(Wrapped, BreaksAtLineEndsThenBetweenCharacters) {
  EvenGlyphs glyphs;
  TCanvas c(16, 16, Color::White, &glyphs);
  // This height gives the 8 pixel advance the cases count on: 40 holds five characters, 39 only
  // four. Empty text gives no line, and a newline at the end adds none.
  c.Font.Height = 16;
  struct Case {
    std::string_view Text;
    int Width;
    std::vector<std::string_view> Lines;
  } cases[] = {
      {"", 40, {}},
      {"今日の道", 40, {"今日の道"}},
      {"今日の道です", 40, {"今日の道で", "す"}},
      {"今日の道で", 40, {"今日の道で"}},
      {"今日の道で", 39, {"今日の道", "で"}},
      {"ab\n今日の道のきろく", 40, {"ab", "今日の道の", "きろく"}},
      {"一行目\n", 40, {"一行目"}},
      {"a今b", 1, {"a", "今", "b"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.Text) + " in " + std::to_string(k.Width));
    EXPECT_EQ(Wrapped(c, k.Text, k.Width), k.Lines);
  }
}
