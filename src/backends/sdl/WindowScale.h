#pragma once
#include <cstdint>

// Room the window manager's title bar takes above the client area, in screen pixels: a
// typical bar, so the window is sized before any manager can say.
constexpr int kTitleBarAllowance = 32;

// The whole-number factor the client area (kClientWidth x kClientHeight) opens at on a display
// whose usable area (the screen without its panels) is usableWidth x usableHeight: the largest
// s >= 1 for which the window, title bar included, takes at most seven eighths of that width and
// of that height, leaving the desktop around it in sight.
//
//   usable area        window at the factor    factor
//   1024 x 768         576 x 416               1
//   1280 x 1024        576 x 416               1  (x2 would take 90 % of the width)
//   1366 x 768         576 x 416               1
//   1600 x 900         576 x 416               1  (x2 would take 96 % of the height)
//   1920 x 1080        1152 x 832              2  (also under panels of up to 92 rows)
//   1920 x 1200        1152 x 832              2
//   2560 x 1440        1152 x 832              2
//   2880 x 1800        1728 x 1248             3
//   3840 x 2160        2304 x 1664             4
//   5120 x 2880        2880 x 2080             5
int ChooseScale(int usableWidth, int usableHeight);

// The largest factor >= 1 at which the window, title bar included, fits the usable area at all:
// the most a remembered factor is given on this display.
int LargestScale(int usableWidth, int usableHeight);

// Where a picture of pictureWidth x pictureHeight goes in an area of areaWidth x areaHeight:
// at the largest whole factor that fits (1 at least, clipped when even that does not), centred;
// X and Y are the picture's top left in the area, negative when it is clipped.
struct PictureFit {
  int Scale = 1;
  int X = 0;
  int Y = 0;
  bool operator==(const PictureFit&) const = default;
};
PictureFit FitPicture(int pictureWidth, int pictureHeight, int areaWidth, int areaHeight);

// Widens one row of `width` pixels into `width * scale` pixels, each repeated `scale` times.
void ScaleRow(const uint32_t* src, int width, int scale, uint32_t* dst);
