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
#include "platform/sdl/FigureIcon.h"
#include "platform/sdl/SdlKeys.h"
#include "platform/sdl/WindowScale.h"

namespace {

constexpr int kWidth = 576;
constexpr int kHeight = 416;
constexpr uint64_t kTickMs = 33;
constexpr const char* kCaption = "キュー";
// The error box's title, by which the window tests find it.
constexpr const char* kErrorTitle = "キュー - エラー";
// The figure's 32 x 32 pixels doubled: a task switcher's large icon stays sharp, and a panel
// that halves it gets the figure back exactly.
constexpr int kIconScale = 2;

// The caption and the message box need a UTF-8 locale to keep Japanese text. SDL's message
// box reads the locale from the environment again, so the fallback goes there too.
void UseUtf8Locale() {
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
  setenv("LC_ALL", "C.UTF-8", 1);
  std::setlocale(LC_ALL, "C.UTF-8");
}

// The scale for the display the window opens on; 1 when SDL cannot tell its size.
int ScaleForDisplay(int display) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return 1;
  return ChooseScale(usable.w, usable.h);
}

// The player's figure from the loaded sheet as the window's icon.
void SetFigureIcon(SDL_Window* window, const TBitmap& picture, const TBitmap& mask) {
  std::vector<uint32_t> icon = FigureIcon(picture, mask, kIconScale);
  if (icon.empty()) return;
  const int w = std::min(picture.Width(), mask.Width()) * kIconScale;
  const int h = static_cast<int>(icon.size()) / w;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(icon.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);  // keeps a copy
  SDL_FreeSurface(surface);
}

}  // namespace

SdlApp::~SdlApp() {
  if (window_) SDL_DestroyWindow(window_);
}

int SdlApp::Run(std::future<std::unique_ptr<FreeTypeGlyphs>> glyphsFound) {
  // Centred on the first display, so that is the display whose size sets the scale.
  const int display = 0;
  scale_ = ScaleForDisplay(display);
  row_.assign(static_cast<size_t>(kWidth) * scale_, 0);
  window_ = SDL_CreateWindow(kCaption, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                             SDL_WINDOWPOS_CENTERED_DISPLAY(display), kWidth * scale_,
                             kHeight * scale_, SDL_WINDOW_HIDDEN);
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
  SetFigureIcon(window_, form.Gfx.Tiles[4], form.Gfx.Tiles[6]);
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
  const int w = std::min(kWidth * scale_, surface->w);
  const int h = std::min(kHeight * scale_, surface->h);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  auto* out = static_cast<uint8_t*>(surface->pixels);
  for (int y = 0; y < h; ++y) {
    // Each canvas row is widened once and then written to its scale_ window rows.
    const uint32_t* canvasRow = canvas_->Pixels() + static_cast<size_t>(y / scale_) * kWidth;
    if (scale_ > 1 && y % scale_ == 0) ScaleRow(canvasRow, kWidth, scale_, row_.data());
    SDL_ConvertPixels(w, 1, SDL_PIXELFORMAT_XRGB8888, scale_ > 1 ? row_.data() : canvasRow,
                      kWidth * scale_ * 4, surface->format->format,
                      out + static_cast<size_t>(y) * surface->pitch, surface->pitch);
  }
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
