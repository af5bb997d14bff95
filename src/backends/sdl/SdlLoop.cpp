// The event loop of the desktop back end: SdlApp::Run from the window's opening to the game's
// end, the events handed to the form (keys as virtual-key codes, clicks as the keys at their
// points, game controllers through PadKeys, exposes as repaints, closing), the keys of the
// window itself (F11, Alt+Enter), the sleeps between ticks and events, the quit signals, the
// wait of a save for another copy's lock, and RunDesktop around it all.
// On X11 the loop sleeps on the X connection itself, and only that sleep lets the quit signals
// through; beside it wait an eventfd that other threads' SDL_PushEvent writes to, and the
// controllers' devices (SdlPads.cpp). Wayland and SDL's other video drivers give no connection
// to wait on: the sleep then wakes every 50 ms to look at SDL's events, a key waiting up to that
// long. Ticks missed while a handler runs are dropped; a save's wait only looks whether the
// program is to end.
#include <SDL.h>
#include <langinfo.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "backends/sdl/FaceBeingFound.h"
#include "backends/sdl/QuitSignals.h"
#include "backends/sdl/SdlApp.h"
#include "backends/sdl/SdlKeys.h"
#include "core/Form.h"
#include "fonts/FreeTypeGlyphs.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "platform/VirtualKeys.h"
#include "records/SystemFiles.h"
#include "state/Game.h"

namespace {

// What a player without a screen can do, after the line that says so.
constexpr const char* kNoScreenHint =
    "キュー: デスクトップの中から起動するか、DISPLAY か WAYLAND_DISPLAY "
    "にディスプレイを設定してください。\n";

// How often the window's real size is looked at for a while after a switch of full screen.
constexpr int kSizeCheckMs = 50;
// How many naps of 1 ms look for another thread's event that has woken the sleep but is not yet
// in SDL's queue.
constexpr int kPushLooks = 20;

// The shorter of two sleeps, -1 being none.
int ShorterWait(int a, int b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

// Reads a non-blocking descriptor until it has nothing more; true when it had something.
bool Drain(int fd) {
  bool any = false;
  char buffer[512];
  while (read(fd, buffer, sizeof buffer) > 0) any = true;
  return any;
}

// The caption and the message box need a UTF-8 locale to keep Japanese text. SDL's message
// box reads the locale from the environment again, so the fallback goes there too.
void UseUtf8Locale() {
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
  setenv("LC_ALL", "C.UTF-8", 1);
  std::setlocale(LC_ALL, "C.UTF-8");
}

// Set by SIGHUP's handler, which runs only in the main thread's sleep; the sleep then posts the
// quit event that SDL posts for SIGTERM.
volatile sig_atomic_t hungUp = 0;
void NoteHangUp(int) { hungUp = 1; }

// The quit signals stay blocked in every thread but while the main one sleeps, so one always
// wakes that sleep, never landing between the last look at the events and the sleep; the mask
// to sleep with. A SIGHUP ignored from the start (nohup) stays ignored, as SDL leaves SIGTERM.
sigset_t BlockQuitSignals() {
  const sigset_t quitSignals = QuitSignals();
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &quitSignals, &previous);
  for (const int s : kQuitSignals) sigdelset(&previous, s);
  struct sigaction hangUp {};
  sigaction(SIGHUP, nullptr, &hangUp);
  if (hangUp.sa_handler == SIG_DFL) {
    hangUp.sa_handler = NoteHangUp;
    hangUp.sa_flags = 0;
    sigemptyset(&hangUp.sa_mask);
    sigaction(SIGHUP, &hangUp, nullptr);
  }
  return previous;
}

// Sleeps in poll with the quit signals let through; a timeout of -1 has no limit.
void Sleep(pollfd* fds, int count, int timeoutMs, const sigset_t& mask) {
  timespec limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
  ppoll(fds, static_cast<nfds_t>(count), timeoutMs < 0 ? nullptr : &limit, &mask);
  if (!hungUp) return;
  hungUp = 0;
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

}  // namespace

SdlApp::~SdlApp() {
  ClosePads();
  if (wake_.Fd >= 0) {
    SDL_DelEventWatch(WakeOnOtherThread, this);
    close(wake_.Fd);
  }
  if (window_) SDL_DestroyWindow(window_);
}

int SdlApp::WakeOnOtherThread(void* app, SDL_Event*) {
  const auto* self = static_cast<const SdlApp*>(app);
  if (SDL_ThreadID() == self->wake_.MainThread) return 0;
  const uint64_t one = 1;
  // A counter already at its limit is readable all the same: no wake-up is lost.
  [[maybe_unused]] const ssize_t written = write(self->wake_.Fd, &one, sizeof one);
  return 0;
}

int SdlApp::Run(std::future<std::unique_ptr<FreeTypeGlyphs>> glyphsFound,
                const char* launcherError) {
  ReadChoice();
  wake_.MainThread = SDL_ThreadID();
  wake_.Fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_.Fd >= 0) SDL_AddEventWatch(WakeOnOtherThread, this);
  present_.Row.assign(static_cast<size_t>(kClientWidth) * place_.Scale, 0);
  FaceBeingFound face(std::move(glyphsFound));
  face_ = &face;
  if (launcherError) {
    ShowErrorBox(launcherError);
    return 1;
  }
  if (!OpenWindow()) return 1;
  SDL_StopTextInput();

  TCanvas canvas(kClientWidth, kClientHeight, Color::ButtonFace, &face);
  canvas_ = &canvas;
  RandomGenerator rng;
  SteadyClock clock;
  SystemFiles files([this](int ms) { return WaitDuringSave(ms); });
  Host host(canvas, rng, clock, files, *this);
  host.SetGameVersion(KYU_VERSION);
  host_ = &host;
  // The sheet and the ranking load while the face is still being found. Without the face or
  // the sheet the game has nothing to show, so either failing ends it.
  const bool created = host.Create();
  if (!face.Face()) {
    ShowErrorBox(face.Error());
    return 1;
  }
  if (!created) return 1;
  if (loop_.Quit) return 0;
  if (Prepare) Prepare(host);
  SetFigureIcon(host.Pictures().Tiles[4], host.Pictures().Tiles[6]);
  SDL_ShowWindow(window_);
  loop_.Shown = true;
  // The first tick falls due as the window is up, so the title shows without a wait.
  host.Shown(false);
  if (Opening) host.OpenReplay(*Opening);

  while (!loop_.Quit) {
    host.RunDueTicks();
    if (loop_.Quit) break;
    ExpirePads();
    if (loop_.Quit) break;
    SDL_Event e;
    if (SDL_PollEvent(&e)) {
      HandleEvent(e);
      continue;
    }
    // Only an event or the next tick that can change the screen wakes the program; for a
    // while after a switch of full screen the window's real size is looked at too.
    const uint64_t now = SDL_GetTicks64();
    if (now < x11_.SizeCheckUntilMs && FollowRealSize()) continue;
    // The controllers' scan of devices loads SDL's mapping table: after the first frame.
    if (!pads_.Started && place_.Presented) {
      StartPads();
      continue;
    }
    int timeout = host.TicksWaitMs();
    if (now < x11_.SizeCheckUntilMs) timeout = ShorterWait(timeout, kSizeCheckMs);
    // A d-pad press or a push of the stick waits PadKeys::kChordMs (60 ms) for its second
    // direction; the sleep ends when that window does.
    timeout = ShorterWait(timeout, PadsWaitMs());
    if (timeout != 0) WaitForEvents(timeout);
  }
  KeepChoice();
  // A goal whose save failed is tried once more; a player who cannot be shown a box any more
  // reads it on the terminal.
  const std::string unsaved = host.End();
  if (!unsaved.empty())
    std::fprintf(stderr,
                 "キュー: 保存できなかった記録を終了時にも保存できませんでした\nキュー: %s\n",
                 unsaved.c_str());
  return 0;
}

bool SdlApp::WindowKey(const SDL_KeyboardEvent& k) {
  const SDL_Scancode sc = k.keysym.scancode;
  if (sc == SDL_SCANCODE_LALT || sc == SDL_SCANCODE_RALT) {
    if (k.type == SDL_KEYDOWN && !k.repeat) loop_.AltPending = true;
    if (k.type == SDL_KEYUP && loop_.AltPending) {
      loop_.AltPending = false;
      host_->Key(VK::Menu);
    }
    return true;
  }
  if (k.type != SDL_KEYDOWN) return true;
  const bool enter = sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER;
  if (sc == SDL_SCANCODE_F11 || (enter && (k.keysym.mod & KMOD_ALT))) {
    loop_.AltPending = false;
    if (!k.repeat) ToggleFullScreen();
    return true;
  }
  // Alt held ahead of another key reaches the form first, as it always did.
  if (loop_.AltPending) {
    loop_.AltPending = false;
    host_->Key(VK::Menu);
  }
  return loop_.Quit;
}

void SdlApp::WaitForEvents(int timeoutMs) {
  // SDL_PollEvent answers "none" once it reaches the mark its last pump left in the queue,
  // though events queued since (a signal's quit, one the program pushed) wait behind it.
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
    wake_.LooksLeft = 0;
    return;
  }
  // Another thread's event woke the last sleep before it was queued: it comes in a moment.
  if (wake_.LooksLeft > 0) {
    --wake_.LooksLeft;
    timeoutMs = ShorterWait(timeoutMs, 1);
  }
  Nap(timeoutMs);
}

void SdlApp::Nap(int timeoutMs) {
  std::vector<pollfd>& fds = wake_.Fds;
  fds.clear();
  if (x11_.Fd >= 0) fds.push_back({x11_.Fd, POLLIN, 0});
  if (wake_.Fd >= 0) fds.push_back({wake_.Fd, POLLIN, 0});
  AddPadFds(fds);
  timeoutMs = ShorterWait(timeoutMs, PadsPollMs());
  // No connection to wait on (not X11): the signals still wake the sleep, and SDL's events are
  // looked at every 50 ms.
  if (x11_.Fd < 0) timeoutMs = ShorterWait(timeoutMs, 50);
  for (pollfd& f : fds) f.revents = 0;
  Sleep(fds.data(), static_cast<int>(fds.size()), timeoutMs, waitMask_);
  if (wake_.Fd >= 0 && Drain(wake_.Fd)) wake_.LooksLeft = kPushLooks;
  DrainPadFds(fds);
}

void SdlApp::HandlerDone() {
  if (loop_.RepaintDue && !loop_.Quit) Repaint();
}

bool SdlApp::WaitDuringSave(int ms) {
  if (loop_.Shown) BlitTo(window_, *canvas_, {Whole(*canvas_)}, true);
  Nap(ms);
  // The events stay queued for the loop; only whether one of them ends the program is looked at.
  SDL_PumpEvents();
  if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) return false;
  SDL_Event events[32];
  const int n = SDL_PeepEvents(events, 32, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
  for (int k = 0; k < n; ++k)
    if (events[k].window.event == SDL_WINDOWEVENT_CLOSE) return false;
  return true;
}

void SdlApp::HandleEvent(const SDL_Event& e) {
  // A key SDL delivers with no window (none had its focus yet, or again: a window mapped anew
  // without a window manager, a focus that follows the pointer) is the game window's: with no
  // box up it is the only window there is.
  const auto ourKey = [&] {
    return e.key.windowID == 0 || e.key.windowID == SDL_GetWindowID(window_);
  };
  switch (e.type) {
    case SDL_QUIT: loop_.Quit = true; break;
    case SDL_KEYUP:
      if (ourKey()) WindowKey(e.key);
      break;
    case SDL_KEYDOWN: {
      if (!ourKey() || WindowKey(e.key)) break;
      const bool numLock = (e.key.keysym.mod & KMOD_NUM) != 0;
      const uint16_t key = VirtualKeyFromScancode(e.key.keysym.scancode, numLock);
      if (key != 0) host_->Key(key);
      break;
    }
    case SDL_MOUSEBUTTONDOWN: Click(e); break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION: SendPadKeys(e); break;
    case SDL_SYSWMEVENT: NoteDamage(e); break;
    case SDL_WINDOWEVENT:
      if (e.window.windowID != SDL_GetWindowID(window_)) break;
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Repaint();
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        Relayout(true);
        loop_.Damage = {};
        Repaint();
      }
      // An Alt that went with the focus (Alt+Tab) was the desktop's.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) loop_.AltPending = false;
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) loop_.Quit = true;
      break;
    default: break;
  }
}

void SdlApp::Click(const SDL_Event& e) {
  if (e.button.button != SDL_BUTTON_LEFT || e.button.windowID != SDL_GetWindowID(window_)) return;
  // Window pixels to the canvas's, the black bars around the picture outside it.
  const int dx = e.button.x - place_.X, dy = e.button.y - place_.Y;
  if (dx < 0 || dy < 0) return;
  const int x = dx / place_.Scale, y = dy / place_.Scale;
  if (x >= kClientWidth || y >= kClientHeight) return;
  host_->Point(x, y);
}

void SdlApp::Repaint() {
  loop_.RepaintDue = false;
  const TRect d = loop_.Damage;
  loop_.Damage = {};
  host_->Paint(d);
}

int RunDesktop(const std::function<void(Host&)>& prepare, const Replay* replay) {
  UseUtf8Locale();
  // SDL opens the X input method at start-up, which parses the locale's whole Compose table,
  // half the work before the first frame; the game reads keys, never text, so its table is
  // empty. Set before any thread starts, as the locale is.
  setenv("XCOMPOSEFILE", "/dev/null", 1);
  // Before any thread starts, so that every thread inherits it.
  const sigset_t waitMask = BlockQuitSignals();
  // Finding the face reads the whole font configuration; it runs while SDL opens the display.
  auto glyphs = std::async(std::launch::async, [] { return std::make_unique<FreeTypeGlyphs>(); });
  // The launcher's own failure, for the player to read in the box.
  const char* launcherError = std::getenv("KYU_LAUNCHER_ERROR");
  if (launcherError && !*launcherError) launcherError = nullptr;
  // The software framebuffer presents through shared memory, light and quick.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "キュー: 画面を開けません: %s\n%s", SDL_GetError(), kNoScreenHint);
    if (launcherError) std::fprintf(stderr, "キュー: %s\n", launcherError);
    return 1;
  }
  // Without a display SDL settles for an invisible window, where the game would run unseen.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    std::fprintf(stderr, "キュー: 画面を開けません: ディスプレイが見つかりません\n%s",
                 kNoScreenHint);
    if (launcherError) std::fprintf(stderr, "キュー: %s\n", launcherError);
    SDL_Quit();
    return 1;
  }
  int status = 0;
  {
    SdlApp app(waitMask);
    app.Prepare = prepare;
    app.Opening = replay;
    status = app.Run(std::move(glyphs), launcherError);
  }
  SDL_Quit();
  return status;
}
