// Loaded with LD_PRELOAD into the game or minimal_sdl: ends the process at once after the
// first present (of the whole window or of areas) whose frame shows the title's gray band at (5,
// 340), or after the very first present with FIRST_FRAME_ANY=1, so that a script can time a start
// from exec to the first frame on the screen, with neither program changed. With
// FIRST_FRAME_STAMP=FILE it first writes the wall clock of that moment to FILE, in seconds as
// bash's EPOCHREALTIME gives them, so the time leaves out the process's end. With PRESENT_LOG=FILE
// it ends nothing and writes each present's microseconds to FILE instead, from the program's last
// look at the window's surface before the update (where a present starts, before its conversion)
// to the update's return; appended, so a script may empty FILE while the program runs.
#include <SDL.h>
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

bool ShowsBand(SDL_Surface* s) {
  if (s->w <= 5 || s->h <= 340 || SDL_LockSurface(s) != 0) return false;
  const Uint8* row = static_cast<const Uint8*>(s->pixels) + 340 * s->pitch;
  Uint32 pixel = 0;
  SDL_memcpy(&pixel, row + 5 * s->format->BytesPerPixel, s->format->BytesPerPixel);
  SDL_UnlockSurface(s);
  Uint8 r, g, b;
  SDL_GetRGB(pixel, s->format, &r, &g, &b);
  return r == 0x80 && g == 0x80 && b == 0x80;
}

using Clock = std::chrono::steady_clock;
FILE* const Log = SDL_getenv("PRESENT_LOG") ? std::fopen(SDL_getenv("PRESENT_LOG"), "a") : nullptr;
bool started = false;
Clock::time_point startedAt;

SDL_Surface* RealSurface(SDL_Window* window) {
  using Get = SDL_Surface* (*)(SDL_Window*);
  static const Get real = reinterpret_cast<Get>(dlsym(RTLD_NEXT, "SDL_GetWindowSurface"));
  return real(window);
}

void EndAtFirstFrame(SDL_Window* window) {
  if (Log) {
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - startedAt).count();
    if (started) std::fprintf(Log, "%.1f\n", us);
    std::fflush(Log);
    started = false;
    return;
  }
  SDL_Surface* s = RealSurface(window);
  static const bool any = SDL_getenv("FIRST_FRAME_ANY") != nullptr;
  if (!any && !(s && ShowsBand(s))) return;
  if (const char* stamp = SDL_getenv("FIRST_FRAME_STAMP")) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (FILE* f = std::fopen(stamp, "w")) {
      std::fprintf(f, "%lld.%06ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec / 1000);
      std::fclose(f);
    }
  }
  _exit(0);
}

}  // namespace

// A present starts at the last look at the surface before the update: the game looks each
// time it presents, and sends nothing when no row changed.
extern "C" SDL_Surface* SDL_GetWindowSurface(SDL_Window* window) {
  started = true;
  startedAt = Clock::now();
  return RealSurface(window);
}

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window) {
  using Update = int (*)(SDL_Window*);
  static const Update real = reinterpret_cast<Update>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface"));
  const int result = real(window);
  EndAtFirstFrame(window);
  return result;
}

// The game presents only the areas that changed.
extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int n) {
  using Update = int (*)(SDL_Window*, const SDL_Rect*, int);
  static const Update real =
      reinterpret_cast<Update>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects"));
  const int result = real(window, rects, n);
  EndAtFirstFrame(window);
  return result;
}
