#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

#include "platform/BmpFile.h"
#include "platform/Canvas.h"
#include "support/FileBytes.h"

namespace {

const std::string kDataDir = KYU_DATA_DIR;

constexpr int kTile = 32;
constexpr int kTitleTop = 32;  // window y = sheet y - 32 in the title picture

uint32_t Le(const std::string& s, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

uint32_t BigEndian(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

// The player's figure at 1, 2 and 4 times its size, as make-sheet writes them.
constexpr uint32_t kIconSides[] = {32, 64, 128, 192, 512};
std::string IconName(size_t i) { return "/icons/kyu-" + std::to_string(kIconSides[i]) + ".png"; }

class Sheet : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    sheet_ = new TBitmap;
    LoadBmpFile(kDataDir + "/gra.bmp", "gra.bmp", *sheet_);
  }
  static void TearDownTestSuite() {
    delete sheet_;
    sheet_ = nullptr;
  }
  static TColor At(int x, int y) { return sheet_->Canvas.Pixel(x, y); }
  static TColor TileAt(int tile, int x, int y) { return At(tile * kTile + x, y); }
  static double Luma(TColor c) {
    return 0.2126 * (c >> 16 & 0xFF) + 0.7152 * (c >> 8 & 0xFF) + 0.0722 * (c & 0xFF);
  }
  static double ChannelDistance(TColor a, TColor b) {
    double d = 0;
    for (int shift : {16, 8, 0})
      d += std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF));
    return d;
  }

  static TBitmap* sheet_;
};

TBitmap* Sheet::sheet_ = nullptr;

TEST(SheetFile, IsAnUncompressedBottomUp24BitBmpOf576By448) {
  const std::string bmp = ReadFileBytes(kDataDir + "/gra.bmp");
  ASSERT_GE(bmp.size(), 54u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(Le(bmp, 2, 4), bmp.size());
  EXPECT_EQ(Le(bmp, 14, 4), 40u);  // the plain info header every editor reads
  EXPECT_EQ(Le(bmp, 18, 4), 576u);
  EXPECT_EQ(Le(bmp, 22, 4), 448u);  // positive: rows stored bottom-up
  EXPECT_EQ(Le(bmp, 28, 2), 24u);
  EXPECT_EQ(Le(bmp, 30, 4), 0u);  // no compression
  EXPECT_EQ(bmp.size(), Le(bmp, 10, 4) + 576u * 3 * 448);
}

TEST_F(Sheet, DecodesTo576By448) {
  EXPECT_EQ(sheet_->Width(), 576);
  EXPECT_EQ(sheet_->Height(), 448);
}

struct FigurePair {
  const char* Name;
  int Picture;
  int Mask;
};

constexpr FigurePair kFigures[] = {
    {"player frame 0", 4, 6},
    {"enemy frame 0", 5, 7},
    {"player frame 4", 8, 10},
    {"enemy frame 4", 9, 11},
};

// Each mask is pure black on the figure and pure white around it, and each picture is black
// wherever its mask is white, so drawing through the mask leaves the terrain around it alone.
TEST_F(Sheet, EveryFigureFollowsTheMaskRule) {
  for (const FigurePair& f : kFigures) {
    SCOPED_TRACE(f.Name);
    int figure = 0;
    int coloured = 0;
    for (int y = 0; y < kTile; ++y)
      for (int x = 0; x < kTile; ++x) {
        const TColor m = TileAt(f.Mask, x, y);
        const TColor p = TileAt(f.Picture, x, y);
        ASSERT_TRUE(m == Color::Black || m == Color::White)
            << "mask pixel (" << x << ", " << y << ") is " << std::hex << m;
        if (m == Color::White) {
          ASSERT_EQ(p, Color::Black) << "picture pixel (" << x << ", " << y << ") shows";
        } else {
          ++figure;
          if (p != Color::Black) ++coloured;
        }
      }
    // A blank or full mask would also pass the rule, yet show nothing or a square.
    EXPECT_GT(figure, 200);
    EXPECT_LT(figure, 32 * 32 - 150);
    EXPECT_GT(coloured, figure / 2);
  }
}

// The two frames animate, and the player's outline differs from the enemy's in both.
TEST_F(Sheet, FramesAndFiguresDifferInShape) {
  auto differing = [](int maskA, int maskB) {
    int n = 0;
    for (int y = 0; y < kTile; ++y)
      for (int x = 0; x < kTile; ++x) n += TileAt(maskA, x, y) != TileAt(maskB, x, y);
    return n;
  };
  EXPECT_GT(differing(6, 10), 20) << "player frames";
  EXPECT_GT(differing(7, 11), 20) << "enemy frames";
  EXPECT_GT(differing(6, 7), 100) << "player and enemy, frame 0";
  EXPECT_GT(differing(10, 11), 100) << "player and enemy, frame 4";
}

// Lightness alone tells the terrains apart, for players who cannot rely on hue.
TEST_F(Sheet, TerrainTilesDifferPairwiseInMeanLightness) {
  double mean[4] = {};
  for (int v = 0; v < 4; ++v) {
    for (int y = 0; y < kTile; ++y)
      for (int x = 0; x < kTile; ++x) mean[v] += Luma(TileAt(v, x, y));
    mean[v] /= kTile * kTile;
  }
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b)
      EXPECT_GE(std::fabs(mean[a] - mean[b]), 25.0)
          << "tiles " << a << " and " << b << ": " << mean[a] << " and " << mean[b];
}

// A tile laid beside itself shows no seam: the step across the wrap from the last column to the
// first is no larger than the usual step between neighbouring columns, and so for rows.
TEST_F(Sheet, TerrainTilesRepeatWithoutSeams) {
  for (int v = 0; v < 4; ++v) {
    SCOPED_TRACE("tile " + std::to_string(v));
    double inner = 0;
    double seam = 0;
    for (int i = 0; i < kTile; ++i) {
      for (int k = 0; k + 1 < kTile; ++k) {
        inner += ChannelDistance(TileAt(v, k, i), TileAt(v, k + 1, i));
        inner += ChannelDistance(TileAt(v, i, k), TileAt(v, i, k + 1));
      }
      seam += ChannelDistance(TileAt(v, kTile - 1, i), TileAt(v, 0, i));
      seam += ChannelDistance(TileAt(v, i, kTile - 1), TileAt(v, i, 0));
    }
    inner /= 2.0 * kTile * (kTile - 1);
    seam /= 2.0 * kTile;
    EXPECT_LE(seam, 1.5 * inner + 2) << "seam " << seam << ", inside " << inner;
  }
}

// The program paints the band gray and writes the level number red on white; the picture keeps
// those places as the program leaves them, so nothing of it is cut or shows through.
TEST_F(Sheet, TitleKeepsTheBandGrayAndTheLevelNumberWhite) {
  struct Area {
    const char* Name;
    int X1, Y1, X2, Y2;  // window coordinates, inclusive
    TColor Colour;
  };
  const Area areas[] = {
      {"band", 0, 323, 575, 356, Color::Gray},
      // The number's 20-pixel cell at (169, 362), with room around it; the bottom row of keys
      // begins at y 388.
      {"level number", 160, 358, 260, 386, Color::White},
  };
  for (const Area& a : areas) {
    SCOPED_TRACE(a.Name);
    int wrong = 0;
    for (int y = a.Y1; y <= a.Y2; ++y)
      for (int x = a.X1; x <= a.X2; ++x) wrong += At(x, y + kTitleTop) != a.Colour;
    EXPECT_EQ(wrong, 0);
  }
}

TEST(SheetFile, EmptyRankingHoldsTwentyZeroTimesThenTwentyEmptyLevels) {
  const std::string dat = ReadFileBytes(kDataDir + "/data.dat");
  ASSERT_EQ(dat.size(), 160u);
  for (int i = 0; i < 40; ++i)
    EXPECT_EQ(static_cast<int32_t>(Le(dat, 4 * i, 4)), i < 20 ? 0 : -1) << "value " << i;
}

// The shipped files are the tool's output, not hand edits: a rebuild gives the same bytes.
TEST(SheetFile, MakeSheetRebuildsTheShippedFilesByteForByte) {
  std::string dir = (std::filesystem::temp_directory_path() / "kyu-sheet-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string command = std::string("'") + KYU_MAKE_SHEET + "' '" + dir + "' > /dev/null";
  const int status = std::system(command.c_str());
  const std::string built = ReadFileBytes(dir + "/gra.bmp");
  const std::string ranking = ReadFileBytes(dir + "/data.dat");
  std::string icons[std::size(kIconSides)];
  for (size_t i = 0; i < std::size(kIconSides); ++i) icons[i] = ReadFileBytes(dir + IconName(i));
  std::filesystem::remove_all(dir);
  ASSERT_EQ(status, 0) << command;
  const std::string shipped = ReadFileBytes(kDataDir + "/gra.bmp");
  ASSERT_EQ(built.size(), shipped.size());
  EXPECT_TRUE(built == shipped) << "data/gra.bmp differs from make-sheet's output; rebuild it "
                                   "with the `sheet` target";
  EXPECT_TRUE(ranking == ReadFileBytes(kDataDir + "/data.dat"));
  for (size_t i = 0; i < std::size(kIconSides); ++i) {
    EXPECT_FALSE(icons[i].empty()) << IconName(i) << " was not drawn";
    EXPECT_TRUE(icons[i] == ReadFileBytes(kDataDir + IconName(i)))
        << "data" << IconName(i) << " differs from make-sheet's output";
  }
}

// The desktop icons are square RGBA PNGs of the hicolor sizes they are installed as.
TEST(SheetFile, IconsAreRgbaPngsOfTheirSize) {
  for (size_t i = 0; i < std::size(kIconSides); ++i) {
    SCOPED_TRACE(IconName(i));
    const std::string png = ReadFileBytes(kDataDir + IconName(i));
    ASSERT_GE(png.size(), 33u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(BigEndian(png, 16), kIconSides[i]);
    EXPECT_EQ(BigEndian(png, 20), kIconSides[i]);
    EXPECT_EQ(static_cast<uint8_t>(png[24]), 8);  // bits per channel
    EXPECT_EQ(static_cast<uint8_t>(png[25]), 6);  // colour with alpha
  }
}

}  // namespace
