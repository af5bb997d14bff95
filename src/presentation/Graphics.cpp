#include "presentation/Graphics.h"

#include "platform/GameFiles.h"
#include "state/Game.h"

void LoadGraphics(Graphics& gfx, GameFiles& files, const std::string& path, GlyphSource* glyphs) {
  gfx.Sheet = TBitmap(0, 0, glyphs);
  files.LoadBmp(path, "gra.bmp", gfx.Sheet);
  // A sheet smaller than the layout leaves the uncovered parts as a new bitmap holds them.
  for (int i = 0; i < 12; ++i) {
    gfx.Tiles[i] = TBitmap(32, 32, glyphs);
    gfx.Tiles[i].Canvas.Draw(-32 * i, 0, gfx.Sheet);
  }
  gfx.TitleImage = TBitmap(kClientWidth, kClientHeight, glyphs);
  gfx.TitleImage.Canvas.Draw(0, -32, gfx.Sheet);
  gfx.CountBanner = TBitmap(80, 120, glyphs);
  gfx.GoBanner = TBitmap(190, 120, glyphs);
  gfx.OverBanner = TBitmap(261, 48, glyphs);
  gfx.GoalBanner = TBitmap(252, 48, glyphs);
}
