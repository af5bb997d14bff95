#pragma once
#include "platform/Canvas.h"

// The pictures the screens draw with: those cut from the graphics sheet, and the bitmaps the
// banners are built in. Loaded once at start-up, read-only after.
struct Graphics {
  TBitmap Sheet;
  TBitmap Tiles[12];
  TBitmap TitleImage;
  TBitmap CountBanner;
  TBitmap GoBanner;
  TBitmap OverBanner;
  TBitmap GoalBanner;
};
