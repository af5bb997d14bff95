#pragma once
#include <string>

#include "state/Pictures.h"

class GameFiles;
class GlyphSource;

// Loads the sheet from `path` in `files`, cuts the tiles and the title picture and creates the
// banners. Throws FileError naming the file when it cannot be read or is not a bitmap.
void LoadGraphics(Graphics& gfx, GameFiles& files, const std::string& path, GlyphSource* glyphs);
