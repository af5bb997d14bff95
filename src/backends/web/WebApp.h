#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "backends/web/CanvasGlyphs.h"
#include "core/Form.h"
#include "platform/Application.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/Random.h"

// The browser back end: the form on a retained 576 x 416 canvas that is put on the page's
// <canvas>, key-downs from the document as virtual-key codes, the 33 ms tick, a dialog for
// errors, and the ranking file kept in the browser's storage.
class WebApp : public AppServices {
 public:
  struct Options {
    bool Seeded = false;  // the generator seeded with Seed after start-up, for scripted runs
    uint64_t Seed = 0;
    bool ManualTicks = false;  // no timer: ticks come from Tick, each moving the clock 33 ms
  };

  explicit WebApp(const Options& options);
  WebApp(const WebApp&) = delete;
  WebApp& operator=(const WebApp&) = delete;

  // Runs FormCreate in the current directory and starts the timer and the keys; false when
  // the game cannot start.
  bool Start();
  // A key-down with its KeyboardEvent code and key; true when the browser's own action for
  // the key is to be prevented.
  bool KeyDown(const char* code, const char* key, bool ctrl, bool alt, bool meta);
  void TimerTick();
  // `count` ticks of a run with manual ticks; nothing otherwise.
  void ManualTicks(int count);
  // The page lost the canvas's pixels: the form repaints and the whole canvas is put back.
  void Expose();

  void Terminate() override { quit_ = true; }
  void ShowError(const std::string& message) override;

 private:
  template <class Handler>
  void Dispatch(Handler handler, bool presentAlways = false);
  void Present();
  // Puts a changed ranking file into the browser's storage at once.
  void KeepRecords();
  // Ends the program: no more ticks or keys, and the page says so.
  void Stop();

  Options options_;
  CanvasGlyphs glyphs_;
  TCanvas canvas_;
  RandomGenerator rng_;
  SteadyClock steadyClock_;
  ManualClock manualClock_;
  TForm1 form_;
  std::vector<uint8_t> rgba_;
  std::vector<uint8_t> keptRecords_;
  bool quit_ = false;
  bool stopped_ = false;
  bool titleShown_ = false;
  long interval_ = 0;
};
