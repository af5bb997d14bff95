#pragma once
#include <signal.h>

// The signals that end the game as closing its window does: SDL turns SIGTERM and SIGINT into a
// quit event, and SIGHUP, the session gone, is made one too. The loop lets them through only in
// its sleep; SDL's box lets them take their default action.
inline constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

inline sigset_t QuitSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kQuitSignals) sigaddset(&set, s);
  return set;
}
