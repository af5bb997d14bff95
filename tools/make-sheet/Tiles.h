// The four terrain tiles, one for each map value, each repeating without a seam.
#pragma once
#include "Paint.h"

namespace MakeSheet {

// The tiles of map values 0 to 3, each described where it is drawn.
Image WallTile();
Image HardTile();
Image EarthTile();
Image GrassTile();

}  // namespace MakeSheet
