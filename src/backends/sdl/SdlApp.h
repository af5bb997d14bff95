#pragma once
#include <poll.h>
#include <signal.h>

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "backends/Host.h"
#include "backends/PadKeys.h"
#include "backends/sdl/WindowSettings.h"
#include "platform/Canvas.h"

struct SDL_Window;
struct SDL_KeyboardEvent;
union SDL_Event;
class FaceBeingFound;
class FreeTypeGlyphs;

// The desktop back end: one window showing the retained client-area canvas the form draws on,
// at the largest whole-number scale the window's size holds, centred on black; the player may
// resize it or make it full screen (F11, Alt+Enter), and that choice is kept for the next start;
// the timer's ticks, key-downs as virtual-key codes, clicks and taps as the keys at their points,
// game controllers as the keys PadKeys makes of them, repaints of the damaged area, and error
// boxes: the game's own window, SDL's box only where that cannot open. The host runs the
// handlers.
class SdlApp : public HostBackEnd {
 public:
  // `waitMask` is the signal mask to sleep with: SIGTERM, SIGINT and SIGHUP are blocked elsewhere.
  explicit SdlApp(const sigset_t& waitMask) : waitMask_(waitMask) {}
  ~SdlApp() override;
  SdlApp(const SdlApp&) = delete;
  SdlApp& operator=(const SdlApp&) = delete;

  // Opens the window, runs FormCreate and then the event loop; returns the exit status: 0 for
  // the normal end (Esc, closing the window, SIGTERM, SIGINT or SIGHUP, also while the game's
  // box is up; over SDL's box the signals end the program themselves), 1 when the game cannot
  // start. SDL's video must be initialised; `glyphs` is the face being found meanwhile. A
  // non-empty `launcherError` is shown in the box instead, and the status is 1.
  int Run(std::future<std::unique_ptr<FreeTypeGlyphs>> glyphs, const char* launcherError);

  // Copies `areas` of the canvas into the window, each pixel a scale x scale block, black
  // around the picture.
  void Present(const std::vector<TRect>& areas, PresentKind kind) override;
  // Returns when the player dismisses the box, or at once when the program is asked to end
  // meanwhile, which it then does.
  void ShowErrorBox(const std::string& message) override;
  void Terminate() override { loop_.Quit = true; }
  // Runs the repaint that an expose asked for while a box held the loop.
  void HandlerDone() override;
  // SDL's clipboard, which the window owns while it is open; the line alone, as a desktop has no
  // link to a replay.
  bool CopyText(const std::string& text, const Replay* replay) override;

  // Runs once after FormCreate, before the window is shown: test programs set the stage here.
  std::function<void(Host&)> Prepare;
  // A replay to play in the window as soon as it is shown, in place of the title; none if null.
  const Replay* Opening = nullptr;

 private:
  // SdlLoop.cpp: the loop, the events, the sleeps.
  void HandleEvent(const SDL_Event& e);
  // The keys of the window itself, which reach no handler: F11 and Alt+Enter, and Alt, held back
  // until it is known not to be part of Alt+Enter. True when `k` goes no further.
  bool WindowKey(const SDL_KeyboardEvent& k);
  // Sleeps until the display, a signal, another thread's event or a game controller has
  // something, or for at most `timeoutMs` (-1: no limit); not at all while SDL holds events not
  // yet taken.
  void WaitForEvents(int timeoutMs);
  // The same sleep whatever SDL holds: for a wait whose events stay queued for the loop.
  void Nap(int timeoutMs);
  // SDL's event watch: an event pushed by another thread wakes the sleep.
  static int WakeOnOtherThread(void* app, SDL_Event* e);
  // A left click or tap in the game's window, sent as the key at its client point.
  void Click(const SDL_Event& e);
  // A goal's save waiting for another copy's lock: shows what the handler has drawn so far,
  // sleeps at most `ms`; false once the program is asked to end, so the save waits no longer.
  bool WaitDuringSave(int ms);
  // FormPaint for the damaged area: what it draws elsewhere is taken back.
  void Repaint();

  // SdlWindow.cpp: the window, its scale and full screen, the X server's word on it.
  // Reads the player's last choice and sets the scale the window opens at.
  void ReadChoice();
  // Makes the window, hidden; false, said on the terminal, when SDL cannot.
  bool OpenWindow();
  void SetFigureIcon(const TBitmap& picture, const TBitmap& mask);
  // Writes the settings file when the player chose a scale or full screen unlike the file's.
  void KeepChoice();
  // Places the picture for the window's size; with `noteChoice`, a windowed size is the player's.
  void Relayout(bool noteChoice);
  void ToggleFullScreen();
  // Tells SDL the window's size on the X server where SDL holds another; true when it did.
  bool FollowRealSize();
  void LearnDisplay(SDL_Window* window);
  // The game plays in front: its window has the keyboard's focus, or (on X11) no other window
  // has it. A controller plays only then, as a keyboard would.
  bool NoOtherWindowInFront() const;
  // Adds an X11 expose's area to the damage.
  void NoteDamage(const SDL_Event& e);

  // SdlPresent.cpp.
  // Copies `areas` of `canvas` into `window`, each pixel a scale x scale block; with
  // `skipShown`, only the rows that differ from what the window holds.
  void BlitTo(SDL_Window* window, const TCanvas& canvas, const std::vector<TRect>& areas,
              bool skipShown = false);
  static TRect Whole(const TCanvas& canvas) { return {0, 0, canvas.Width(), canvas.Height()}; }

  // SdlPads.cpp: game controllers, opened as SDL reports them and read as PadKeys reads a pad.
  // Starts SDL's game controllers, once the first frame is on the screen.
  void StartPads();
  // A controller's event (added, removed, button, axis): the keys it gives are appended.
  void PadEvent(const SDL_Event& e, std::vector<uint16_t>& keys);
  void SendPadKeys(const SDL_Event& e);
  // Sends the waiting directions whose chord window has run out.
  void ExpirePads();
  // The keys in pads_.Keys to the game, one by one, unless another program's window is in front.
  void PressPadKeys();
  // Until the first waiting direction's window runs out: -1 when none waits.
  int32_t PadsWaitMs() const;
  // The sleep's own limit for the controllers that cannot wake it, and its descriptors.
  int PadsPollMs() const;
  void AddPadFds(std::vector<pollfd>& fds) const;
  // After a sleep: reads what woke it from the controllers' descriptors.
  void DrainPadFds(const std::vector<pollfd>& fds);
  void ClosePads();

  // SdlBoxes.cpp.
  enum class BoxEnd { Dismissed, Quit, Failed };
  BoxEnd OwnBox(const std::string& message);
  BoxEnd SystemBox(const std::string& message);
  // What a box does with the events of the rest of the program: true when they end it.
  bool QuitDuringBox(const SDL_Event& e);

  SDL_Window* window_ = nullptr;
  TCanvas* canvas_ = nullptr;
  Host* host_ = nullptr;
  FaceBeingFound* face_ = nullptr;  // the game's face, which the own box draws with
  sigset_t waitMask_;

  // Where the loop stands; the window and the boxes read it too.
  struct LoopState {
    bool Shown = false;       // the game's window is up
    bool Quit = false;        // the program is to end
    bool AltPending = false;  // Alt is down and not yet given to the form
    bool RepaintDue = false;  // the window was exposed while a box held the loop
    TRect Damage;             // canvas pixels to repaint, empty when none
  } loop_;
  // The picture's place in the game's window, which Relayout sets and presenting follows.
  struct Placement {
    int Scale = 1;
    int X = 0;  // the picture's top left in the window, negative when clipped
    int Y = 0;
    bool ClearDue = true;    // the window is to be filled black before the next present
    bool Presented = false;  // the window has shown a frame
  } place_;
  // The player's choice of scale and full screen, kept for the next start.
  struct Choice {
    WindowSettings Remembered;  // as the settings file had it
    std::string Path;           // the settings file
    int WindowedScale = 1;      // the scale of the window when not full screen
    bool FullScreen = false;
    bool Made = false;  // the player resized the window or switched full screen
  } choice_;
  // The X connection, where SDL runs on X11.
  struct X11Link {
    int Fd = -1;               // waited on directly
    void* Display = nullptr;   // Display*, for the window's real size
    unsigned long Window = 0;  // the game's window
    // Until when, after a switch of full screen, the real size is looked at.
    uint64_t SizeCheckUntilMs = 0;
  } x11_;
  // What presenting keeps between presents.
  struct Presenting {
    std::vector<uint32_t> Row;  // one canvas row widened by the scale
    int SurfaceW = 0;           // the window surface's size when it was last filled black
    int SurfaceH = 0;
  } present_;
  // The sleep's wake-up for events other threads push (SDL_PushEvent): an eventfd.
  struct Wakeup {
    int Fd = -1;
    unsigned long MainThread = 0;  // SDL_threadID of the loop's thread
    // SDL calls its watch before the event joins the queue: a few short naps look again.
    int LooksLeft = 0;
    std::vector<pollfd> Fds;  // the sleep's descriptors, kept between sleeps
  } wake_;
  // The game controllers: one entry an open controller, each with its own PadKeys.
  struct OpenPad {
    int32_t Id = 0;  // SDL_JoystickID
    PadState State;
    PadKeys Keys;
    int Fd = -1;          // the device read beside SDL, to wake the sleep; -1 when none
    bool Polled = false;  // no device to wait on: looked at every kPadPollMs
  };
  struct Pads {
    bool Started = false;
    int Watch = -1;       // inotify on /dev/input (or on /dev until it exists)
    int InputWatch = -1;  // the watch descriptors of /dev/input and of /dev
    int DevWatch = -1;
    uint64_t ScanUntil = 0;  // SDL_GetTicks64 until when devices are looked for
    std::vector<OpenPad> Open;
    std::vector<uint16_t> Keys;  // the keys of one event, kept between events
  } pads_;
  bool inBox_ = false;  // a box holds the loop
};

// The game on the desktop, from the locale to the end of the event loop; the exit status.
// `prepare` is SdlApp::Prepare, for test programs; `replay`, when given, plays as it opens.
int RunDesktop(const std::function<void(Host&)>& prepare = {}, const Replay* replay = nullptr);
