/*
 * Checks the error box without opening a window: text goes through LayOut, and the resulting
 * layout feeds both Draw, whose output is read back pixel by pixel, and InsideOk, which tests
 * clicks. Layout, measuring and drawing share one font face, so a width measured here can be held
 * against the limit the wrapping obeys.
 */
#include <gtest/gtest.h>

#include <string>

#include "backends/sdl/ErrorBox.h"
#include "fonts/FreeTypeGlyphs.h"

namespace {

// Built on the first call and kept until the program ends, so the pointers handed to canvases and
// layouts stay valid across tests.
FreeTypeGlyphs& Face() {
  static FreeTypeGlyphs face;
  return face;
}

// Only measures, so one pixel of canvas is enough; the font height must be set before TextWidth
// for the result to match the box's text.
int Width(const std::string& text) {
  TCanvas c(1, 1, 0, &Face());
  c.Font.Height = ErrorBox::kTextHeight;
  return c.TextWidth(text);
}

// Undoes the wrapping by putting the same separator before each line but the first, so a test
// message must not mix kinds of break.
std::string Joined(const ErrorBox::Layout& l, const char* between) {
  std::string s;
  for (size_t n = 0; n < l.Lines.size(); ++n) s += (n ? between : "") + l.Lines[n];
  return s;
}

}  // namespace

TEST(ErrorBox, WrapsWithinTheWidthKeepingEveryCharacter) {
  const std::string japanese =
      "ファイルへのアクセスが拒否されました。もう一度試しても同じなら、"
      "フォルダの書き込みの許可を確かめてください。";
  struct {
    const char* what;
    std::string message;
    size_t lines;
    const char* between;  // what the breaks took out
  } const cases[] = {
      {"one short line", "ファイルが見つかりません", 1, ""},
      {"Japanese breaks anywhere", japanese, 2, ""},
      {"Latin breaks at a blank",
       "cannot read /home/player/.local/share/kyu/gra.bmp because "
       "the device reported an input or output error",
       3, " "},
      {"a newline starts a line", "一行目\n二行目", 2, "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ErrorBox::Layout l = ErrorBox::LayOut(c.message, &Face());
    EXPECT_EQ(l.Lines.size(), c.lines);
    EXPECT_EQ(Joined(l, c.between), c.message);
    for (const std::string& line : l.Lines) EXPECT_LE(Width(line), ErrorBox::kMaxTextWidth);
    EXPECT_GE(l.Width, 300);
    EXPECT_LE(l.Width, 68 + ErrorBox::kMaxTextWidth + 24);
  }
  // Closing punctuation never begins a line.
  for (const std::string& line : ErrorBox::LayOut(japanese, &Face()).Lines)
    EXPECT_NE(line.rfind("、", 0), 0u) << line;
}

TEST(ErrorBox, AnOverlongMessageIsCutWithAnEllipsis) {
  std::string message;
  for (int n = 0; n < 40; ++n) message += "とても長いメッセージです。";
  const ErrorBox::Layout l = ErrorBox::LayOut(message, &Face());
  ASSERT_EQ(static_cast<int>(l.Lines.size()), ErrorBox::kMaxLines);
  const std::string& last = l.Lines.back();
  // The ellipsis takes three bytes in UTF-8, hence the last three bytes rather than the last
  // character.
  EXPECT_EQ(last.substr(last.size() - 3), "…");
  EXPECT_LE(Width(last), ErrorBox::kMaxTextWidth);
  EXPECT_EQ(l.Height, l.BandTop + 48);
}

TEST(ErrorBox, DrawsPageSignTextAndOkButtonThatAClickFinds) {
  const ErrorBox::Layout l = ErrorBox::LayOut("ファイルが見つかりません", &Face());
  // The fill colour is one the box does not use, so any pixel Draw misses still shows it in the
  // sweep below.
  TCanvas c(l.Width, l.Height, 0x123456, &Face());
  ErrorBox::Draw(c, l, false);
  EXPECT_EQ(c.Pixel(5, 5), ErrorBox::kPage);
  EXPECT_EQ(c.Pixel(36, 28), ErrorBox::kSign);
  EXPECT_EQ(c.Pixel(36, 36), Color::White) << "the cross in the sign";
  EXPECT_EQ(c.Pixel(5, l.Height - 5), ErrorBox::kBand);
  EXPECT_EQ(c.Pixel(l.Ok.Left, l.Ok.Top + 10), ErrorBox::kButtonEdge);
  EXPECT_EQ(c.Pixel(l.Ok.Left + 1, l.Ok.Top + 10), ErrorBox::kButtonEdge);
  EXPECT_EQ(c.Pixel(l.Ok.Left + 4, l.Ok.Top + 4), ErrorBox::kButtonFace);
  // Counts exactly black pixels only; blended glyph edges add nothing.
  int ink = 0;
  for (int y = 20; y < 52; ++y)
    for (int x = 68; x < l.Width - 20; ++x) ink += c.Pixel(x, y) == Color::Black;
  EXPECT_GT(ink, 20) << "the message in black";
  for (int y = 0; y < l.Height; ++y)
    for (int x = 0; x < l.Width; ++x) ASSERT_NE(c.Pixel(x, y), 0x123456u) << x << ", " << y;

  ErrorBox::Draw(c, l, true);
  EXPECT_EQ(c.Pixel(l.Ok.Left + 4, l.Ok.Top + 4), ErrorBox::kButtonPressed);

  // The button is half-open: Left and Top belong to it, Right and Bottom do not.
  EXPECT_TRUE(ErrorBox::InsideOk(l, l.Ok.Left, l.Ok.Top));
  EXPECT_TRUE(ErrorBox::InsideOk(l, l.Ok.Right - 1, l.Ok.Bottom - 1));
  EXPECT_FALSE(ErrorBox::InsideOk(l, l.Ok.Right, l.Ok.Top));
  EXPECT_FALSE(ErrorBox::InsideOk(l, l.Ok.Left, l.Ok.Top - 1));
}
