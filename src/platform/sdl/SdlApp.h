#pragma once
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/Application.h"

struct SDL_Window;
union SDL_Event;
class TCanvas;
class TForm1;
class FreeTypeGlyphs;

// The desktop back end: one fixed window showing the retained 576 x 416 canvas the form draws
// on, enlarged by a whole number on a large display; the 33 ms tick, key-downs as virtual-key
// codes, repaints, and SDL's message box for errors.
class SdlApp : public AppServices {
 public:
  SdlApp() = default;
  ~SdlApp() override;
  SdlApp(const SdlApp&) = delete;
  SdlApp& operator=(const SdlApp&) = delete;

  // Opens the window, runs FormCreate and then the event loop; returns the exit status.
  // SDL's video must be initialised; `glyphs` is the face being found meanwhile.
  int Run(std::future<std::unique_ptr<FreeTypeGlyphs>> glyphs);

  void Terminate() override { quit_ = true; }
  void ShowError(const std::string& message) override;

 private:
  template <class Handler>
  void Dispatch(Handler handler, bool presentAlways = false);
  void HandleEvent(const SDL_Event& e, TForm1& form);
  void ScheduleNextTick();
  // Copies the canvas into the window, each pixel a scale_ x scale_ block; the one place that
  // puts pixels on the screen.
  void Present();

  SDL_Window* window_ = nullptr;
  TCanvas* canvas_ = nullptr;
  int scale_ = 1;
  std::vector<uint32_t> row_;  // one canvas row widened by scale_
  bool shown_ = false;
  bool quit_ = false;
  uint64_t nextTickMs_ = 0;
};

// The game on the desktop, from the locale to the end of the event loop; the exit status.
int RunDesktop();
