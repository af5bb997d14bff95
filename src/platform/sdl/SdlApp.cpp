#include "platform/sdl/SdlApp.h"

#include <SDL.h>
#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/Form.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/FileError.h"
#include "platform/FreeTypeGlyphs.h"
#include "platform/Random.h"
#include "platform/sdl/SdlKeys.h"

namespace {

constexpr int kWidth = 576;
constexpr int kHeight = 416;
constexpr uint64_t kTickMs = 33;
constexpr const char* kCaption = "キュー";
// The error box's title, by which the window tests find it.
constexpr const char* kErrorTitle = "キュー - エラー";

// The caption and the message box need a UTF-8 locale to keep Japanese text. SDL's message
// box reads the locale from the environment again, so the fallback goes there too.
void UseUtf8Locale() {
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
  setenv("LC_ALL", "C.UTF-8", 1);
  std::setlocale(LC_ALL, "C.UTF-8");
}

}  // namespace

SdlApp::~SdlApp() {
  if (window_) SDL_DestroyWindow(window_);
}

int SdlApp::Run(std::future<std::unique_ptr<FreeTypeGlyphs>> glyphsFound) {
  window_ = SDL_CreateWindow(kCaption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                             kHeight, SDL_WINDOW_HIDDEN);
  if (!window_) {
    std::fprintf(stderr, "キュー: ウィンドウを作れません: %s\n", SDL_GetError());
    return 1;
  }
  SDL_StopTextInput();
  std::unique_ptr<FreeTypeGlyphs> glyphs;
  try {
    glyphs = glyphsFound.get();
  } catch (const FileError& e) {
    ShowError(e.what());
    return 1;
  }

  TCanvas canvas(kWidth, kHeight, Color::ButtonFace, glyphs.get());
  canvas_ = &canvas;
  RandomGenerator rng;
  SteadyClock clock;
  TForm1 form(canvas, glyphs.get(), rng, clock, *this);
  // Without its graphics the game has nothing to show, so a failure here ends it.
  try {
    form.FormCreate();
  } catch (const FileError& e) {
    ShowError(e.what());
    return 1;
  }
  SDL_ShowWindow(window_);
  shown_ = true;
  if (canvas.TakeDrawn()) Present();
  // The first tick comes as soon as the window is up, so the title shows without a wait;
  // the others follow every 33 ms.
  nextTickMs_ = SDL_GetTicks64();

  while (!quit_) {
    const uint64_t now = SDL_GetTicks64();
    if (now >= nextTickMs_) {
      Dispatch([&] { form.Timer1Timer(); });
      ScheduleNextTick();
      continue;
    }
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(nextTickMs_ - now))) HandleEvent(e, form);
  }
  return 0;
}

template <class Handler>
void SdlApp::Dispatch(Handler handler, bool presentAlways) {
  try {
    handler();
  } catch (const FileError& e) {
    ShowError(e.what());
  }
  if (canvas_->TakeDrawn() || presentAlways) Present();
}

void SdlApp::HandleEvent(const SDL_Event& e, TForm1& form) {
  switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_KEYDOWN: {
      const bool numLock = (e.key.keysym.mod & KMOD_NUM) != 0;
      const uint16_t key = VirtualKeyFromScancode(e.key.keysym.scancode, numLock);
      if (key != 0) Dispatch([&] { form.FormKeyDown(key); });
      break;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Dispatch([&] { form.FormPaint(); }, true);
      break;
    default: break;
  }
}

// Keeps the ticks on the 33 ms grid from window creation; those that fell due while a
// handler or an error box held the loop are dropped.
void SdlApp::ScheduleNextTick() {
  nextTickMs_ += kTickMs;
  const uint64_t now = SDL_GetTicks64();
  if (nextTickMs_ <= now) nextTickMs_ += ((now - nextTickMs_) / kTickMs + 1) * kTickMs;
}

void SdlApp::Present() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  const int w = std::min(kWidth, surface->w);
  const int h = std::min(kHeight, surface->h);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_XRGB8888, canvas_->Pixels(), kWidth * 4,
                    surface->format->format, surface->pixels, surface->pitch);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(window_);
}

void SdlApp::ShowError(const std::string& message) {
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kErrorTitle, message.c_str(),
                               shown_ ? window_ : nullptr) != 0)
    std::fprintf(stderr, "キュー: %s\n", message.c_str());
}

int RunDesktop() {
  UseUtf8Locale();
  // Finding the face reads the whole font configuration; it runs while SDL opens the display.
  auto glyphs = std::async(std::launch::async, [] { return std::make_unique<FreeTypeGlyphs>(); });
  // The software framebuffer presents through shared memory, light and quick.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "キュー: 画面を開けません: %s\n", SDL_GetError());
    return 1;
  }
  // Without a display SDL settles for an invisible window, where the game would run unseen.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    std::fprintf(stderr, "キュー: 画面を開けません: ディスプレイが見つかりません\n");
    SDL_Quit();
    return 1;
  }
  int status = 0;
  {
    SdlApp app;
    status = app.Run(std::move(glyphs));
  }
  SDL_Quit();
  return status;
}
