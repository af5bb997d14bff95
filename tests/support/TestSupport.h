#pragma once
#include <cstdint>
#include <string>

#include "platform/Colors.h"
#include "player/ClimbingPlayer.h"
#include "support/FileBytes.h"

class GlyphSource;
class HeadlessGame;
class TCanvas;
struct Replay;

// Glyphs for the tests of the rules, which need no font: every character fills a box half as
// wide as the cell is tall, so texts take room as with a real face, and inks the 21 bits of its
// code point as a 3 x 7 grid in it, so a wrong digit or word shows in the pixels (from a cell
// height of 7 up). One for the program.
GlyphSource& CodeGlyphs();

// A fresh directory under the system's temporary folder, current while the object lives and
// removed with everything in it afterwards.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  // The path of `name` inside the directory.
  std::string File(const std::string& name) const;
  std::string Path;

 private:
  std::string previous_;
};

// A graphics sheet of plain, known pictures, so a probe can tell what was drawn where:
// tile v (0..3) is filled with TestTileColor(v); each figure is a 16 x 16 square at 8..23 in
// the colour TestFigureColor(tile) on black, its mask black there and white elsewhere; the
// title picture's pixel (x, y) is TestTitleColor(x, y).
void WriteTestSheet(const std::string& path);
TColor TestTileColor(int v);
TColor TestFigureColor(int pictureTile);  // 4, 5, 8 or 9
TColor TestTitleColor(int x, int y);

// A ranking file of `levels` and `times` (20 each) in the game's layout.
void WriteRanking(const std::string& path, const int32_t* times, const int32_t* levels);
// 160 bytes with every level -1.
void WriteEmptyRanking(const std::string& path);

// Puts a test sheet and an empty ranking into `dir`.
void SeedGameFiles(const ScratchDir& dir);

// XXH64 (seed 0) of the canvas's pixels' bytes, each pixel low byte first, as on every machine
// we run: four lanes of 64-bit words, so a frame costs a few hundred microseconds.
uint64_t FrameHash(const TCanvas& c);

// Plays `r` on `h` from the title as a playback does: the generator given the recorded state,
// then each event at F1's time (the clock's now) plus its own.
void PlayEvents(HeadlessGame& h, const Replay& r);

// Compares `now` with the kept catalogue at `path` byte for byte, naming the first line that
// differs; with KYU_UPDATE_CATALOGUE set it rewrites the file instead and skips the test.
void CheckCatalogue(const std::string& now, const std::string& path);
