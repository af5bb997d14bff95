// The desktop back end's window and its scaling: the settings read and the opening scale, the
// window made (hidden until the game has something to show) with the player's figure as its
// icon, the picture laid out at the largest whole-number scale the window's size holds and
// centred on black, full screen switched and the player's choice kept, and what the X server
// says beyond SDL: the exposed areas (NoteDamage) and the window's real size after a switch.
// Those two are X11's only: under Wayland and SDL's other video drivers an expose repaints the
// whole picture, and the size SDL reports is taken as it is. Full screen is a request to the
// window manager; without one the window keeps its size. Wayland shows the icon of the desktop
// entry, not the window's own.
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "backends/sdl/SdlApp.h"
#include "backends/sdl/WindowScale.h"
#include "backends/sdl/WindowSettings.h"
#include "core/Form.h"
#include "platform/FigureIcon.h"

namespace {

constexpr const char* kCaption = "キュー";
// Centred on the first display, so that is the display whose size sets the scale.
constexpr int kDisplay = 0;
// How long after a switch of full screen the window's real size is looked at.
constexpr uint64_t kSizeCheckSpanMs = 2000;
// The figure's 32 x 32 pixels doubled: a task switcher's large icon stays sharp, and a panel
// that halves it gets the figure back exactly.
constexpr int kIconScale = 2;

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

TRect Union(const TRect& a, const TRect& b) {
  if (a.Right <= a.Left || a.Bottom <= a.Top) return b;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

}  // namespace

void SdlApp::ReadChoice() {
  choice_.Path = SettingsPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  choice_.Remembered = LoadSettings(choice_.Path);
  choice_.WindowedScale = OpeningScale(kDisplay, choice_.Remembered.Scale);
  choice_.FullScreen = choice_.Remembered.FullScreen;
  place_.Scale = choice_.WindowedScale;
}

bool SdlApp::OpenWindow() {
  window_ = SDL_CreateWindow(kCaption, SDL_WINDOWPOS_CENTERED_DISPLAY(kDisplay),
                             SDL_WINDOWPOS_CENTERED_DISPLAY(kDisplay), kClientWidth * place_.Scale,
                             kClientHeight * place_.Scale,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE |
                                 (choice_.FullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!window_) {
    std::fprintf(
        stderr,
        "キュー: ウィンドウを作れません: %s\n"
        "キュー: "
        "ほかのプログラムを閉じるか、デスクトップに入り直してから、もう一度起動してください。\n",
        SDL_GetError());
    return false;
  }
  // A window manager keeps the whole picture in sight; one that does not clips it evenly.
  SDL_SetWindowMinimumSize(window_, kClientWidth, kClientHeight);
  Relayout(false);
  LearnDisplay(window_);
  return true;
}

// The player's figure from the loaded sheet as the window's icon.
void SdlApp::SetFigureIcon(const TBitmap& picture, const TBitmap& mask) {
  std::vector<uint32_t> icon = FigureIcon(picture, mask, kIconScale);
  if (icon.empty()) return;
  const int w = std::min(picture.Width(), mask.Width()) * kIconScale;
  const int h = static_cast<int>(icon.size()) / w;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(icon.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return;
  SDL_SetWindowIcon(window_, surface);  // keeps a copy
  SDL_FreeSurface(surface);
}

void SdlApp::KeepChoice() {
  const WindowSettings now{choice_.WindowedScale, choice_.FullScreen};
  if (choice_.Made && now != choice_.Remembered) SaveSettings(choice_.Path, now);
}

void SdlApp::Relayout(bool noteChoice) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const PictureFit fit = FitPicture(kClientWidth, kClientHeight, w, h);
  place_.Scale = fit.Scale;
  place_.X = fit.X;
  place_.Y = fit.Y;
  place_.ClearDue = true;
  // Leaving full screen brings the windowed size back, so only a windowed size is the choice;
  // a size of the whole display is full screen's, come late after a switch back.
  const bool fullScreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_Rect display{};
  const bool wholeDisplay =
      SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &display) == 0 && w == display.w &&
      h == display.h;
  if (noteChoice && loop_.Shown && !fullScreen && !choice_.FullScreen && !wholeDisplay &&
      fit.Scale != choice_.WindowedScale) {
    choice_.WindowedScale = fit.Scale;
    choice_.Made = true;
  }
}

void SdlApp::ToggleFullScreen() {
  if (SDL_SetWindowFullscreen(window_, choice_.FullScreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    return;
  choice_.FullScreen = !choice_.FullScreen;
  choice_.Made = true;
  x11_.SizeCheckUntilMs = SDL_GetTicks64() + kSizeCheckSpanMs;
  // The size may still be the old one here: the events of the new one note nothing either.
  Relayout(false);
  loop_.Damage = {};
  Repaint();
}

// SDL may settle for the size it sees right after a switch of full screen, before the window
// manager has made the window its new size, and then hear of the real one no more: the picture
// would stay laid out for the old size. The X server's size is the truth; SDL is told it.
bool SdlApp::FollowRealSize() {
  if (!x11_.Display || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN)) return false;
  XWindowAttributes real;
  if (!XGetWindowAttributes(static_cast<Display*>(x11_.Display), x11_.Window, &real)) return false;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (real.width == w && real.height == h) return false;
  SDL_SetWindowSize(window_, real.width, real.height);
  return true;
}

// SDL's own wait wakes itself by sending an event to the window over a second connection,
// which races the window's destruction at the end (a BadWindow that ends the program with
// status 1); waiting on the connection itself needs no such event.
void SdlApp::LearnDisplay(SDL_Window* window) {
  if (x11_.Fd >= 0) return;
  const bool gameWindow = window == window_;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  Display* const display = info.info.x11.display;
  const Window xWindow = info.info.x11.window;
  x11_.Fd = ConnectionNumber(display);
  x11_.Display = display;
  if (gameWindow) x11_.Window = xWindow;
  // Expose events carry the damaged area, which FormPaint is confined to.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool SdlApp::NoOtherWindowInFront() const {
  if (SDL_GetKeyboardFocus() == window_) return true;
  if (!x11_.Display) return false;
  // Without a window manager the focus stays with the root or the pointer, and the keys of the
  // game come with no window; only another program's window taking the focus puts it behind.
  Display* const display = static_cast<Display*>(x11_.Display);
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  return focus == None || focus == PointerRoot || focus == DefaultRootWindow(display) ||
         focus == x11_.Window;
}

void SdlApp::NoteDamage(const SDL_Event& e) {
  const SDL_SysWMmsg* msg = e.syswm.msg;
  if (!msg || msg->subsystem != SDL_SYSWM_X11) return;
  const XEvent& x = msg->msg.x11.event;
  if (x.type != Expose || x.xexpose.window != x11_.Window) return;
  const int s = place_.Scale;
  const int left = x.xexpose.x - place_.X, top = x.xexpose.y - place_.Y;
  const TRect area{std::max(0, FloorDiv(left, s)), std::max(0, FloorDiv(top, s)),
                   std::min(kClientWidth, FloorDiv(left + x.xexpose.width + s - 1, s)),
                   std::min(kClientHeight, FloorDiv(top + x.xexpose.height + s - 1, s))};
  // Only the black around the picture: the present puts that back by itself.
  if (area.Right <= area.Left || area.Bottom <= area.Top) return;
  loop_.Damage = Union(loop_.Damage, area);
}

bool SdlApp::CopyText(const std::string& text, const Replay*) {
  return SDL_SetClipboardText(text.c_str()) == 0;
}
