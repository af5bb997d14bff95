#pragma once
#include <future>
#include <memory>
#include <string>

#include "fonts/FreeTypeGlyphs.h"
#include "platform/Glyphs.h"

// The game's face while a thread of its own still looks for it: what needs no glyph (the
// window, the sheet, the ranking) goes on meanwhile, and the first glyph asked for waits.
class FaceBeingFound : public GlyphSource {
 public:
  explicit FaceBeingFound(std::future<std::unique_ptr<FreeTypeGlyphs>> search)
      : search_(std::move(search)) {}

  // Waits for the search: the face, or null when there is none, Error() saying why.
  FreeTypeGlyphs* Face();
  const std::string& Error() {
    Face();
    return error_;
  }
  // Without a face, an empty glyph: nothing is drawn.
  const Glyph& GetGlyph(char32_t ch, int cellHeight) override;

 private:
  std::future<std::unique_ptr<FreeTypeGlyphs>> search_;
  std::unique_ptr<FreeTypeGlyphs> face_;
  std::string error_;
};
