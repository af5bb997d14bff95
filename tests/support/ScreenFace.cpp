/*
 * Builds the FreeType face at the first call; later calls share it.
 */
#include "support/ScreenFace.h"

#include "fonts/FreeTypeGlyphs.h"

GlyphSource& ScreenFace() {
  static FreeTypeGlyphs face;
  return face;
}
