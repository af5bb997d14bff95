#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/Host.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "records/SystemFiles.h"

class GlyphSource;

// The game offscreen: the same form on a kClientWidth x kClientHeight canvas, fed keys, ticks
// and repaints by the caller, with a clock that moves only by hand and the files of the current
// directory. Its screen is Screen, which takes what the host presents, as a window would; its
// boxes are kept in Errors, each with the screen it stood over in ErrorFrames, and the game goes
// on. The canvas's drawn flag is the caller's.
class HeadlessGame : public HostBackEnd {
 public:
  // The texts are drawn with `glyphs`: the machine's face for screens, anything for the rules.
  explicit HeadlessGame(GlyphSource& glyphs);
  // The same with `files` in place of those of the current directory; `blind`, the rules run
  // with nothing drawn (a blind canvas, see TCanvas::SetBlind) and nothing shown: the canvas
  // stays blank, Screen empty.
  HeadlessGame(GlyphSource& glyphs, GameFiles& files, bool blind = false);
  ~HeadlessGame() override;

  // Runs FormCreate in the current directory and shows the screen; false when FormCreate
  // failed (the message is in Errors).
  bool Create();
  // Runs FormCreate with `seed` fixed in place of the start-up seeding.
  bool Create(uint64_t seed);
  void Key(uint16_t key);
  // A click at client point (x, y); the key it sent, else 0.
  uint16_t Point(int x, int y);
  // `count` ticks, each at once, whatever the clock says.
  void Tick(int count = 1);
  void Paint();
  // The host's recorder: on from the start; the replay of the last run that ended, once.
  void SetRecording(bool on) { host_.SetRecording(on); }
  bool TakeReplay(Replay& out) { return host_.TakeReplay(out); }
  bool Recording() const { return host_.Recording(); }
  // Today's strip's screen and the day's run under way.
  const TodayDesk& Today() const { return host_.Today(); }
  bool DayRunUnderWay() const { return host_.DayRunUnderWay(); }
  // Another copy stored this ranking.
  bool TakeRanking(const int32_t* times, const int32_t* levels) {
    return host_.TakeRanking(times, levels);
  }
  const std::string& KeepError() const { return host_.KeepError(); }
  // The host's replays in the window: one played at once, what the viewer shows, and the timer
  // on the clock as it stands, which paces a playback.
  bool OpenReplay(const Replay& r) { return host_.OpenReplay(r); }
  const ReplayViewer& Viewer() const { return host_.Viewer(); }
  void RunDueTicks() { host_.RunDueTicks(); }
  int32_t TicksWaitMs() { return host_.TicksWaitMs(); }

  TColor Pixel(int x, int y) const { return Window.Pixel(x, y); }

  void Present(const std::vector<TRect>& areas, PresentKind kind) override;
  void Terminate() override { Terminated = true; }
  void ShowErrorBox(const std::string& message) override;
  // Kept in Copied, as a clipboard would hold it, and the replay handed with it in CopiedReplays.
  bool CopyText(const std::string& text, const Replay* replay) override {
    Copied.push_back(text);
    CopiedReplays.push_back(replay ? std::optional<Replay>(*replay) : std::nullopt);
    return true;
  }

  TCanvas Window;
  ManualClock Clock;
  // The date and time today's strip is told by, set by hand (1970-01-01 00:00 UTC unless set).
  ManualWallClock Wall;
  RandomGenerator Rng;
  // The files of the current directory, for a game made without files of its own; null for one
  // given them, so that a program whose games never touch the disk links none of their code.
  std::unique_ptr<SystemFiles> Files;

 private:
  // `files`, else `own`.
  HeadlessGame(GlyphSource& glyphs, std::unique_ptr<SystemFiles> own, GameFiles* files, bool blind);

  Host host_;  // before G and Gfx, which refer into it

 public:
  Game& G;
  const Graphics& Gfx;
  bool Terminated = false;
  std::vector<std::string> Errors;
  std::vector<std::string> Copied;
  std::vector<std::optional<Replay>> CopiedReplays;
  std::vector<std::vector<TColor>> ErrorFrames;  // kClientWidth x kClientHeight, row by row
  // What a window would show: the presented areas copied from the canvas, black before; empty
  // for a blind game.
  std::vector<TColor> Screen;
};
