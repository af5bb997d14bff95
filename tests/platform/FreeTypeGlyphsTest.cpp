#include "platform/FreeTypeGlyphs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/FileError.h"

namespace {

// IPAPGothic's cell in font units: Windows ascent 1802 plus descent 401.
constexpr double CellUnits = 2203.0;

// One face for the whole suite: finding it through fontconfig is the slow part.
FreeTypeGlyphs& Face() {
  static FreeTypeGlyphs face;
  return face;
}

int Expected(int units, int height) { return int(std::lround(units * height / CellUnits)); }

TEST(FreeTypeGlyphsTest, PicksTheProportionalIpaGothicOnThisMachine) {
  EXPECT_EQ(Face().FamilyName(), "IPAPGothic");
  EXPECT_EQ(std::filesystem::path(Face().FilePath()).filename(), "ipagp.ttf");
}

// The cell is the Windows ascent plus descent: the baseline sits at the scaled ascent, and
// the em (a kanji's advance) is height * 2048 / 2203, not the whole height.
TEST(FreeTypeGlyphsTest, CellHeightScalesTheWindowsAscentAndDescent) {
  struct Case {
    int Height, Baseline, Em;
  };
  for (Case c : {Case{16, 13, 15}, Case{20, 16, 19}, Case{48, 39, 45}, Case{98, 80, 91},
                 Case{120, 98, 112}}) {
    SCOPED_TRACE(c.Height);
    EXPECT_EQ(Face().Baseline(c.Height), c.Baseline);
    EXPECT_EQ(Face().GetGlyph(U'体', c.Height).Advance, c.Em);
    // A flat-bottomed letter stands on the baseline.
    const Glyph& h = Face().GetGlyph(U'H', c.Height);
    EXPECT_EQ(h.Top + h.Height, c.Baseline);
  }
}

// Each advance is the face's own advance rounded to whole pixels, blanks included, so the
// opaque cell of a line reaches over its trailing blanks.
TEST(FreeTypeGlyphsTest, AdvancesAreTheFaceAdvancesRounded) {
  struct Case {
    char32_t Ch;
    int Units;
  };
  for (Case c : {Case{U'３', 1311}, Case{U'Ｑ', 1516}, Case{U'Ｇ', 1516}, Case{U'あ', 1884},
                 Case{U'1', 1290}, Case{U' ', 553}, Case{U'　', 2048}}) {
    for (int height : {16, 20, 48, 98, 120}) {
      SCOPED_TRACE(testing::Message() << "U+" << std::hex << uint32_t(c.Ch) << std::dec
                                      << " at " << height);
      EXPECT_EQ(Face().GetGlyph(c.Ch, height).Advance, Expected(c.Units, height));
    }
  }
  EXPECT_TRUE(Face().GetGlyph(U' ', 20).Coverage.empty());
}

// A layered line redraws a prefix over the whole line: the prefix's cell must end exactly
// where the next glyph's ink begins, so every glyph's ink stays within its own advance.
TEST(FreeTypeGlyphsTest, InkOfLayeredTextStaysWithinEachAdvance) {
  const std::u32string texts = U"0123456789 分秒体力あと歩　タイムレベル順位クリア-NoEntry";
  for (int height : {16, 20}) {
    int pen = 0;
    for (char32_t ch : texts) {
      SCOPED_TRACE(testing::Message() << "U+" << std::hex << uint32_t(ch) << std::dec << " at "
                                      << height);
      const Glyph& g = Face().GetGlyph(ch, height);
      EXPECT_GE(g.Left, 0);
      EXPECT_LE(g.Left + g.Width, g.Advance);
      EXPECT_GE(g.Top, 0);
      EXPECT_LE(g.Top + g.Height, height);
      pen += g.Advance;
    }
    EXPECT_GT(pen, 0);
  }
}

TEST(FreeTypeGlyphsTest, TallGlyphsFitTheirCell) {
  struct Case {
    char32_t Ch;
    int Height;
  };
  for (Case c : {Case{U'Ｑ', 98}, Case{U'Ｇ', 48}, Case{U'ｍ', 48}, Case{U'！', 48},
                 Case{U'３', 120}, Case{U'Ｇ', 120}}) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << uint32_t(c.Ch) << std::dec << " at "
                                    << c.Height);
    const Glyph& g = Face().GetGlyph(c.Ch, c.Height);
    ASSERT_FALSE(g.Coverage.empty());
    EXPECT_GE(g.Left, 0);
    EXPECT_LE(g.Left + g.Width, g.Advance);
    EXPECT_GE(g.Top, 0);
    EXPECT_LE(g.Top + g.Height, c.Height);
  }
  // The tail of "Ｑ" reaches below the baseline but not out of the cell.
  const Glyph& q = Face().GetGlyph(U'Ｑ', 98);
  EXPECT_GT(q.Top + q.Height, Face().Baseline(98));
}

TEST(FreeTypeGlyphsTest, CoverageIsAntialiasedGray) {
  const Glyph& g = Face().GetGlyph(U'あ', 16);
  ASSERT_EQ(g.Coverage.size(), size_t(g.Width) * size_t(g.Height));
  bool full = false, partial = false;
  for (uint8_t v : g.Coverage) {
    full = full || v == 255;
    partial = partial || (v > 0 && v < 255);
  }
  EXPECT_TRUE(full);
  EXPECT_TRUE(partial);
}

TEST(FreeTypeGlyphsTest, CachedGlyphsAreTheSameObjectAndKeyedByHeight) {
  FreeTypeGlyphs face(Face().FilePath());
  const Glyph* first = &face.GetGlyph(U'Ｑ', 98);
  EXPECT_EQ(&face.GetGlyph(U'Ｑ', 98), first);
  // Many more entries must not move the first one.
  for (char32_t ch = U'一'; ch < U'一' + 3000; ++ch) face.GetGlyph(ch, 16);
  EXPECT_EQ(&face.GetGlyph(U'Ｑ', 98), first);
  EXPECT_EQ(first->Advance, Expected(1516, 98));
  EXPECT_EQ(face.GetGlyph(U'Ｑ', 16).Advance, Expected(1516, 16));
}

TEST(FreeTypeGlyphsTest, AFontFileGivesTheSameFaceAndGlyphs) {
  FreeTypeGlyphs face(Face().FilePath());
  EXPECT_EQ(face.FamilyName(), "IPAPGothic");
  EXPECT_EQ(face.FilePath(), Face().FilePath());
  EXPECT_EQ(face.Baseline(48), 39);
  const Glyph& a = face.GetGlyph(U'Ｇ', 48);
  const Glyph& b = Face().GetGlyph(U'Ｇ', 48);
  EXPECT_EQ(a.Advance, b.Advance);
  EXPECT_EQ(a.Left, b.Left);
  EXPECT_EQ(a.Top, b.Top);
  EXPECT_EQ(a.Coverage, b.Coverage);
}

TEST(FreeTypeGlyphsTest, MissingCharactersAndEmptyCellsDoNotFail) {
  const Glyph& missing = Face().GetGlyph(U'\U0001F600', 20);
  EXPECT_GE(missing.Advance, 0);
  const Glyph& none = Face().GetGlyph(U'あ', 0);
  EXPECT_EQ(none.Advance, 0);
  EXPECT_TRUE(none.Coverage.empty());
}

TEST(FreeTypeGlyphsTest, AFileThatIsNotAFontThrowsFileErrorNamingIt) {
  auto dir = std::filesystem::temp_directory_path() / "kyu-fonts-test";
  std::filesystem::create_directories(dir);
  auto text = dir / "not-a-font.ttf";
  std::ofstream(text) << "this is not a font\n";
  auto empty = dir / "empty.ttf";
  std::ofstream{empty};
  for (const auto& path : {text, empty, dir / "missing.ttf", dir}) {
    SCOPED_TRACE(path.string());
    try {
      FreeTypeGlyphs face(path.string());
      ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
