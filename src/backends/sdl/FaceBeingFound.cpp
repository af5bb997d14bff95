/*
 * Takes the face from its search on first need, then answers glyph requests from it.
 */
#include "backends/sdl/FaceBeingFound.h"

#include "platform/FileError.h"

FreeTypeGlyphs* FaceBeingFound::Face() {
  // get() leaves the future invalid even when it throws, so the wait happens once.
  if (search_.valid()) {
    try {
      face_ = search_.get();
    } catch (const FileError& e) {
      error_ = e.what();
    }
  }
  return face_.get();
}

const Glyph& FaceBeingFound::GetGlyph(char32_t ch, int cellHeight) {
  static const Glyph none;
  FreeTypeGlyphs* face = Face();
  return face ? face->GetGlyph(ch, cellHeight) : none;
}
