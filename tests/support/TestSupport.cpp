/*
 * Gives tests known inputs and ways to compare results: synthetic glyphs, a throwaway working
 * directory, game files with predictable contents, a replay driver, a frame hash and a comparison
 * with kept text. SeedGameFiles ties the file writers to a ScratchDir, whose constructor also
 * makes it the process's current directory, so relative paths resolve there until the destructor
 * restores the old one. PlayEvents drives a game through recorded input; FrameHash reduces a
 * canvas to one number, and CheckCatalogue compares whole texts.
 */
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "backends/headless/Headless.h"
#include "core/Replay.h"
#include "platform/BmpFile.h"
#include "platform/Canvas.h"
#include "platform/Glyphs.h"

namespace {

class CodeGlyphsSource : public GlyphSource {
 public:
  // Draws a glyph once for each pair of character and height, then serves it from the map. Map
  // entries do not move when others are added, so returned references stay good.
  const Glyph& GetGlyph(char32_t ch, int cellHeight) override {
    auto [it, added] = glyphs_.try_emplace({ch, cellHeight});
    if (added) {
      Glyph& g = it->second;
      // A negative height becomes 0, which leaves the bitmap empty and keeps the loops from
      // dividing by zero.
      g.Height = std::max(cellHeight, 0);
      g.Advance = g.Width = g.Height / 2;
      g.Coverage.resize(static_cast<size_t>(g.Width * g.Height));
      // Bit b of the code point inks part b of a 3 x 7 grid over the cell, row by row.
      for (int y = 0; y < g.Height; ++y)
        for (int x = 0; x < g.Width; ++x) {
          // The row of the grid counts in threes and the column adds 0 to 2. In a cell 14 tall and
          // 7 wide, y = 5 and x = 4 give 3 * 2 + 1, bit 7.
          const int bit = 3 * (7 * y / g.Height) + 3 * x / g.Width;
          g.Coverage[static_cast<size_t>(y * g.Width + x)] = (ch >> bit) & 1 ? 255 : 0;
        }
    }
    return it->second;
  }

 private:
  std::map<std::pair<char32_t, int>, Glyph> glyphs_;
};

}  // namespace

GlyphSource& CodeGlyphs() {
  static CodeGlyphsSource glyphs;
  return glyphs;
}

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kyu-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so the real name is in `pattern` only after this call.
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a scratch directory";
  Path = pattern;
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(Path);
}

ScratchDir::~ScratchDir() {
  // The error_code overloads keep a failed cleanup from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  // A test may have taken away the directory's permissions; without them its entries could not be
  // removed.
  std::filesystem::permissions(Path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(Path, ignored);
}

std::string ScratchDir::File(const std::string& name) const { return Path + "/" + name; }

TColor TestTileColor(int v) {
  static constexpr TColor kTiles[4] = {0x202020, 0xA05020, 0x40A040, 0x2060C0};
  return kTiles[v];
}

TColor TestFigureColor(int pictureTile) {
  switch (pictureTile) {
    case 4: return 0xFFFF00;
    case 5: return 0xFF00FF;
    case 8: return 0xFFC000;
    default: return 0xC000FF;
  }
}

TColor TestTitleColor(int x, int y) {
  // Coordinates wrap at 256, so x = 300, y = 10 gives 0x2C0A40, the same as x = 44.
  return static_cast<TColor>(((x & 0xFF) << 16) | ((y & 0xFF) << 8) | 0x40);
}

void WriteTestSheet(const std::string& path) {
  // The top 32 rows hold the tiles side by side, tile t starting at x = 32 * t; the title picture
  // fills the 416 rows below.
  TBitmap sheet(576, 448);
  TCanvas& c = sheet.Canvas;
  for (int v = 0; v < 4; ++v)
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) c.SetPixel(32 * v + x, y, TestTileColor(v));
  // Figure pairs (picture, mask): player 4/6 and 8/10, enemy 5/7 and 9/11.
  const int pairs[4][2] = {{4, 6}, {5, 7}, {8, 10}, {9, 11}};
  for (const auto& pair : pairs)
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const bool inside = x >= 8 && x < 24 && y >= 8 && y < 24;
        c.SetPixel(32 * pair[0] + x, y, inside ? TestFigureColor(pair[0]) : Color::Black);
        c.SetPixel(32 * pair[1] + x, y, inside ? Color::Black : Color::White);
      }
  for (int y = 0; y < 416; ++y)
    for (int x = 0; x < 576; ++x) c.SetPixel(x, 32 + y, TestTitleColor(x, y));
  WriteFileBytes(path, EncodeBmp24(sheet));
}

void WriteRanking(const std::string& path, const int32_t* times, const int32_t* levels) {
  std::string bytes;
  // Shifting out the low byte first fixes the file's byte order whatever the machine's; -1 becomes
  // four 0xFF bytes.
  auto put = [&](int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<char>((u >> (8 * k)) & 0xFF));
  };
  for (int n = 0; n < 20; ++n) put(times[n]);
  for (int n = 0; n < 20; ++n) put(levels[n]);
  WriteFileBytes(path, bytes);
}

void WriteEmptyRanking(const std::string& path) {
  int32_t times[20] = {};
  int32_t levels[20];
  for (int32_t& level : levels) level = -1;
  WriteRanking(path, times, levels);
}

void SeedGameFiles(const ScratchDir& dir) {
  WriteTestSheet(dir.File("gra.bmp"));
  WriteEmptyRanking(dir.File("data.dat"));
}

namespace {

constexpr uint64_t kP1 = 0x9E3779B185EBCA87ull, kP2 = 0xC2B2AE3D27D4EB4Full,
                   kP3 = 0x165667B19E3779F9ull, kP4 = 0x85EBCA77C2B2AE63ull,
                   kP5 = 0x27D4EB2F165667C5ull;

// `r` must be 1 to 63, since a shift by 64 is undefined.
uint64_t Rotl(uint64_t v, int r) { return (v << r) | (v >> (64 - r)); }
uint64_t Round(uint64_t acc, uint64_t word) { return Rotl(acc + word * kP2, 31) * kP1; }
uint64_t Merge(uint64_t h, uint64_t v) { return (h ^ Round(0, v)) * kP1 + kP4; }

}  // namespace

uint64_t FrameHash(const TCanvas& c) {
  const uint32_t* p = c.Pixels();
  const size_t n = static_cast<size_t>(c.Width()) * static_cast<size_t>(c.Height());
  // Joins two neighbouring pixels, the first in the low half, so pixel i + 1 must exist.
  const auto word = [p](size_t i) { return p[i] | static_cast<uint64_t>(p[i + 1]) << 32; };
  size_t i = 0;
  uint64_t h = kP5;
  if (n >= 8) {
    uint64_t v1 = kP1 + kP2, v2 = kP2, v3 = 0, v4 = 0 - kP1;
    // Each turn takes 8 pixels, 32 bytes. With n = 11, one turn runs here, the next loop takes
    // pixels 8 and 9, and the last step takes pixel 10.
    for (; i + 8 <= n; i += 8) {
      v1 = Round(v1, word(i));
      v2 = Round(v2, word(i + 2));
      v3 = Round(v3, word(i + 4));
      v4 = Round(v4, word(i + 6));
    }
    h = Rotl(v1, 1) + Rotl(v2, 7) + Rotl(v3, 12) + Rotl(v4, 18);
    h = Merge(Merge(Merge(Merge(h, v1), v2), v3), v4);
  }
  h += 4 * n;
  for (; i + 2 <= n; i += 2) h = Rotl(h ^ Round(0, word(i)), 27) * kP1 + kP4;
  if (i < n) h = Rotl(h ^ p[i] * kP1, 23) * kP2 + kP3;
  h ^= h >> 33;
  h *= kP2;
  h ^= h >> 29;
  h *= kP3;
  return h ^ (h >> 32);
}

void CheckCatalogue(const std::string& now, const std::string& path) {
  // Being set is enough, even to an empty value. The skip and the assertion below return from this
  // function only, so the caller's code after it still runs.
  if (std::getenv("KYU_UPDATE_CATALOGUE")) {
    std::ofstream(path, std::ios::binary) << now;
    GTEST_SKIP() << "catalogue rewritten: " << path;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "no catalogue at " << path << "; run with KYU_UPDATE_CATALOGUE=1 to write it";
  std::stringstream kept;
  kept << in.rdbuf();
  // Line by line first, so a change shows the first event that went another way.
  std::istringstream a(now), b(kept.str());
  std::string la, lb;
  for (int line = 1;; ++line) {
    const bool moreNow = static_cast<bool>(std::getline(a, la));
    const bool moreKept = static_cast<bool>(std::getline(b, lb));
    if (!moreNow && !moreKept) break;
    // The shorter text reads as "(end)" here, so missing or extra lines are reported like changed
    // ones.
    if (!moreNow) la = "(end)";
    if (!moreKept) lb = "(end)";
    if (la == lb) continue;
    ADD_FAILURE() << "line " << line << " differs\n  now:  " << la << "\n  kept: " << lb;
    break;
  }
  // getline drops line ends, so a missing final newline passes the loop and is caught only here.
  EXPECT_TRUE(now == kept.str()) << path
                                 << " changed; if that is meant, rerun with "
                                    "KYU_UPDATE_CATALOGUE=1 and review the diff";
}

void PlayEvents(HeadlessGame& h, const Replay& r) {
  h.Rng.Seed(r.Seed);
  // Read once before the loop, which overwrites the clock. Event times count from this start, not
  // from the previous event: with a start of 1000, events at 250 and 400 run at 1250 and 1400.
  const uint32_t f1 = h.Clock.Now;
  for (const ReplayEvent& e : r.Events) {
    h.Clock.Now = f1 + static_cast<uint32_t>(e.Ms);
    if (e.What == ReplayEvent::Kind::Key)
      h.Key(e.Key);
    else
      h.Tick(e.Count);
  }
}
