// Presenting on the desktop: the canvas's changed areas copied into a window's surface, each
// pixel widened to a scale x scale block, and only those window pixels sent. It draws through
// SDL's software framebuffer (SDL_HINT_FRAMEBUFFER_ACCELERATION "0"), shared memory on X11,
// on every video driver alike. Limits: whole-number scales only; rows already on the surface
// are skipped only where the surface holds the canvas's own pixel format (XRGB8888), elsewhere
// every row of an area is converted and sent.
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "backends/sdl/SdlApp.h"
#include "backends/sdl/WindowScale.h"

void SdlApp::Present(const std::vector<TRect>& areas, PresentKind kind) {
  BlitTo(window_, *canvas_, areas, kind == PresentKind::Change);
  place_.Presented = true;
}

// The one place that puts pixels on the screen: only the window pixels of `areas` are widened,
// converted and sent, except after a new size, when the window starts black and takes all.
// With `skipShown`, rows the window's surface holds already are left out: a handler that drew
// and then drew back (the clock's layers, each tick) sends nothing.
void SdlApp::BlitTo(SDL_Window* window, const TCanvas& canvas, const std::vector<TRect>& areas,
                    bool skipShown) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return;
  const int cw = canvas.Width(), ch = canvas.Height();
  // The game's window shows its picture as Relayout placed it; a box fills its own window.
  PictureFit fit{place_.Scale, place_.X, place_.Y};
  if (window != window_) fit = FitPicture(cw, ch, surface->w, surface->h);
  const int s = fit.Scale;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  bool whole = false;
  if (window == window_ &&
      (place_.ClearDue || surface->w != present_.SurfaceW || surface->h != present_.SurfaceH)) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    place_.ClearDue = false;
    present_.SurfaceW = surface->w;
    present_.SurfaceH = surface->h;
    whole = true;
  }
  const std::vector<TRect> all{Whole(canvas)};
  if (present_.Row.size() < static_cast<size_t>(cw) * s)
    present_.Row.resize(static_cast<size_t>(cw) * s);
  auto* out = static_cast<uint8_t*>(surface->pixels);
  const int bytes = surface->format->BytesPerPixel;
  // The surface holds the canvas's own pixel values only in the canvas's format.
  skipShown = skipShown && !whole && surface->format->format == SDL_PIXELFORMAT_XRGB8888;
  std::vector<SDL_Rect> rects;
  for (const TRect& a : whole ? all : areas) {
    // The area in window pixels, clipped to the canvas and to the window.
    const int left = std::max(a.Left, 0), top = std::max(a.Top, 0);
    const int right = std::min(a.Right, cw), bottom = std::min(a.Bottom, ch);
    const int x0 = std::max(0, fit.X + left * s), x1 = std::min(surface->w, fit.X + right * s);
    const int y0 = std::max(0, fit.Y + top * s), y1 = std::min(surface->h, fit.Y + bottom * s);
    if (x1 <= x0 || y1 <= y0) continue;
    // The canvas columns behind x0..x1, widened once a canvas row for its s window rows.
    const int cx0 = (x0 - fit.X) / s, cx1 = (x1 - fit.X + s - 1) / s;
    int widened = -1;
    int sentTop = y1, sentBottom = y1;  // the window rows that changed
    for (int y = y0; y < y1; ++y) {
      const int cy = (y - fit.Y) / s;
      const uint32_t* canvasRow = canvas.Pixels() + static_cast<size_t>(cy) * cw;
      if (s > 1 && cy != widened) {
        ScaleRow(canvasRow + cx0, cx1 - cx0, s, present_.Row.data());
        widened = cy;
      }
      const uint32_t* from =
          s > 1 ? present_.Row.data() + (x0 - fit.X - cx0 * s) : canvasRow + (x0 - fit.X);
      uint8_t* to = out + static_cast<size_t>(y) * surface->pitch + static_cast<size_t>(x0) * bytes;
      if (skipShown && std::memcmp(to, from, static_cast<size_t>(x1 - x0) * 4) == 0) continue;
      SDL_ConvertPixels(x1 - x0, 1, SDL_PIXELFORMAT_XRGB8888, from, (x1 - x0) * 4,
                        surface->format->format, to, surface->pitch);
      if (sentTop == y1) sentTop = y;
      sentBottom = y + 1;
    }
    if (sentTop < sentBottom) rects.push_back({x0, sentTop, x1 - x0, sentBottom - sentTop});
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (whole)
    SDL_UpdateWindowSurface(window);
  else if (!rects.empty())
    SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
}
