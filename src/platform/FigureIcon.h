#pragma once
#include <cstdint>
#include <vector>

class TBitmap;

// The player's figure as an icon of (width * scale) x (height * scale) pixels, 0xAARRGGBB, row
// by row, each sheet pixel enlarged to a scale x scale block: the picture's colour where the
// mask is not white, fully transparent where it is. Drawn from the loaded sheet's tiles, a
// player's own sheet gives its own icon.
std::vector<uint32_t> FigureIcon(const TBitmap& picture, const TBitmap& mask, int scale);
