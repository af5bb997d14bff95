// The desktop's error boxes. The game's own box on every desktop: a window of its own drawn
// with the game's face (ErrorBox.cpp), over the game's window, dismissed by OK, Enter, Space or
// Esc, while closing it, closing the game's window or a quit signal ends the program and the
// game's window repaints from its canvas. SDL's box only where the own one cannot open: no face
// to draw it with, or no window for it. On X11 SDL draws its box in a process it forks, with the
// X server's core fonts (it fails without them; the message then goes to the terminal); on
// Wayland it runs zenity. Either process is tied to the game and dies with it. Limits: the own
// box's place and its modality are the window manager's to grant (Wayland places it where it
// likes); SDL's box holds the main thread, the game's window unpainted until it is dismissed,
// and a quit signal then ends the program by the signal's default action.
// A game controller's Start dismisses the own box as Enter does; its other buttons do nothing.
#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <iterator>

#include "backends/sdl/ErrorBox.h"
#include "backends/sdl/FaceBeingFound.h"
#include "backends/sdl/QuitSignals.h"
#include "backends/sdl/SdlApp.h"
#include "fonts/FreeTypeGlyphs.h"

namespace {

// The error box's title, by which the window tests find it.
constexpr const char* kErrorTitle = "キュー - エラー";

// The game's process while the main thread shows SDL's box, else 0; a child forked with it set
// is the box's (SDL forks one on X11, runs zenity on Wayland). Initial-exec: a plain load in
// the child, with no lazy allocation.
[[gnu::tls_model("initial-exec")]] thread_local pid_t boxParent = 0;

// Runs in every child the process forks, so only prctl, getppid and _exit. The box's process
// gets SIGKILL when the main thread, which forked it and waits for it, ends with the game; a
// game already gone before that was set leaves no box either.
void TieBoxToGame() {
  const pid_t parent = boxParent;
  if (parent == 0) return;
  boxParent = 0;  // what the box's process forks in turn is its own
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(1);
}

}  // namespace

// The game's own box on every desktop; SDL's only where that cannot open. One box at a time, and
// none once the program is to end: the terminal has the message then.
void SdlApp::ShowErrorBox(const std::string& message) {
  BoxEnd end = BoxEnd::Failed;
  if (!loop_.Quit && !inBox_) {
    end = OwnBox(message);
    if (end == BoxEnd::Failed) end = SystemBox(message);
  }
  if (end == BoxEnd::Failed) std::fprintf(stderr, "キュー: %s\n", message.c_str());
  if (end == BoxEnd::Quit) loop_.Quit = true;
}

bool SdlApp::QuitDuringBox(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: return true;
    case SDL_SYSWMEVENT: NoteDamage(e); return false;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) return true;
      // The game's handlers wait for the box; the screen shows the canvas as it stands.
      if (loop_.Shown &&
          (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
           e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) &&
          e.window.windowID == SDL_GetWindowID(window_)) {
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          Relayout(true);
          loop_.Damage = {};
        }
        BlitTo(window_, *canvas_, {Whole(*canvas_)});
        loop_.RepaintDue = true;
      }
      return false;
    default: return false;
  }
}

// SDL's box, where the own one cannot open: without the game's face (the game ends after it)
// or without a window for it. It holds the main thread until it is dismissed, the game's window
// unpainted meanwhile; the quit signals take their default action for that time, so they still
// end the program at once, and SDL's process for the box goes with it.
SdlApp::BoxEnd SdlApp::SystemBox(const std::string& message) {
  // Before the first box: a box that might outlive the game is not shown.
  static const bool tied = pthread_atfork(nullptr, nullptr, TieBoxToGame) == 0;
  if (!tied) return BoxEnd::Failed;
  struct sigaction previous[std::size(kQuitSignals)];
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  for (size_t n = 0; n < std::size(kQuitSignals); ++n) {
    sigaction(kQuitSignals[n], nullptr, &previous[n]);
    // One ignored from the start (nohup) stays ignored.
    if (previous[n].sa_handler != SIG_IGN) sigaction(kQuitSignals[n], &byDefault, nullptr);
  }
  const sigset_t quitSignals = QuitSignals();
  pthread_sigmask(SIG_UNBLOCK, &quitSignals, nullptr);
  inBox_ = true;
  boxParent = getpid();
  const int shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kErrorTitle, message.c_str(),
                                             loop_.Shown ? window_ : nullptr);
  boxParent = 0;
  inBox_ = false;
  pthread_sigmask(SIG_BLOCK, &quitSignals, nullptr);
  for (size_t n = 0; n < std::size(kQuitSignals); ++n)
    sigaction(kQuitSignals[n], &previous[n], nullptr);
  return shown == 0 ? BoxEnd::Dismissed : BoxEnd::Failed;
}

// The game's own box: a window of its own, drawn on a canvas with the game's face.
SdlApp::BoxEnd SdlApp::OwnBox(const std::string& message) {
  FreeTypeGlyphs* glyphs = face_ ? face_->Face() : nullptr;
  if (!glyphs) return BoxEnd::Failed;
  const ErrorBox::Layout layout = ErrorBox::LayOut(message, glyphs);
  TCanvas canvas(layout.Width, layout.Height, ErrorBox::kPage, glyphs);
  bool pressed = false;
  ErrorBox::Draw(canvas, layout, pressed);
  // The box keeps the scale the game's window has as it opens.
  const int boxScale = place_.Scale;
  const int w = layout.Width * boxScale, h = layout.Height * boxScale;
  int x = SDL_WINDOWPOS_CENTERED_DISPLAY(0), y = SDL_WINDOWPOS_CENTERED_DISPLAY(0);
  if (loop_.Shown) {
    int gx = 0, gy = 0, gw = 0, gh = 0;
    SDL_GetWindowPosition(window_, &gx, &gy);
    SDL_GetWindowSize(window_, &gw, &gh);
    x = gx + (gw - w) / 2;
    y = gy + (gh - h) / 2;
  }
  SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DIALOG");
  SDL_Window* box = SDL_CreateWindow(kErrorTitle, x, y, w, h, SDL_WINDOW_HIDDEN);
  SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, nullptr);
  if (!box) return BoxEnd::Failed;
  inBox_ = true;
  LearnDisplay(box);
  if (loop_.Shown) SDL_SetWindowModalFor(box, window_);
  SDL_ShowWindow(box);
  SDL_RaiseWindow(box);
  SDL_SetWindowInputFocus(box);
  BlitTo(box, canvas, {Whole(canvas)});
  const uint32_t id = SDL_GetWindowID(box);

  BoxEnd end = BoxEnd::Dismissed;
  for (bool open = true; open;) {
    SDL_Event e;
    if (!SDL_PollEvent(&e)) {
      WaitForEvents(-1);
      continue;
    }
    const bool mine =
        (e.type == SDL_KEYDOWN && e.key.windowID == id) ||
        (e.type == SDL_WINDOWEVENT && e.window.windowID == id) ||
        ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) && e.button.windowID == id);
    if (e.type >= SDL_CONTROLLERAXISMOTION && e.type <= SDL_CONTROLLERDEVICEREMOVED) {
      // A pad's keys do nothing here; its Start closes the box, as Enter does.
      std::vector<uint16_t> dropped;
      PadEvent(e, dropped);
      if (e.type == SDL_CONTROLLERBUTTONDOWN && e.cbutton.button == SDL_CONTROLLER_BUTTON_START)
        open = false;
      continue;
    }
    if (!mine) {
      if (QuitDuringBox(e)) {
        end = BoxEnd::Quit;
        open = false;
      }
      continue;
    }
    switch (e.type) {
      case SDL_KEYDOWN: {
        const SDL_Scancode k = e.key.keysym.scancode;
        if (!e.key.repeat && (k == SDL_SCANCODE_RETURN || k == SDL_SCANCODE_KP_ENTER ||
                              k == SDL_SCANCODE_SPACE || k == SDL_SCANCODE_ESCAPE))
          open = false;
        break;
      }
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) BlitTo(box, canvas, {Whole(canvas)});
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          end = BoxEnd::Quit;
          open = false;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.button != SDL_BUTTON_LEFT) break;
        const bool onOk = ErrorBox::InsideOk(layout, e.button.x / boxScale, e.button.y / boxScale);
        if (e.type == SDL_MOUSEBUTTONUP && pressed && onOk) open = false;
        const bool now = e.type == SDL_MOUSEBUTTONDOWN && onOk;
        if (now != pressed) {
          pressed = now;
          ErrorBox::Draw(canvas, layout, pressed);
          BlitTo(box, canvas, {Whole(canvas)});
        }
        break;
      }
      default: break;
    }
  }
  SDL_DestroyWindow(box);
  inBox_ = false;
  // Without a window manager the focus would go nowhere once the box is gone.
  if (loop_.Shown && end == BoxEnd::Dismissed) SDL_SetWindowInputFocus(window_);
  return end;
}
