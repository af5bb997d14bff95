#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Form.h"
#include "platform/Application.h"
#include "platform/Canvas.h"

class GameFiles;
class GlyphSource;
class MsClock;
class RandomGenerator;

// What a back end does for the host loop. Every hook is called on the one thread the handlers
// run on, between handlers or from within the one running; none is called again before it
// returns.
class HostBackEnd {
 public:
  virtual ~HostBackEnd() = default;

  // Puts `areas` of the canvas on the screen as they stand: a few rectangles, each within the
  // canvas and not empty. Called with the areas whose pixels changed after a handler (the
  // canvas's dirty rectangles, which the host takes; not at all when none changed), with the
  // whole canvas after every repaint whether it drew or not, and with what the failing handler
  // changed so far before an error box; never before the back end has called Host::Shown. A
  // back end whose screen is the canvas itself (HostScreen::Canvas) is never asked and leaves
  // the drawn flag and the dirty rectangles to its caller.
  virtual void Present(const std::vector<TRect>& areas) { (void)areas; }

  // Shows `message` in the error box and returns once the player has dismissed it; asked to
  // end meanwhile, returns at once and then ends as by Terminate. Where the thread cannot wait
  // (the browser), it returns at once and the back end holds back keys and ticks until the box
  // is closed. Called when a file error escapes a handler, whose remaining work is then
  // skipped, and when the form reports one and goes on (an unreadable ranking at start-up); the
  // game goes on with its state as the handler left it. What the handler drew is already
  // presented.
  virtual void ShowErrorBox(const std::string& message) = 0;

  // The form asks the program to end (Esc on the title): the back end ends it once the running
  // handler has returned, and dispatches no more keys or ticks.
  virtual void Terminate() = 0;

  // Called after each key, tick and repaint, once any box is dismissed and the drawing is
  // presented: the back end's own follow-up (a repaint held back by a box, a ranking its
  // storage refused, ending after Terminate). Not called after Create.
  virtual void HandlerDone() {}
};

// Where a back end's picture lives: on a screen of its own that the canvas is presented to, or
// in the canvas itself (the headless back end, whose callers read the pixels and the drawn flag).
enum class HostScreen { Presented, Canvas };

// The host loop written once: the form and its four handlers, each run to its end; a file error
// that escapes one goes to the back end's box, and what a handler drew is presented after it.
// The back end owns the canvas, the generator, the clock and the files, and feeds the events in.
class Host : public AppServices {
 public:
  Host(TCanvas& window, GlyphSource* glyphs, RandomGenerator& rng, MsClock& clock, GameFiles& files,
       HostBackEnd& backEnd, HostScreen screen = HostScreen::Presented);
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // FormCreate, before the back end shows its screen; false when a file error escaped it (it has
  // been shown): without its graphics the game has nothing to show, and the back end ends.
  bool Create();
  // The back end's screen is up: what FormCreate drew is presented (the whole canvas when
  // `presentAll`), and from now on handlers' drawing is.
  void Shown(bool presentAll);
  void Key(uint16_t key);
  void Tick();
  // FormPaint, then a present. With `area` a part of the canvas, what it draws elsewhere is
  // taken back, as a window system's repaint reaches only the damaged area; empty: the whole.
  void Paint(const TRect& area = {});
  // False in the scenes where a tick changes nothing (the title, the ranking): the back end
  // runs no timer then, and resumes the ticks on their grid once a handler makes this true.
  bool TicksMatter() const;

  // The program is ending: goals whose save failed get a last try, quietly; false when they
  // are still not saved (the back end may say so where the player can read it).
  bool End();

  // The form's services, handed on to the back end.
  void Terminate() override;
  void ShowError(const std::string& message) override;

  TForm1 Form;

 private:
  template <class Handler>
  void Run(Handler handler, bool presentAll);
  // Presents the changed areas, or the whole canvas when `all`; nothing when neither.
  void PresentChanges(bool all);

  TCanvas& window_;
  HostBackEnd& backEnd_;
  const bool presents_;
  bool shown_ = false;
};
