#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backends/Host.h"
#include "core/Form.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "records/SystemFiles.h"

class GlyphSource;

// The game offscreen: the same form on a kClientWidth x kClientHeight canvas, fed keys, ticks
// and repaints by the caller, with a clock that moves only by hand and the files of the current
// directory. The canvas is the screen,
// read as it stands: its drawn flag is left to the caller. Errors are kept in Errors, as the
// desktop shows them in a box, each with the screen it stood over in ErrorFrames, and the game
// goes on.
class HeadlessGame : public HostBackEnd {
 public:
  // The texts are drawn with `glyphs`: the machine's face for screens, anything for the rules.
  explicit HeadlessGame(GlyphSource& glyphs);
  ~HeadlessGame() override;

  // Runs FormCreate in the current directory; false when it failed (the message is in Errors).
  bool Create();
  // Runs FormCreate with `seed` fixed in place of the start-up seeding.
  bool Create(uint64_t seed);
  void Key(uint16_t key);
  void Tick(int count = 1);
  void Paint();

  TColor Pixel(int x, int y) const { return Window.Pixel(x, y); }

  void Terminate() override { Terminated = true; }
  void ShowErrorBox(const std::string& message) override;

  TCanvas Window;
  ManualClock Clock;
  RandomGenerator Rng;
  SystemFiles Files;

 private:
  Host host_;  // before Form and G, which refer into it

 public:
  TForm1& Form;
  Game& G;
  bool Terminated = false;
  std::vector<std::string> Errors;
  std::vector<std::vector<TColor>> ErrorFrames;  // kClientWidth x kClientHeight, row by row
};
