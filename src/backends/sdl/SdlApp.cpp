#include "backends/sdl/SdlApp.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <langinfo.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

#include "backends/sdl/ErrorBox.h"
#include "backends/sdl/FaceBeingFound.h"
#include "backends/sdl/SdlKeys.h"
#include "backends/sdl/WindowScale.h"
#include "backends/sdl/WindowSettings.h"
#include "core/Form.h"
#include "fonts/FreeTypeGlyphs.h"
#include "platform/Clock.h"
#include "platform/FigureIcon.h"
#include "platform/Random.h"
#include "platform/VirtualKeys.h"
#include "records/SystemFiles.h"
#include "state/Game.h"

namespace {

constexpr const char* kCaption = "キュー";
// The error box's title, by which the window tests find it.
constexpr const char* kErrorTitle = "キュー - エラー";
// How long after a switch of full screen, and how often, the window's real size is looked at.
constexpr uint64_t kSizeCheckSpanMs = 2000;
constexpr int kSizeCheckMs = 50;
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

// The scale the window opens at on `display`: the one remembered, as far as the display holds
// it, else the display's own; 1 when SDL cannot tell its size.
int OpeningScale(int display, int remembered) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return 1;
  if (remembered > 0) return std::min(remembered, LargestScale(usable.w, usable.h));
  return ChooseScale(usable.w, usable.h);
}

// Floor division, for window pixels left of or above a clipped picture.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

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

// The signals that end the game as closing its window does: SDL turns SIGTERM and SIGINT into a
// quit event, and SIGHUP, the session gone, is made one too.
constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

sigset_t QuitSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kQuitSignals) sigaddset(&set, s);
  return set;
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

TRect WholeCanvas(const TCanvas& canvas) { return {0, 0, canvas.Width(), canvas.Height()}; }

TRect Union(const TRect& a, const TRect& b) {
  if (a.Right <= a.Left || a.Bottom <= a.Top) return b;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

}  // namespace

SdlApp::~SdlApp() {
  if (window_) SDL_DestroyWindow(window_);
}

int SdlApp::Run(std::future<std::unique_ptr<FreeTypeGlyphs>> glyphsFound,
                const char* launcherError) {
  // Centred on the first display, so that is the display whose size sets the scale.
  const int display = 0;
  settingsPath_ = SettingsPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  remembered_ = LoadSettings(settingsPath_);
  windowedScale_ = OpeningScale(display, remembered_.Scale);
  fullScreen_ = remembered_.FullScreen;
  scale_ = windowedScale_;
  row_.assign(static_cast<size_t>(kClientWidth) * scale_, 0);
  FaceBeingFound face(std::move(glyphsFound));
  face_ = &face;
  if (launcherError) {
    ShowErrorBox(launcherError);
    return 1;
  }
  window_ = SDL_CreateWindow(
      kCaption, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display),
      kClientWidth * scale_, kClientHeight * scale_,
      SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | (fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!window_) {
    std::fprintf(stderr, "キュー: ウィンドウを作れません: %s\n", SDL_GetError());
    return 1;
  }
  // A window manager keeps the whole picture in sight; one that does not clips it evenly.
  SDL_SetWindowMinimumSize(window_, kClientWidth, kClientHeight);
  Relayout(false);
  LearnDisplay(window_);
  SDL_StopTextInput();

  TCanvas canvas(kClientWidth, kClientHeight, Color::ButtonFace, &face);
  canvas_ = &canvas;
  RandomGenerator rng;
  SteadyClock clock;
  SystemFiles files([this](int ms) { return WaitDuringSave(ms); });
  Host host(canvas, rng, clock, files, *this);
  host_ = &host;
  // The sheet and the ranking load while the face is still being found. Without the face or
  // the sheet the game has nothing to show, so either failing ends it.
  const bool created = host.Create();
  if (!face.Face()) {
    ShowErrorBox(face.Error());
    return 1;
  }
  if (!created) return 1;
  if (quit_) return 0;
  if (Prepare) Prepare(host.State());
  SetFigureIcon(window_, host.Pictures().Tiles[4], host.Pictures().Tiles[6]);
  SDL_ShowWindow(window_);
  shown_ = true;
  // The first tick falls due as the window is up, so the title shows without a wait.
  host.Shown(false);

  while (!quit_) {
    host.RunDueTicks();
    if (quit_) break;
    SDL_Event e;
    if (SDL_PollEvent(&e)) {
      HandleEvent(e);
      continue;
    }
    // Only an event or the next tick that can change the screen wakes the program; for a
    // while after a switch of full screen the window's real size is looked at too.
    const uint64_t now = SDL_GetTicks64();
    if (now < sizeCheckUntilMs_ && FollowRealSize()) continue;
    int timeout = host.TicksWaitMs();
    if (now < sizeCheckUntilMs_ && (timeout < 0 || timeout > kSizeCheckMs)) timeout = kSizeCheckMs;
    if (timeout != 0) WaitForEvents(timeout);
  }
  KeepChoice();
  // A goal whose save failed is tried once more; a player who cannot be shown a box any more
  // reads it on the terminal.
  if (!host.End())
    std::fprintf(stderr, "キュー: 保存できなかった記録を終了時にも保存できませんでした\n");
  return 0;
}

void SdlApp::KeepChoice() {
  const WindowSettings now{windowedScale_, fullScreen_};
  if (choiceMade_ && now != remembered_) SaveSettings(settingsPath_, now);
}

void SdlApp::Relayout(bool noteChoice) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const PictureFit fit = FitPicture(kClientWidth, kClientHeight, w, h);
  scale_ = fit.Scale;
  originX_ = fit.X;
  originY_ = fit.Y;
  clearDue_ = true;
  // Leaving full screen brings the windowed size back, so only a windowed size is the choice;
  // a size of the whole display is full screen's, come late after a switch back.
  const bool fullScreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_Rect display{};
  const bool wholeDisplay =
      SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &display) == 0 && w == display.w &&
      h == display.h;
  if (noteChoice && shown_ && !fullScreen && !fullScreen_ && !wholeDisplay &&
      fit.Scale != windowedScale_) {
    windowedScale_ = fit.Scale;
    choiceMade_ = true;
  }
}

void SdlApp::ToggleFullScreen() {
  if (SDL_SetWindowFullscreen(window_, fullScreen_ ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    return;
  fullScreen_ = !fullScreen_;
  choiceMade_ = true;
  sizeCheckUntilMs_ = SDL_GetTicks64() + kSizeCheckSpanMs;
  // The size may still be the old one here: the events of the new one note nothing either.
  Relayout(false);
  damage_ = {};
  Repaint();
}

// SDL may settle for the size it sees right after a switch of full screen, before the window
// manager has made the window its new size, and then hear of the real one no more: the picture
// would stay laid out for the old size. The X server's size is the truth; SDL is told it.
bool SdlApp::FollowRealSize() {
  if (!xDisplay_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN)) return false;
  XWindowAttributes real;
  if (!XGetWindowAttributes(static_cast<Display*>(xDisplay_), xWindow_, &real)) return false;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (real.width == w && real.height == h) return false;
  SDL_SetWindowSize(window_, real.width, real.height);
  return true;
}

bool SdlApp::WindowKey(const SDL_KeyboardEvent& k) {
  const SDL_Scancode sc = k.keysym.scancode;
  if (sc == SDL_SCANCODE_LALT || sc == SDL_SCANCODE_RALT) {
    if (k.type == SDL_KEYDOWN && !k.repeat) altPending_ = true;
    if (k.type == SDL_KEYUP && altPending_) {
      altPending_ = false;
      host_->Key(VK::Menu);
    }
    return true;
  }
  if (k.type != SDL_KEYDOWN) return true;
  const bool enter = sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER;
  if (sc == SDL_SCANCODE_F11 || (enter && (k.keysym.mod & KMOD_ALT))) {
    altPending_ = false;
    if (!k.repeat) ToggleFullScreen();
    return true;
  }
  // Alt held ahead of another key reaches the form first, as it always did.
  if (altPending_) {
    altPending_ = false;
    host_->Key(VK::Menu);
  }
  return quit_;
}

// SDL's own wait wakes itself by sending an event to the window over a second connection,
// which races the window's destruction at the end (a BadWindow that ends the program with
// status 1); waiting on the connection itself needs no such event.
void SdlApp::LearnDisplay(SDL_Window* window) {
  if (displayFd_ >= 0) return;
  const bool gameWindow = window == window_;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  Display* const display = info.info.x11.display;
  const Window xWindow = info.info.x11.window;
  displayFd_ = ConnectionNumber(display);
  xDisplay_ = display;
  if (gameWindow) xWindow_ = xWindow;
  // Expose events carry the damaged area, which FormPaint is confined to.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void SdlApp::WaitForEvents(int timeoutMs) {
  // SDL_PollEvent answers "none" once it reaches the mark its last pump left in the queue,
  // though events queued since (a signal's quit, one the program pushed) wait behind it.
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
  Nap(timeoutMs);
}

void SdlApp::Nap(int timeoutMs) {
  pollfd display = {displayFd_, POLLIN, 0};
  if (displayFd_ >= 0) {
    Sleep(&display, 1, timeoutMs, waitMask_);
    return;
  }
  // No connection to wait on (not X11): the signals still wake the sleep, and SDL's events are
  // looked at every 50 ms.
  Sleep(nullptr, 0, timeoutMs < 0 || timeoutMs > 50 ? 50 : timeoutMs, waitMask_);
}

void SdlApp::HandlerDone() {
  if (repaintDue_ && !quit_) Repaint();
}

bool SdlApp::WaitDuringSave(int ms) {
  if (shown_) BlitTo(window_, *canvas_, {WholeCanvas(*canvas_)}, true);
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
  switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_KEYUP:
      if (e.key.windowID == SDL_GetWindowID(window_)) WindowKey(e.key);
      break;
    case SDL_KEYDOWN: {
      if (e.key.windowID != SDL_GetWindowID(window_) || WindowKey(e.key)) break;
      const bool numLock = (e.key.keysym.mod & KMOD_NUM) != 0;
      const uint16_t key = VirtualKeyFromScancode(e.key.keysym.scancode, numLock);
      if (key != 0) host_->Key(key);
      break;
    }
    case SDL_SYSWMEVENT: NoteDamage(e); break;
    case SDL_WINDOWEVENT:
      if (e.window.windowID != SDL_GetWindowID(window_)) break;
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Repaint();
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        Relayout(true);
        damage_ = {};
        Repaint();
      }
      // An Alt that went with the focus (Alt+Tab) was the desktop's.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) altPending_ = false;
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
      break;
    default: break;
  }
}

void SdlApp::NoteDamage(const SDL_Event& e) {
  const SDL_SysWMmsg* msg = e.syswm.msg;
  if (!msg || msg->subsystem != SDL_SYSWM_X11) return;
  const XEvent& x = msg->msg.x11.event;
  if (x.type != Expose || x.xexpose.window != xWindow_) return;
  const int s = scale_;
  const int left = x.xexpose.x - originX_, top = x.xexpose.y - originY_;
  const TRect area{std::max(0, FloorDiv(left, s)), std::max(0, FloorDiv(top, s)),
                   std::min(kClientWidth, FloorDiv(left + x.xexpose.width + s - 1, s)),
                   std::min(kClientHeight, FloorDiv(top + x.xexpose.height + s - 1, s))};
  // Only the black around the picture: the present puts that back by itself.
  if (area.Right <= area.Left || area.Bottom <= area.Top) return;
  damage_ = Union(damage_, area);
}

void SdlApp::Repaint() {
  repaintDue_ = false;
  const TRect d = damage_;
  damage_ = {};
  host_->Paint(d);
}

void SdlApp::Present(const std::vector<TRect>& areas, PresentKind kind) {
  BlitTo(window_, *canvas_, areas, kind == PresentKind::Change);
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
  PictureFit fit{scale_, originX_, originY_};
  if (window != window_) fit = FitPicture(cw, ch, surface->w, surface->h);
  const int s = fit.Scale;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  bool whole = false;
  if (window == window_ && (clearDue_ || surface->w != surfaceW_ || surface->h != surfaceH_)) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    clearDue_ = false;
    surfaceW_ = surface->w;
    surfaceH_ = surface->h;
    whole = true;
  }
  const std::vector<TRect> all{WholeCanvas(canvas)};
  if (row_.size() < static_cast<size_t>(cw) * s) row_.resize(static_cast<size_t>(cw) * s);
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
        ScaleRow(canvasRow + cx0, cx1 - cx0, s, row_.data());
        widened = cy;
      }
      const uint32_t* from =
          s > 1 ? row_.data() + (x0 - fit.X - cx0 * s) : canvasRow + (x0 - fit.X);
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

// The game's own box on every desktop; SDL's only where that cannot open. One box at a time, and
// none once the program is to end: the terminal has the message then.
void SdlApp::ShowErrorBox(const std::string& message) {
  BoxEnd end = BoxEnd::Failed;
  if (!quit_ && !inBox_) {
    end = OwnBox(message);
    if (end == BoxEnd::Failed) end = SystemBox(message);
  }
  if (end == BoxEnd::Failed) std::fprintf(stderr, "キュー: %s\n", message.c_str());
  if (end == BoxEnd::Quit) quit_ = true;
}

bool SdlApp::QuitDuringBox(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: return true;
    case SDL_SYSWMEVENT: NoteDamage(e); return false;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) return true;
      // The game's handlers wait for the box; the screen shows the canvas as it stands.
      if (shown_ &&
          (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
           e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) &&
          e.window.windowID == SDL_GetWindowID(window_)) {
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          Relayout(true);
          damage_ = {};
        }
        BlitTo(window_, *canvas_, {WholeCanvas(*canvas_)});
        repaintDue_ = true;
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
                                             shown_ ? window_ : nullptr);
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
  const int boxScale = scale_;
  const int w = layout.Width * boxScale, h = layout.Height * boxScale;
  int x = SDL_WINDOWPOS_CENTERED_DISPLAY(0), y = SDL_WINDOWPOS_CENTERED_DISPLAY(0);
  if (shown_) {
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
  if (shown_) SDL_SetWindowModalFor(box, window_);
  SDL_ShowWindow(box);
  SDL_RaiseWindow(box);
  SDL_SetWindowInputFocus(box);
  BlitTo(box, canvas, {WholeCanvas(canvas)});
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
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) BlitTo(box, canvas, {WholeCanvas(canvas)});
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
          BlitTo(box, canvas, {WholeCanvas(canvas)});
        }
        break;
      }
      default: break;
    }
  }
  SDL_DestroyWindow(box);
  inBox_ = false;
  // Without a window manager the focus would go nowhere once the box is gone.
  if (shown_ && end == BoxEnd::Dismissed) SDL_SetWindowInputFocus(window_);
  return end;
}

int RunDesktop(const std::function<void(Game&)>& prepare) {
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
    std::fprintf(stderr, "キュー: 画面を開けません: %s\n", SDL_GetError());
    if (launcherError) std::fprintf(stderr, "キュー: %s\n", launcherError);
    return 1;
  }
  // Without a display SDL settles for an invisible window, where the game would run unseen.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    std::fprintf(stderr, "キュー: 画面を開けません: ディスプレイが見つかりません\n");
    if (launcherError) std::fprintf(stderr, "キュー: %s\n", launcherError);
    SDL_Quit();
    return 1;
  }
  int status = 0;
  {
    SdlApp app(waitMask);
    app.Prepare = prepare;
    status = app.Run(std::move(glyphs), launcherError);
  }
  SDL_Quit();
  return status;
}
