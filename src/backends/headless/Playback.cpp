/*
 * Replays a recorded run on a headless game and lists where it departs from the recording.
 * PlayReplay sets the level, the generator and the clock, feeds the events in order, then compares
 * the replay the host recorded with the one given. PlaybackFiles and PlainGlyphs supply made-up
 * pictures and glyphs, so a check needs neither image files nor a font. DayLine uses the same
 * start to describe one day's strip.
 */
#include "backends/headless/Playback.h"

#include <algorithm>
#include <cstdio>

#include "backends/headless/Headless.h"
#include "core/ReplayHashes.h"
#include "platform/VirtualKeys.h"
#include "state/Game.h"

void PlaybackFiles::LoadBmp(const std::string&, const std::string&, TBitmap& bitmap) {
  // Twelve tiles of distinct greys in the top row (figures on black, masks white around a
  // black square), the title picture below in one colour. Written straight into the pixels:
  // one at a time through the canvas cost a playback milliseconds.
  constexpr int kWidth = 576;
  const int height = TitlePicture ? 448 : 32;
  bitmap = TBitmap(kWidth, height);
  uint32_t* px = bitmap.Canvas.Pixels();
  for (int t = 0; t < 12; ++t)
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const bool inside = x >= 8 && x < 24 && y >= 8 && y < 24;
        // The greys run from 0x202020 for tile 0 to 0xD0D0D0 for tile 11, so a wrong tile shows in
        // the pixels.
        TColor v = static_cast<TColor>(0x101010 * (t + 2));
        // From tile 4 on, the tiles go in fours, two figures and then two masks: 4, 5, 8 and 9 are
        // figures, 6, 7, 10 and 11 masks.
        if (t >= 4 && (t - 4) % 4 < 2 && !inside) v = Color::Black;
        if (t >= 4 && (t - 4) % 4 >= 2) v = inside ? Color::Black : Color::White;
        px[y * kWidth + 32 * t + x] = v;
      }
  // Without the title picture the height is 32, both ends coincide and nothing is filled.
  std::fill(px + 32 * kWidth, px + height * kWidth, TColor{0x203040});
}

const Glyph& PlainGlyphs::GetGlyph(char32_t, int cellHeight) {
  const size_t h = cellHeight > 0 ? static_cast<size_t>(cellHeight) : 0;
  if (byHeight_.size() <= h) byHeight_.resize(h + 1);
  Glyph& g = byHeight_[h];
  // An advance of 0 marks a height not built yet. A cell 16 tall gets an advance of 8 and a box 7
  // wide, which leaves a gap of one pixel; a height of 0 or less keeps the empty glyph.
  if (g.Advance == 0 && h > 0) {
    g.Advance = static_cast<int>(h / 2 > 0 ? h / 2 : 1);
    g.Width = g.Advance - 1 > 0 ? g.Advance - 1 : 1;
    g.Height = static_cast<int>(h);
    g.Coverage.assign(static_cast<size_t>(g.Width) * h, 255);
  }
  return g;
}

namespace {

std::string Hex(uint64_t v) {
  char s[20];
  std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(v));
  return s;
}

void Differ(ReplayCheck& c, const char* what, const std::string& recorded,
            const std::string& played) {
  c.Differences.push_back(std::string(what) + ": recorded " + recorded + ", played " + played);
}

}  // namespace

ReplayCheck PlayReplay(const Replay& r, const PlaybackOptions& options) {
  ReplayCheck check;
  const std::vector<ReplayEvent>& events = r.Events;
  // Event times count from F1, and the strip is checked right after the first event, so a
  // recording that starts otherwise cannot be played.
  if (events.empty() || events[0].What != ReplayEvent::Kind::Key || events[0].Key != VK::F1 ||
      events[0].Ms != 0) {
    check.Differences.push_back("events: the first is not F1 at 0");
    return check;
  }
  PlainGlyphs plain;
  PlaybackFiles files;
  files.TitlePicture = options.Draw;
  HeadlessGame h(options.Glyphs ? *options.Glyphs : plain, options.Files ? *options.Files : files,
                 !options.Draw);
  if (!h.Create()) {
    check.Differences.push_back("events: the game did not start: " + h.Errors.front());
    return check;
  }
  h.G.Level = r.Level;
  h.Tick();  // the title, at the recorded level
  // Seeded last before F1, so nothing that start-up or the title's tick does to the generator
  // reaches the run.
  h.Rng.Seed(r.Seed);
  const uint32_t f1 = h.Clock.Now;
  bool ended = false;
  for (size_t n = 0; n < events.size() && !ended; ++n) {
    const ReplayEvent& e = events[n];
    h.Clock.Now = f1 + static_cast<uint32_t>(e.Ms);
    if (e.What == ReplayEvent::Kind::Key)
      h.Key(e.Key);
    else
      h.Tick(e.Count);
    check.EventsPlayed = n + 1;
    if (options.AfterEvent) options.AfterEvent(n, h);
    // F1 has just made the strip. If it differs, every later comparison would only repeat that, so
    // the playback stops here.
    if (n == 0 && StripHash(h.G) != r.Strip) {
      Differ(check, "strip", Hex(r.Strip), Hex(StripHash(h.G)));
      return check;
    }
    // TakeReplay hands a run over once; the flag ends the loop, so it is not asked again.
    ended = h.TakeReplay(check.Played);
    // Ending at index 4 of 8 events is reported as event 5 of 8. The comparisons below still run,
    // so the result and time are listed as well.
    if (ended && n + 1 < events.size())
      check.Differences.push_back("end: the run ended at event " + std::to_string(n + 1) + " of " +
                                  std::to_string(events.size()));
  }
  if (!ended) {
    check.Differences.push_back("end: the run had not ended after the last event");
    return check;
  }
  const Replay& p = check.Played;
  if (p.Result != r.Result) Differ(check, "result", ResultWord(r.Result), ResultWord(p.Result));
  if (p.TimeCs != r.TimeCs)
    Differ(check, "time", std::to_string(r.TimeCs), std::to_string(p.TimeCs));
  if (options.CheckPlace && p.Place != r.Place)
    Differ(check, "place", std::to_string(r.Place), std::to_string(p.Place));
  if (p.Turns != r.Turns) Differ(check, "turns", std::to_string(r.Turns), std::to_string(p.Turns));
  if (p.Final != r.Final) Differ(check, "final", Hex(r.Final), Hex(p.Final));
  check.Ok = check.Differences.empty();
  return check;
}

std::string DayLine(HeadlessGame& h, const StripDay& d) {
  const uint64_t seed = DaySeed(d, Replay::kRulesVersion);
  const int32_t level = DayLevel(d, Replay::kRulesVersion);
  h.G.Level = level;
  h.Tick();
  h.Rng.Seed(seed);
  h.Key(VK::F1);
  // The line is written before the ticks below, while the state is still that of the fresh strip.
  char line[96];
  std::snprintf(line, sizeof line, "%s level %d seed %016llx strip %016llx\n", DayText(d).c_str(),
                level, static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(StripHash(h.G)));
  h.Tick(70);  // the countdown, which Esc does not cut short
  h.Key(VK::Escape);
  // Brings the game back to its title, so the same game can be given the next day.
  h.Tick(100);
  return line;
}
