#pragma once
#include <string>

#include "platform/Canvas.h"

class GameFiles;
class GlyphSource;

// The pictures cut from the graphics sheet and the bitmaps the banners are built in.
struct Graphics {
  TBitmap Sheet;
  TBitmap Tiles[12];
  TBitmap TitleImage;
  TBitmap CountBanner;
  TBitmap GoBanner;
  TBitmap OverBanner;
  TBitmap GoalBanner;
};

// Loads the sheet from `path` in `files`, cuts the tiles and the title picture and creates the
// banners. Throws FileError naming the file when it cannot be read or is not a bitmap.
void LoadGraphics(Graphics& gfx, GameFiles& files, const std::string& path, GlyphSource* glyphs);
