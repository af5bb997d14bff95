#pragma once
#include <string>
#include <vector>

#include "platform/Canvas.h"

class GlyphSource;

// The game's error box, the same on every desktop: the message on white beside a red sign, an
// OK button on a band below. Laid out and drawn here on a canvas with the game's face; the back
// end puts it in a window of its own.
namespace ErrorBox {

constexpr int kTextHeight = 16;
constexpr int kMaxTextWidth = 360;
constexpr int kMaxLines = 12;  // a longer message is cut, its last line ending in "…"
constexpr TColor kPage = Color::White;
constexpr TColor kBand = Color::ButtonFace;
constexpr TColor kSign = 0xD01010;
constexpr TColor kButtonFace = 0xE1E1E1;
constexpr TColor kButtonPressed = 0xCCE4F7;
constexpr TColor kButtonEdge = 0x0078D7;  // the default button's frame

struct Layout {
  int Width = 0;
  int Height = 0;
  std::vector<std::string> Lines;  // the message wrapped to kMaxTextWidth
  TRect Sign;                      // the red sign's square
  TRect Ok;                        // the OK button
  int BandTop = 0;                 // where the band with the button starts
};

// Wraps `message` (UTF-8; "\n" breaks a line) and places everything around it.
Layout LayOut(const std::string& message, GlyphSource* glyphs);
// Draws the whole box on `canvas`, which is Width x Height; `pressed` shows OK held down.
void Draw(TCanvas& canvas, const Layout& layout, bool pressed);
bool InsideOk(const Layout& layout, int x, int y);

}  // namespace ErrorBox
