#pragma once
#include <memory>
#include <string>

#include "platform/Glyphs.h"

// Glyphs from a font face on this machine, found through fontconfig and rendered by FreeType,
// cached by cell height and character.
class FreeTypeGlyphs : public GlyphSource {
 public:
  // Picks the game's face: "ＭＳ Ｐゴシック" or "MS PGothic" if installed, else IPAPGothic,
  // else any face with Japanese glyphs. Throws FileError with a Japanese message when none.
  FreeTypeGlyphs();
  // Uses the face in the font file at `path` (tests, tools).
  explicit FreeTypeGlyphs(const std::string& path);
  ~FreeTypeGlyphs() override;

  const Glyph& GetGlyph(char32_t ch, int cellHeight) override;

  // The family name and file of the face in use.
  const std::string& FamilyName() const;
  const std::string& FilePath() const;
  // Pixels from the top of a cell `cellHeight` tall down to the baseline.
  int Baseline(int cellHeight) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
