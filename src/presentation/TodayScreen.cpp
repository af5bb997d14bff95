#include "presentation/TodayScreen.h"

#include "state/Game.h"

void DrawTodayScreen(TCanvas& c, const TodayScreenData& d) {
  c.Pen.Color = Color::White;
  c.Brush.Color = Color::White;
  c.Rectangle(0, 0, kClientWidth, kClientHeight);
  c.Font.Height = 16;
  c.Font.Color = Color::Green;
  c.TextOut(20, 2, d.Date);
}
void DrawTodayCountdown(TCanvas& c, int64_t) {
  c.Pen.Color = Color::White;
  c.Brush.Color = Color::White;
  c.Rectangle(0, 300, 200, 320);
}
