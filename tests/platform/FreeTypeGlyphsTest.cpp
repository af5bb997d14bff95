#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "fonts/FreeTypeGlyphs.h"
#include "platform/FileError.h"

namespace {

// IPAPGothic's cell in font units: Windows ascent 1802 plus descent 401.
constexpr double CellUnits = 2203.0;

// One face for the whole suite: finding it through fontconfig is the slow part.
FreeTypeGlyphs& Face() {
  static FreeTypeGlyphs face;
  return face;
}

// The folder of the face in use, found once and handed on to child processes, so a child
// can point fontconfig elsewhere before anything in it has started fontconfig.
std::filesystem::path FontFolder() {
  if (const char* folder = std::getenv("KYU_TEST_FONT_FOLDER")) return folder;
  auto folder = std::filesystem::path(Face().FilePath()).parent_path();
  setenv("KYU_TEST_FONT_FOLDER", folder.c_str(), 1);
  return folder;
}

// A fontconfig setup that knows only the given font files, for a child process to use.
std::string OnlyFonts(const std::string& name, const std::vector<std::filesystem::path>& fonts) {
  auto root = std::filesystem::temp_directory_path() / ("kyu-fonts-" + name);
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "fonts");
  for (const auto& font : fonts) {
    std::filesystem::create_symlink(font, root / "fonts" / font.filename());
  }
  std::ofstream(root / "fonts.conf")
      << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << (root / "fonts").string()
      << "</dir><cachedir>" << (root / "cache").string() << "</cachedir></fontconfig>\n";
  return (root / "fonts.conf").string();
}

// Picks a face in a fresh process that sees only `config`'s fonts; prints what it found. Ends
// with status 0, or 1 where the error is not `error` word for word.
void PickWith(const std::string& config, const std::string& error = {}) {
  setenv("FONTCONFIG_FILE", config.c_str(), 1);
  try {
    FreeTypeGlyphs face;
    std::cerr << "face " << face.FamilyName() << " " << face.FilePath() << "\n";
  } catch (const FileError& e) {
    std::cerr << "error " << e.what() << "\n";
    std::exit(e.what() == error ? 0 : 1);
  }
  std::exit(0);
}

std::string Where(char32_t ch, int height) {
  char text[32];
  std::snprintf(text, sizeof text, "U+%04X at %d", unsigned(ch), height);
  return text;
}

int Expected(int units, int height) { return int(std::lround(units * height / CellUnits)); }

TEST(FreeTypeGlyphsTest, PicksTheProportionalIpaGothicOnThisMachine) {
  EXPECT_EQ(Face().FamilyName(), "IPAPGothic");
  EXPECT_EQ(std::filesystem::path(Face().FilePath()).filename(), "ipagp.ttf");
}

// fontconfig answers every family with its nearest face; only the families asked for count,
// then any face with Japanese glyphs, and without one the error names the package to install.
TEST(FreeTypeGlyphsTest, FallsBackToAnyJapaneseFaceAndElseNamesThePackage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto fixed = FontFolder() / "ipag.ttf";
  if (!std::filesystem::exists(fixed)) GTEST_SKIP() << "no fixed-pitch IPAGothic beside the face";
  EXPECT_EXIT(PickWith(OnlyFonts("fixed", {fixed})), testing::ExitedWithCode(0),
              "face IPAGothic .*ipag\\.ttf");
  EXPECT_EXIT(PickWith(OnlyFonts("none", {}),
                       "日本語のフォントが見つかりません。fonts-ipafont-gothic "
                       "パッケージをインストールしてください。\n"
                       "端末で sudo apt install fonts-ipafont-gothic "
                       "と入力するとインストールできます。"),
              testing::ExitedWithCode(0), "error ");
  std::filesystem::remove_all(std::filesystem::temp_directory_path() / "kyu-fonts-fixed");
  std::filesystem::remove_all(std::filesystem::temp_directory_path() / "kyu-fonts-none");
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
    // "H" stands on the baseline (its foot is 20 units above it, under a pixel here).
    const Glyph& h = Face().GetGlyph(U'H', c.Height);
    EXPECT_GE(h.Top + h.Height, c.Baseline - 1);
    EXPECT_LE(h.Top + h.Height, c.Baseline);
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
      SCOPED_TRACE(Where(c.Ch, height));
      EXPECT_EQ(Face().GetGlyph(c.Ch, height).Advance, Expected(c.Units, height));
    }
  }
  EXPECT_TRUE(Face().GetGlyph(U' ', 20).Coverage.empty());
}

// A layered line redraws a prefix over the whole line: the prefix's cell must end exactly
// where the next glyph's ink begins, so every glyph's ink stays within its own advance.
TEST(FreeTypeGlyphsTest, InkOfLayeredTextStaysWithinEachAdvance) {
  for (int height : {16, 20}) {
    for (char32_t ch : std::u32string(U"0123456789 分秒体力あと歩　")) {
      SCOPED_TRACE(Where(ch, height));
      const Glyph& g = Face().GetGlyph(ch, height);
      EXPECT_GE(g.Left, 0);
      EXPECT_LE(g.Left + g.Width, g.Advance);
      EXPECT_GE(g.Top, 0);
      EXPECT_LE(g.Top + g.Height, height);
    }
  }
}

TEST(FreeTypeGlyphsTest, TallGlyphsFitTheirCell) {
  struct Case {
    char32_t Ch;
    int Height;
  };
  for (Case c : {Case{U'Ｑ', 98}, Case{U'Ｇ', 48}, Case{U'ｍ', 48}, Case{U'！', 48},
                 Case{U'３', 120}, Case{U'Ｇ', 120}}) {
    SCOPED_TRACE(Where(c.Ch, c.Height));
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
  const Glyph& g = Face().GetGlyph(U'体', 20);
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

// A character the face lacks shows the face's missing-glyph box, the same for all of them.
TEST(FreeTypeGlyphsTest, MissingCharactersShowOneBoxAndEmptyCellsNothing) {
  const Glyph& missing = Face().GetGlyph(U'\U0001F600', 20);
  const Glyph& other = Face().GetGlyph(U'\U0001F601', 20);
  EXPECT_GT(missing.Advance, 0);
  EXPECT_FALSE(missing.Coverage.empty());
  EXPECT_EQ(missing.Coverage, other.Coverage);
  const Glyph& none = Face().GetGlyph(U'あ', 0);
  EXPECT_EQ(none.Advance, 0);
  EXPECT_TRUE(none.Coverage.empty());
}

// A font of bitmaps alone, one glyph of 8 x 8 pixels: FreeType opens it, but it does not scale.
constexpr const char* kBitmapFont =
    "STARTFONT 2.1\nFONT -misc-kyu-medium-r-normal--8-80-75-75-c-80-iso10646-1\nSIZE 8 75 75\n"
    "FONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 8\nFONT_DESCENT 0\nENDPROPERTIES\n"
    "CHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n"
    "FF\n81\n81\n81\n81\n81\n81\nFF\nENDCHAR\nENDFONT\n";

TEST(FreeTypeGlyphsTest, AFileThatIsNotAFontThrowsFileErrorNamingIt) {
  constexpr const char* kNotAFont =
      " の代わりに、TrueType か OpenType のフォントのファイルを指定してください。";
  auto dir = std::filesystem::temp_directory_path() / "kyu-fonts-test";
  std::filesystem::create_directories(dir);
  auto text = dir / "not-a-font.ttf";
  std::ofstream(text) << "this is not a font\n";
  auto empty = dir / "empty.ttf";
  std::ofstream{empty};
  auto bitmaps = dir / "bitmaps.bdf";
  std::ofstream(bitmaps) << kBitmapFont;
  const struct {
    std::filesystem::path Path;
    ErrorReason Reason;
    const char* Words;  // after the file's name
    const char* Hint;   // after the path, on a line of its own
  } cases[] = {
      {text, ErrorReason::NotFont, "フォントのファイルではありません。", kNotAFont},
      {empty, ErrorReason::NotFont, "フォントのファイルではありません。", kNotAFont},
      {dir / "missing.ttf", ErrorReason::FontUnopenable, "ファイルを開けません。",
       " があるか、読めるかを確かめてください。"},
      {dir, ErrorReason::NotFont, "フォントのファイルではありません。", kNotAFont},
      {bitmaps, ErrorReason::NotScalable, "拡大縮小できるフォントではありません。", kNotAFont},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path.string());
    try {
      FreeTypeGlyphs face(c.Path.string());
      ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
      const std::string name = "フォント \"" + c.Path.string() + "\"";
      EXPECT_EQ(static_cast<int>(e.Reason), static_cast<int>(c.Reason)) << e.what();
      EXPECT_EQ(e.File, name);
      EXPECT_EQ(e.what(), name + " を読み込めません: " + c.Words + "\n" + c.Path.string() + c.Hint);
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
