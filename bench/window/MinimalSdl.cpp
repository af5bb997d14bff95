// The least an SDL2 program does to show a 576 x 416 window with the game's hints: the
// yardstick for the game's start-up, memory and idle cost, and the timer of one present.
//   minimal_sdl              presents one gray frame, then idles until it is closed
//   minimal_sdl presents N   presents N more frames and prints the mean time of one
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "minimal_sdl: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow("minimal_sdl", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 576, 416, 0);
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
      SDL_Rect r{(i * 7) % 560, (i * 5) % 400, 16, 16};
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
