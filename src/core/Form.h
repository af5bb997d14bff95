#pragma once
#include <cstdint>

#include "presentation/Graphics.h"
#include "state/Game.h"

class GameFiles;

// The one window of the game and its four handlers, the program's only entry points. The
// back end owns the canvas, the services and the files, and calls the handlers one at a time.
class TForm1 {
 public:
  TForm1(TCanvas& window, RandomGenerator& rng, MsClock& clock, AppServices& app, GameFiles& files);

  void FormCreate();
  void FormKeyDown(uint16_t key);
  void Timer1Timer();
  void FormPaint();

  Game G;
  Graphics Gfx;

 private:
  void TitleStage();
};
