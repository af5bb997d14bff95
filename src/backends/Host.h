#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backends/ReplayViewer.h"
#include "backends/TickSchedule.h"
#include "backends/TodayDesk.h"
#include "core/Form.h"
#include "core/Replay.h"
#include "core/ReplayHashes.h"
#include "platform/Application.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/GameFiles.h"

class RandomGenerator;

// How every back end runs the game, written once.
//
// The back end owns the canvas (with its glyphs), the generator, the clock and the files, and
// makes the Host over them. Then, in this order: Create (FormCreate) once; its screen shown,
// Shown once; then, one at a time and never from within another, Key for each key-down, Paint
// for each repaint its screen asks for, and the timer: RunDueTicks whenever it wakes and
// before each event it dispatches, sleeping at most TicksWaitMs between (or Tick, one tick,
// where a caller moves the clock by hand); End as the program ends. Each of these runs the
// form's handler to its end and then calls the back end's hooks below.
//
// The replays (F4 on the title, or OpenReplay) stand over the form while they are up: the keys,
// the timer (their playback's events) and the repaints are theirs, the form's ticks wait, and
// the form's screen comes back through its repaint when they close.
//
// Why a present comes: to show what a handler changed (the screen holds everything else
// already, so rows it shows as they are may be left out), or to repair a screen that lost its
// pixels (a repaint: all of the areas sent, shown before or not).
enum class PresentKind { Change, Repair };

// What a back end does for the host. Every hook is called on the one thread the handlers run
// on, between handlers or from within the one running; none is called again before it
// returns. ShowErrorBox and Terminate are required; Present where the back end has a screen
// (the default shows nothing); HandlerDone where it has follow-up work.
class HostBackEnd {
 public:
  virtual ~HostBackEnd() = default;

  // Puts `areas` of the canvas on the screen: a few rectangles, each within the canvas and not
  // empty. Called after a handler with the areas whose pixels changed (not at all when none
  // did), after every repaint with the whole canvas as a repair whether it drew or not, and
  // with what a failing handler changed so far before its error box; never before Shown.
  virtual void Present(const std::vector<TRect>& areas, PresentKind kind) {
    (void)areas;
    (void)kind;
  }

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

  // Puts `text` on the system's clipboard for the player to paste (today's strip's line), with
  // `replay` (the run it tells of, null where there is none) where the back end can link to it;
  // false where it could not. The default has no clipboard.
  virtual bool CopyText(const std::string& text, const Replay* replay) {
    (void)text;
    (void)replay;
    return false;
  }
};

// The host: the form and its four handlers, each run to its end; a file error that escapes one
// goes to the back end's box, what a handler drew is presented after it, and the timer's ticks
// keep their schedule.
class Host : public AppServices {
 public:
  // `window` is the canvas the form draws on, with the glyphs its texts are drawn with.
  Host(TCanvas& window, RandomGenerator& rng, MsClock& clock, GameFiles& files,
       HostBackEnd& backEnd);
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // FormCreate, before the back end shows its screen; false when a file error escaped it (it has
  // been shown): without its graphics the game has nothing to show, and the back end ends.
  bool Create();
  // The back end's screen is up: what FormCreate drew is presented (the whole canvas when
  // `presentAll`), from now on handlers' drawing is, and the timer's first tick falls due.
  void Shown(bool presentAll);
  // A key-down: the form's, but F4 on the title, which opens the replays, and every key while
  // they are up, which is theirs.
  void Key(uint16_t key);
  // A click or tap at client point (x, y): on the title the drawn key there, during a run
  // nothing, on every other screen what any key does there; over the replays nothing, but at
  // the end of a playback Esc. Returns the key sent, else 0.
  uint16_t Point(int x, int y);
  // FormPaint (the replays' screen while they are up), then a repair. With `area` a part of the
  // canvas, what it draws elsewhere is taken back, as a window system's repaint reaches only
  // the damaged area; empty: the whole.
  void Paint(const TRect& area = {});

  // The timer, on the schedule of TickSchedule: the ticks due by now, each with the clock held
  // at the time it fell due (or at the last key, were that later), so that how late the loop
  // woke changes nothing; while the replays are up, their playback's events due by now instead.
  void RunDueTicks();
  // The ticks due by now are dropped, as behind a box that does not hold the thread.
  void DropDueTicks();
  // How long the back end may sleep before it calls RunDueTicks again: until the next tick
  // (or playback event) that can change the screen, 0 when one is due, -1 when none can until
  // an event.
  int32_t TicksWaitMs();
  // One tick now, off the schedule: for callers that move a hand-set clock tick by tick. While
  // the replays are up, their playback's events due by now.
  void Tick();

  // Plays `r` in the window at once, over the title or the replays' list (Esc leaves to the
  // title); from any other screen it does nothing and returns false. A replay that is not valid
  // is refused with its reason in the error box, and nothing else changes: false.
  bool OpenReplay(const Replay& r);
  // The replays' list and playback, for tests and back ends that show more of them.
  const ReplayViewer& Viewer() const { return viewer_; }
  // Today's strip: its screen (F3 on the title) and the attempt under way, for tests and back
  // ends that show more of them; and the clock that tells the day, the system's unless set.
  const TodayDesk& Today() const { return today_; }
  bool DayRunUnderWay() const { return dayRun_.On; }
  void SetWallClock(WallClock& wall) { wall_.Use(wall); }
  // A copy of the day's line that CopyText reported done failed after all (a browser's clipboard
  // answers later): the day's screen says so, where it is still up.
  void CopyFailed();

  // The program is ending: goals whose save failed get a last try, quietly; the error's
  // message when they are still not saved (the back end may say so where the player can read
  // it), else empty.
  std::string End();

  // What back ends show or keep of the game beside the canvas.
  const Graphics& Pictures() const { return form_.Gfx; }
  bool OnTitle() const;
  // Another copy of the game stored `times` and `levels` as the ranking: they become the game's
  // ranking unless a goal's place is on show (false then: offer them again later).
  bool TakeRanking(const int32_t* times, const int32_t* levels);
  // The whole state, for the test back ends and programs that set a stage.
  Game& State() { return form_.G; }

  // Every run is recorded, unless turned off here: from F1 on the title, the generator's state
  // before it and each key and tick with its time, to the handler after which the run has
  // ended. Turning it off drops the run being recorded. A run cut short gives no replay.
  void SetRecording(bool on);
  // The game's version, written in each replay.
  void SetGameVersion(std::string version) { version_ = std::move(version); }
  // The replay of the last run that ended, once; false when none has since the last call.
  bool TakeReplay(Replay& out);
  // Whether a run is being recorded now.
  bool Recording() const { return recording_; }
  // Why the last replay the files were to keep was not kept; empty once they keep one again.
  // The replays' list says so at its foot.
  const std::string& KeepError() const { return keepError_; }

  // The form's services, handed on to the back end.
  void Terminate() override;
  void ShowError(const std::string& message) override;

 private:
  // The clock the form reads: one reading held through each handler, so that all a handler
  // does sees one time, the time a recorded run gives that handler; live between handlers.
  class HeldClock : public MsClock {
   public:
    explicit HeldClock(MsClock& live) : live_(live) {}
    int32_t NowMs() override { return held_ ? at_ : live_.NowMs(); }
    void Hold(int32_t at) { at_ = at, held_ = true; }
    void Release() { held_ = false; }

   private:
    MsClock& live_;
    int32_t at_ = 0;
    bool held_ = false;
  };

  // The form's files: the back end's, with the replay of a run the goal's save ranks kept
  // before the ranking that holds it is written.
  class KeepingFiles : public GameFiles {
   public:
    KeepingFiles(GameFiles& files, Host& host) : files_(files), host_(host) {}
    std::string CurrentDir() override { return files_.CurrentDir(); }
    void LoadBmp(const std::string& path, const std::string& name, TBitmap& bitmap) override {
      files_.LoadBmp(path, name, bitmap);
    }
    void LoadRecords(const std::string& path, int32_t (&times)[20],
                     int32_t (&levels)[20]) override {
      files_.LoadRecords(path, times, levels);
    }
    std::string SaveRecords(const std::string& path, int32_t (&times)[20], int32_t (&levels)[20],
                            const std::function<void(bool reloaded)>& enter) override;
    void KeepReplay(const std::string& path, KeptReplay& which, const std::string& text) override {
      files_.KeepReplay(path, which, text);
    }
    std::vector<KeptReplay> ListReplays(const std::string& path) override {
      return files_.ListReplays(path);
    }
    std::string ReadReplay(const std::string& path, const KeptReplay& which) override {
      return files_.ReadReplay(path, which);
    }

   private:
    GameFiles& files_;
    Host& host_;
  };

  // `event` is the key or tick the handler is, for the recorder; null for a repaint. The clock is
  // held at `dueAt` where given (a tick of the schedule), else at the time it reads now.
  template <class Handler>
  void Run(Handler handler, bool repair, const ReplayEvent* event,
           std::optional<int32_t> dueAt = std::nullopt);
  // A tick of the form's timer, held at the time it fell due on the schedule; without one, now.
  void TimerTick(std::optional<int32_t> dueAt);
  void RecordBefore(const ReplayEvent& e, int32_t at);
  void RecordAfter(const ReplayEvent& e);
  // The run being recorded as it ends now, after `turns` turns.
  Replay Ended(int32_t turns) const;
  // From a goal's save, once the ranking to be written holds the run: its replay, with those of
  // earlier goals whose ranking was not written, kept for their places.
  void KeepRanked(const std::string& path);
  void Kept(const std::string& path, KeptReplay which, const Replay& r);
  // What the replays' list says at its foot of the last replay not kept; empty when none.
  std::string KeepNotice() const;
  // Runs `action` on the replays as a handler; once they have closed, the form repaints its
  // screen.
  template <class Action>
  void RunViewer(Action action);
  // A key on today's strip's screen; true when it began an attempt, which is then to start.
  bool TodayKey(uint16_t key);
  // The day's attempt starts from the title: the day's ranking, level and strip take the
  // form's, and F1 goes to it as the player's F1 does.
  void StartDayRun();
  // The day's run is back on the title: the form's own ranking and level again, and the day's
  // screen over the title with what the run came to.
  void EndDayRun();
  // The form's own ranking, held back work and level again, the day's run over.
  void TakeFormsRankingBack();
  // A day's goal's save: the run placed in the day's ranking, its result and replay on the
  // day's record (a failure told in the box: the day's goals are not tried again).
  std::string SaveDayGoal(const std::function<void(bool reloaded)>& enter);
  // Presents the changed areas, or the whole canvas as a repair; nothing when neither.
  void PresentChanges(bool repair);
  bool TicksMatter() const;

  TCanvas& window_;
  MsClock& clock_;
  HeldClock held_;      // before form_, which reads it
  KeepingFiles files_;  // before form_, which saves through it
  HostBackEnd& backEnd_;
  TForm1 form_;
  ReplayViewer viewer_;  // after form_, whose ranking it lists
  // The wall clock the day is told by: the system's, or one a caller sets.
  class DayClock : public WallClock {
   public:
    int64_t UnixMs() override { return use_->UnixMs(); }
    void Use(WallClock& wall) { use_ = &wall; }

   private:
    SystemWallClock system_;
    WallClock* use_ = &system_;
  };
  DayClock wall_;
  TodayDesk today_;
  // A day's run under way: the form's own ranking, held back and level while it takes the day's.
  struct DayRun {
    bool On = false;
    bool Finished = false;  // its goal's save put its result on the day's record
    int32_t Level = 0;
    int32_t Times[kRankCount] = {};
    int32_t Levels[kRankCount] = {};
    int32_t UnsavedTimes[kRankCount] = {};
    int32_t UnsavedLevels[kRankCount] = {};
    int32_t UnsavedCount = 0;
  };
  DayRun dayRun_;
  TickSchedule ticks_;
  int32_t lastAt_ = 0;  // the time the last key or tick was held at
  bool shown_ = false;

  bool recordingOn_ = true;
  bool recording_ = false;  // a run is under way and being recorded into run_
  RunOrigin origin_;
  Replay run_;
  Replay done_;
  bool hasDone_ = false;
  // Ranked runs' replays whose ranking is not written yet: kept again at each save until one is.
  std::vector<Replay> unsaved_;
  std::string keepError_;
  std::string keepHint_;  // what the player can do about it, where the error says
  std::string version_ = "0";
};
