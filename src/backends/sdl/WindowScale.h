#pragma once
#include <cstdint>

// The whole-number factor the client area (kClientWidth x kClientHeight) is shown at on a
// display whose usable area (the screen without its panels) is usableWidth x usableHeight: the
// largest s >= 1 for which the window takes at most three quarters of that width and of that
// height, which leaves room for the window's frame and the desktop around it. So a 1280 x 1024
// or 1920 x 1080 screen keeps 1, 2560 x 1440 gives 2 and 3840 x 2160 gives 3.
int ChooseScale(int usableWidth, int usableHeight);

// Widens one row of `width` pixels into `width * scale` pixels, each repeated `scale` times.
void ScaleRow(const uint32_t* src, int width, int scale, uint32_t* dst);
