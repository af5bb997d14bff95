#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "backends/RankingInMemory.h"
#include "core/Replay.h"
#include "core/TodaysStrip.h"
#include "platform/GameFiles.h"
#include "platform/Glyphs.h"

class HeadlessGame;

// The files of a playback: a plain sheet of its own and a ranking in memory, empty unless set,
// which a goal's save updates; nothing is read from or written to the disk.
class PlaybackFiles : public RankingInMemory {
 public:
  std::string CurrentDir() override { return "/"; }
  void LoadBmp(const std::string& path, const std::string& name, TBitmap& bitmap) override;

  // False: the sheet is the row of tiles alone, for a playback that draws nothing.
  bool TitlePicture = true;
};

// Glyphs that need no font: every character a filled box half as wide as the cell is tall.
class PlainGlyphs : public GlyphSource {
 public:
  const Glyph& GetGlyph(char32_t ch, int cellHeight) override;

 private:
  std::vector<Glyph> byHeight_;
};

struct PlaybackOptions {
  GlyphSource* Glyphs = nullptr;  // PlainGlyphs when null
  GameFiles* Files = nullptr;     // PlaybackFiles when null
  // Whether the place is compared too: only a playback given the recording's ranking can.
  bool CheckPlace = false;
  // Whether the game draws. A check of the rules needs no pixels (the rules never read them
  // back), so it may play blind, several times faster; a viewer, or a comparison of frames,
  // draws. Blind, the canvas AfterEvent sees stays blank.
  bool Draw = true;
  // Called after each event with its index and the game as it left it (its canvas, its state),
  // which a viewer may also repaint.
  std::function<void(size_t index, HeadlessGame& game)> AfterEvent;
};

// What a playback came to: Ok when the run went as recorded, else each thing that differs,
// named ("strip", "result", "time", "place", "turns", "final", "end", "events"), with both
// values. A different strip or a run that ends before its last event stops the playback there.
struct ReplayCheck {
  bool Ok = false;
  std::vector<std::string> Differences;
  size_t EventsPlayed = 0;
  Replay Played;  // the playback's own recording of the run
};

// The line the pinned catalogue of today's strips holds for `d`: its date, level, seed and the
// hash of the strip its F1 makes, played on `h` from its title and given up back to the title.
std::string DayLine(HeadlessGame& h, const StripDay& d);

// Plays `r` on a headless game of its own: shown, the title drawn at the recorded level, the
// generator given the recorded state, then each event at F1's time plus its own on a hand-set
// clock; then compares what the run came to with what was recorded.
ReplayCheck PlayReplay(const Replay& r, const PlaybackOptions& options = {});
