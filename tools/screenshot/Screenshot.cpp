// Plays a script of keys and ticks on the headless game in the current directory and writes
// the window as a BMP: for looking at screens without a display.
//   screenshot SEED OUT.bmp STEP...   STEP: tN (N ticks), kN (key code N), p (repaint)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "backends/headless/Headless.h"
#include "fonts/FreeTypeGlyphs.h"
#include "platform/BmpFile.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: screenshot SEED OUT.bmp [tN|kN|p]...\n");
    return 2;
  }
  FreeTypeGlyphs face;
  HeadlessGame game(face);
  if (!game.Create(std::strtoull(argv[1], nullptr, 10))) {
    std::fprintf(stderr, "%s\n", game.Errors.back().c_str());
    return 1;
  }
  for (int a = 3; a < argc; ++a) {
    const std::string step = argv[a];
    const long n = step.size() > 1 ? std::strtol(step.c_str() + 1, nullptr, 10) : 0;
    if (step[0] == 't') {
      for (long k = 0; k < n; ++k) {
        game.Clock.Advance(33);
        game.Tick();
      }
    } else if (step[0] == 'k') {
      game.Key(static_cast<uint16_t>(n));
    } else if (step[0] == 'p') {
      game.Paint();
    }
  }
  for (const std::string& e : game.Errors) std::fprintf(stderr, "error box: %s\n", e.c_str());
  TBitmap shot(game.Window.Width(), game.Window.Height());
  std::copy(game.Window.Pixels(), game.Window.Pixels() + 576 * 416, shot.Canvas.Pixels());
  std::ofstream(argv[2], std::ios::binary) << EncodeBmp24(shot);
  return 0;
}
