#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "backends/Host.h"
#include "backends/PadKeys.h"
#include "backends/headless/Playback.h"
#include "backends/web/CanvasGlyphs.h"
#include "backends/web/PageFiles.h"
#include "core/Replay.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "state/Game.h"

// The browser back end: the form on a retained client-area canvas that is put on the page's
// <canvas>, key-downs from the document and the presses of game pads as virtual-key codes, the
// timer's ticks, a dialog for errors, and the ranking file kept in the browser's storage. The
// host runs the handlers. The page shares the replay of a run that ended or of the list's row,
// and today's strip's line with a link to its replay, and opens a replay from a link or a file.
class WebApp : public HostBackEnd {
 public:
  struct Options {
    bool Seeded = false;  // the generator seeded with Seed after start-up, for scripted runs
    uint64_t Seed = 0;
    bool ManualTicks = false;  // no timer: ticks come from Tick, each moving the clock kTickMs
    // Texts drawn as plain boxes (PlainGlyphs), for frames compared with the headless game's
    // whole, text and all.
    bool PlainText = false;
  };

  explicit WebApp(const Options& options);
  WebApp(const WebApp&) = delete;
  WebApp& operator=(const WebApp&) = delete;

  // Takes the files the page has ready, runs FormCreate and starts the timer and the keys;
  // false when the game cannot start.
  bool Start();
  // A key-down with its KeyboardEvent code and key; true when the browser's own action for
  // the key is to be prevented.
  bool KeyDown(const char* code, const char* key, bool ctrl, bool alt, bool meta);
  // A button of the page's pad, named by the code and key the keyboard's key of its command
  // sends, so it takes the keyboard's way in.
  void Press(const char* code, const char* key);
  // A click or tap on the canvas at client point (x, y): the key it stands for (see
  // Host::Point), sent as a key-down is; 0 when none was.
  uint16_t Point(int x, int y);
  // Game pad `index` (the Gamepad API's) as it is at `ms`: Pad:: button bits and the left
  // stick. Its keys take the keyboard's path; with the error dialog up, Start closes it.
  void Pad(int index, const PadState& state, uint32_t ms);
  // Time has passed to `ms` with pads connected: a direction whose wait is over goes.
  void PadsTime(uint32_t ms);
  // Pad `index` is gone.
  void PadGone(int index);
  // The timer's timeout has come: the ticks due, and the next timeout where ticks still matter.
  void TimeoutDue();
  // `count` ticks of a run with manual ticks; nothing otherwise.
  void ManualTicks(int count);
  // With manual ticks, the clock moved on by `ms` and what falls due by then run (a playback's
  // events, the ticks); nothing otherwise.
  void ManualWait(int ms);
  // The error dialog has closed: what waited for it goes on.
  void DialogClosed();

  // The replay the page holds as the file "replay", in either form: refused with its reason in
  // the dialog (-1), else played blind to check it, the verdict told to the page
  // (KyuReplayChecked), and played in the window once the title is up; 1 when it came to what
  // it records, 0 when not.
  int OpenReplay();
  // The replay to share now, as its link (`link`) or its text; empty when there is none: the
  // run that ended while the screens after it are up, else the list's row under the cursor.
  const std::string& SharedReplay(bool link);
  // The page could not share or copy the day's line after all (CopyText went on without it).
  void CopyFailed();
  // What the day's screen's notice says, for the page's tests.
  const std::string& TodayNotice() const { return host_.Today().Notice(); }
  // The page lost the canvas's pixels: the form repaints and the whole canvas is put back.
  void Expose();
  // Another page of the site changed the ranking in the storage: the game's ranking becomes it,
  // with this page's runs the storage has not taken, as soon as no goal's place is on show.
  void RecordsChanged();

  // Puts the changed areas on the page's canvas.
  void Present(const std::vector<TRect>& areas, PresentKind kind) override;
  // Opens the page's dialog and returns at once: the page holds the keys and ticks meanwhile.
  void ShowErrorBox(const std::string& message) override;
  void Terminate() override { quit_ = true; }
  // Reports a ranking the storage refused, takes a ranking another page stored, marks the
  // title's first showing, keeps the run that ended and tells the page what it can share, and
  // stops after Terminate.
  void HandlerDone() override;
  // The day's line, with a link to this page that plays `replay` after it where there is one,
  // handed to the system's sharing, else to the clipboard (false where the page has neither and
  // shows it to copy by hand). Both answer later: a refusal then comes back as CopyFailed.
  bool CopyText(const std::string& text, const Replay* replay) override;

 private:
  // The pads' keys, each in turn; with the dialog up only Start, which closes it.
  void PressPadKeys(const std::vector<uint16_t>& keys);
  void ScheduleTick();
  // After a way in has run its handlers: a replay waiting for the title opens once it is up
  // and no dialog stands over it, and the next tick is scheduled.
  void Settle();
  // What there is to share now (Share): a replay, into `out` where there is one, or the day's
  // line while today's strip's screen is up with a goal today.
  enum class Share : int32_t { None, EndedRun, ListRow, DayLine };
  Share Shareable(Replay* out) const;
  // Tells the page when what it can share or whether a replay is being watched changed.
  void ReportReplays();
  // Before any way in: false when the game takes nothing now (ended, or the dialog holds the
  // keys), else the ticks slept through are run, as they would have come before it.
  bool ReadyForInput();
  void TakeStoredRanking();
  // Ends the program: no more ticks or keys, and the page says so.
  void Stop();

  Options options_;
  CanvasGlyphs glyphs_;
  PlainGlyphs plainGlyphs_;
  TCanvas canvas_;
  RandomGenerator rng_;
  SteadyClock steadyClock_;
  ManualClock manualClock_;
  PageFiles files_;
  Host host_;
  std::vector<uint8_t> rgba_;  // the page's canvas as last put, RGBA
  bool quit_ = false;
  bool stopped_ = false;
  bool titleShown_ = false;
  bool storedRankingDue_ = false;  // another page's ranking waits to be taken in
  int32_t storedTimes_[20] = {};
  int32_t storedLevels_[20] = {};
  long timeout_ = 0;               // the pending tick's timeout, 0 when none
  static constexpr int kPads = 4;  // the Gamepad API's slots the game hears
  PadKeys pads_[kPads];
  // The last run that ended (the host gives each once) and whether the screens after it are up.
  Replay ended_;
  bool endedOnShow_ = false;
  Share shareShown_ = Share::None;  // as last told to the page
  bool watchingShown_ = false;
  std::string shared_;  // SharedReplay's text
  // A replay opened before the title was up, to play once it is.
  Replay pending_;
  bool hasPending_ = false;
};
