// The least an SDL2 program does to show a window of the game's size with the game's hints: the
// yardstick for the game's start-up, memory and idle cost, and the timer of one present. Like
// the game it has SDL's input method parse no Compose table. Built twice: minimal_sdl, and
// minimal_sdl_face, which also finds and opens the game's face through the game's font module
// before it opens the window and keeps it open: the floor of the game's memory.
//   minimal_sdl              presents one gray frame, then idles until it is closed
//   minimal_sdl presents N   presents N more frames and prints the mean time of one
// WINDOW_SIZE=WxH sets the window's size (the game's at scale 1 when unset).
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef MINIMAL_WITH_FACE
#include <exception>
#include <memory>

#include "fonts/FreeTypeGlyphs.h"
#endif

int main(int argc, char** argv) {
  setenv("XCOMPOSEFILE", "/dev/null", 1);
#ifdef MINIMAL_WITH_FACE
  std::unique_ptr<FreeTypeGlyphs> face;
  try {
    face = std::make_unique<FreeTypeGlyphs>();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "minimal_sdl_face: %s\n", e.what());
    return 1;
  }
#endif
  int width = 576, height = 416;
  if (const char* size = std::getenv("WINDOW_SIZE");
      size && (std::sscanf(size, "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0)) {
    std::fprintf(stderr, "minimal_sdl: WINDOW_SIZE is not WxH: %s\n", size);
    return 1;
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "minimal_sdl: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("minimal_sdl", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, width, height, 0);
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!surface) {
    std::fprintf(stderr, "minimal_sdl: %s\n", SDL_GetError());
    return 1;
  }
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0x80, 0x80, 0x80));
  SDL_UpdateWindowSurface(window);

  if (argc == 3 && std::strcmp(argv[1], "presents") == 0) {
    const int n = std::atoi(argv[2]);
    double total = 0;
    for (int i = 0; i < n; ++i) {
      // A changed frame each time, as a game's present would carry.
      SDL_Rect r{(i * 7) % (width - 15), (i * 5) % (height - 15), 16, 16};
      SDL_FillRect(surface, &r, SDL_MapRGB(surface->format, 0xFF, static_cast<Uint8>(i), 0));
      const auto t0 = std::chrono::steady_clock::now();
      SDL_UpdateWindowSurface(window);
      total +=
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    }
    std::printf("%.1f\n", n > 0 ? total / n : 0.0);
  } else {
    SDL_Event e;
    while (SDL_WaitEvent(&e))
      if (e.type == SDL_QUIT) break;
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
