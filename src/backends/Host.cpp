/*
 * Runs the game for a back end: keys, ticks and repaints all pass through Run, which holds the
 * clock, calls the form, reports file errors, records the event and presents what was drawn. While
 * the replay viewer or the day's screen is up, input goes there instead, through RunViewer, and is
 * not recorded. Recording starts at F1 on the title and ends with the handler that leaves the run,
 * when the replay is handed to the files. A day's run borrows the form's ranking, level and
 * generator, so the form's own values are parked in dayRun_ until it ends.
 */
#include "backends/Host.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/EndOfRun.h"
#include "core/FrameTick.h"
#include "platform/Clock.h"
#include "platform/FileError.h"
#include "platform/Random.h"
#include "platform/VirtualKeys.h"
#include "presentation/TitleScreen.h"
#include "state/Game.h"

// files_ gets *this while the host is still being built. That works because it only stores the
// reference and first uses it in SaveRecords.
Host::Host(TCanvas& window, RandomGenerator& rng, MsClock& clock, GameFiles& files,
           HostBackEnd& backEnd)
    : window_(window),
      clock_(clock),
      held_(clock),
      files_(files, *this),
      backEnd_(backEnd),
      form_(window, rng, held_, *this, files_),
      viewer_(window, files, held_, form_.G),
      today_(window, files, wall_) {}

bool Host::Create() {
  try {
    form_.FormCreate();
  } catch (const FileError& e) {
    ShowError(e.what());
    return false;
  }
  return true;
}

void Host::Shown(bool presentAll) {
  shown_ = true;
  PresentChanges(presentAll);
  // The clock is read after the present, so time spent on the first frame does not count against
  // the first tick.
  lastAt_ = clock_.NowMs();
  ticks_.Start(lastAt_);
}

void Host::PresentChanges(bool repair) {
  if (!shown_) return;  // what was drawn before waits for Shown
  std::vector<TRect> areas = window_.TakeDirty();
  if (repair) areas.assign(1, TRect{0, 0, window_.Width(), window_.Height()});
  if (!areas.empty()) backEnd_.Present(areas, repair ? PresentKind::Repair : PresentKind::Change);
}

bool Host::TicksMatter() const { return LookAhead(form_.G).Matter; }

// One handler from start to end, and the order matters: the event is recorded before the form acts
// on it, its outcome is read after, and the clock stays held until both are done. Runs must not
// nest, because an inner one would release the clock under the outer one.
template <class Handler>
void Host::Run(Handler handler, bool repair, const ReplayEvent* event,
               std::optional<int32_t> dueAt) {
  // Taken before the handler so that the end of Run can tell whether this handler is what made
  // ticks matter; only then does the schedule resume, from this handler's time.
  const bool ticking = TicksMatter();
  const int32_t at = dueAt ? *dueAt : clock_.NowMs();
  // Repaints and viewer actions pass no event and leave lastAt_ alone, so they never push a later
  // tick's time forward.
  if (event) lastAt_ = at;
  held_.Hold(at);
  if (event) RecordBefore(*event, at);
  try {
    handler();
  } catch (const FileError& e) {
    ShowError(e.what());
  }
  // After the box too: a goal whose save failed has ended its run all the same.
  if (event) RecordAfter(*event);
  // Done ahead of the present, so the day's screen goes out with this handler's drawing. While
  // recording_ is set the run is not over, even if the scene still reads as the title.
  if (dayRun_.On && !recording_ && form_.G.Scene == Scenes::Title) EndDayRun();
  held_.Release();
  PresentChanges(repair);
  ticks_.HandlerRan();
  if (!ticking && TicksMatter()) ticks_.Resume(at);
  backEnd_.HandlerDone();
}

template <class Action>
void Host::RunViewer(Action action) {
  Run(
      [&] {
        action();
        if (!viewer_.Up() && !today_.Up()) form_.FormPaint();
      },
      false, nullptr);
}

void Host::Key(uint16_t key) {
  if (today_.Up()) {
    bool start = false;
    RunViewer([&] { start = TodayKey(key); });
    // Started only after RunViewer has returned, because StartDayRun sends F1 through Key and so
    // needs a Run of its own.
    if (start) StartDayRun();
    return;
  }
  if (viewer_.Up() || (key == VK::F4 && form_.G.Scene == Scenes::Title)) {
    RunViewer([&] { viewer_.Up() ? viewer_.Key(key) : viewer_.OpenList(KeepNotice()); });
    return;
  }
  if (key == VK::F3 && form_.G.Scene == Scenes::Title) {
    RunViewer([&] { today_.Open(form_.G.AppDir + "data.dat"); });
    return;
  }
  const ReplayEvent e{ReplayEvent::Kind::Key, key};
  Run([&] { form_.FormKeyDown(key); }, false, &e);
}

uint16_t Host::Point(int x, int y) {
  uint16_t key = 0;
  if (today_.Up())
    key = 0;
  else if (viewer_.Up())
    key = viewer_.Playing() && viewer_.PlayState() == ReplayState::Ended ? VK::Escape : 0;
  else if (form_.G.Scene == Scenes::Title)
    key = TitleKeyAt(x, y);
  else if (form_.G.Scene != Scenes::Run)
    key = VK::Return;
  if (key != 0) Key(key);
  return key;
}

void Host::Tick() { TimerTick(std::nullopt); }

void Host::TimerTick(std::optional<int32_t> dueAt) {
  if (today_.Up()) {
    RunViewer([&] { today_.RunDue(); });
    return;
  }
  if (viewer_.Up()) {
    RunViewer([&] { viewer_.RunDue(); });
    return;
  }
  // Never before the handler that ran last: a back end may have dispatched an event between the
  // tick's due time and its run.
  if (dueAt && MsBetween(lastAt_, *dueAt) > 0) dueAt = lastAt_;
  const ReplayEvent e{ReplayEvent::Kind::Ticks};
  Run([&] { form_.Timer1Timer(); }, false, &e, dueAt);
}

void Host::RunDueTicks() {
  if (shown_ && today_.Up()) {
    if (today_.WaitMs() == 0) RunViewer([&] { today_.RunDue(); });
    return;
  }
  if (shown_ && viewer_.Up()) {
    if (viewer_.WaitMs() == 0) RunViewer([&] { viewer_.RunDue(); });
    return;
  }
  if (!shown_ || !TicksMatter()) return;
  const TickSchedule::Ticks due = ticks_.Due(clock_.NowMs());
  // The sum is unsigned so that a clock near the end of its range wraps instead of overflowing. If
  // one of these ticks brings up the day's screen, TimerTick sends the remaining ones there.
  for (int n = 0; n < due.Count; ++n)
    TimerTick(static_cast<int32_t>(static_cast<uint32_t>(due.FirstMs) + uint32_t(n) * kTickMs));
}

void Host::DropDueTicks() {
  // Asking for the due ticks and ignoring the answer is what drops them.
  if (shown_ && !viewer_.Up() && !today_.Up() && TicksMatter()) ticks_.Due(clock_.NowMs());
}

int32_t Host::TicksWaitMs() {
  if (!shown_) return -1;
  if (today_.Up()) return today_.WaitMs();
  if (viewer_.Up()) return viewer_.WaitMs();
  return ticks_.Plan(clock_.NowMs(), LookAhead(form_.G));
}

void Host::Paint(const TRect& area) {
  const auto paint = [&] {
    if (today_.Up())
      today_.Paint();
    else if (viewer_.Up())
      viewer_.Paint();
    else
      form_.FormPaint();
  };
  const int w = window_.Width(), h = window_.Height();
  // An empty or inverted rectangle counts as the whole canvas, as does one that covers it.
  const bool whole = area.Right <= area.Left || area.Bottom <= area.Top ||
                     (area.Left <= 0 && area.Top <= 0 && area.Right >= w && area.Bottom >= h);
  if (whole) {
    Run(paint, true, nullptr);
    return;
  }
  // The painters draw the full canvas, so a partial repaint copies the old pixels first and puts
  // back those outside the area, within the same handler and before the present.
  const std::vector<uint32_t> before(window_.Pixels(), window_.Pixels() + size_t(w) * h);
  Run(
      [&] {
        paint();
        uint32_t* p = window_.Pixels();
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            if (x < area.Left || x >= area.Right || y < area.Top || y >= area.Bottom)
              p[size_t(y) * w + x] = before[size_t(y) * w + x];
      },
      true, nullptr);
}

std::string Host::End() {
  // During a day's run the form's unsaved goals sit in dayRun_ and its own count was set to zero;
  // without this step the last try would miss them.
  if (dayRun_.On) TakeFormsRankingBack();
  try {
    SaveUnsavedRuns(form_.G);
  } catch (const FileError& e) {
    return e.what();
  }
  return {};
}

bool Host::OpenReplay(const Replay& r) {
  const int32_t scene = form_.G.Scene;
  if (!viewer_.Up() && scene != Scenes::Title && scene != Scenes::TitleDue) return false;
  std::string why;
  RunViewer([&] {
    why = viewer_.Play(r);
    // Over today's strip's screen too (a link opened there): the title comes back after it.
    if (why.empty()) today_.Close();
  });
  // Shown after RunViewer has returned, so the clock is live again while the box is up.
  if (!why.empty()) ShowError(why);
  return why.empty();
}

bool Host::OnTitle() const { return form_.G.Scene == Scenes::Title; }

bool Host::TakeRanking(const int32_t* times, const int32_t* levels) {
  if (!dayRun_.On) return TakeStoredRanking(form_.G, times, levels);
  // The form holds the day's ranking: the stored one waits for the day's run to end.
  std::copy(times, times + kRankCount, dayRun_.Times);
  std::copy(levels, levels + kRankCount, dayRun_.Levels);
  return true;
}

namespace {

// C on today's strip's screen copies the day's line.
constexpr uint16_t kCopyKey = VK::KeyA + ('C' - 'A');

// The replays' list's foot, before what the player can do, when the files did not keep one.
const std::string kNotKept = "リプレイを保存できませんでした。";

}  // namespace

bool Host::TodayKey(uint16_t key) {
  if (key == VK::Escape) today_.Close();
  if (key == kCopyKey)
    today_.Copy(
        [&](const std::string& line, const Replay* r) { return backEnd_.CopyText(line, r); });
  // F1 too, as the pads and the page's buttons have no Enter.
  if ((key != VK::Return && key != VK::F1) || !today_.Begin()) return false;
  today_.Close();
  return true;
}

void Host::CopyFailed() {
  if (today_.Up()) RunViewer([&] { today_.CopyFailed(); });
}

// Expects the title with the day's screen already closed, or the F1 at the end would go back to
// that screen. The form's ranking, unsaved goals and level are copied out before the day's values
// overwrite them.
void Host::StartDayRun() {
  Game& g = form_.G;
  const TodayDesk::Attempt& a = today_.Current();
  dayRun_ = DayRun{};
  dayRun_.On = true;
  dayRun_.Level = g.Level;
  std::copy(g.RankTimes, g.RankTimes + kRankCount, dayRun_.Times);
  std::copy(g.RankLevels, g.RankLevels + kRankCount, dayRun_.Levels);
  std::copy(g.UnsavedTimes, g.UnsavedTimes + kRankCount, dayRun_.UnsavedTimes);
  std::copy(g.UnsavedLevels, g.UnsavedLevels + kRankCount, dayRun_.UnsavedLevels);
  dayRun_.UnsavedCount = g.UnsavedCount;
  // Zeroed so that goals waiting for the form's own ranking are not mixed into the day's.
  g.UnsavedCount = 0;
  today_.DayRanking(g.RankTimes, g.RankLevels);
  g.Level = a.Level;
  // Must come before F1: RecordBefore stores the generator's state as the replay's seed.
  g.Rng->Seed(a.Seed);
  Key(VK::F1);
}

void Host::TakeFormsRankingBack() {
  Game& g = form_.G;
  std::copy(dayRun_.Times, dayRun_.Times + kRankCount, g.RankTimes);
  std::copy(dayRun_.Levels, dayRun_.Levels + kRankCount, g.RankLevels);
  std::copy(dayRun_.UnsavedTimes, dayRun_.UnsavedTimes + kRankCount, g.UnsavedTimes);
  std::copy(dayRun_.UnsavedLevels, dayRun_.UnsavedLevels + kRankCount, g.UnsavedLevels);
  g.UnsavedCount = dayRun_.UnsavedCount;
  g.Level = dayRun_.Level;
  dayRun_.On = false;
}

void Host::EndDayRun() {
  TakeFormsRankingBack();
  today_.Open(form_.G.AppDir + "data.dat");
}

std::string Host::SaveDayGoal(const std::function<void(bool reloaded)>& enter) {
  // The arrays hold the day's ranking; nothing is held back from it.
  if (enter) enter(false);
  // Set before Finish, which may throw, so that RecordAfter does not hand in the same run a second
  // time.
  dayRun_.Finished = true;
  try {
    // The save happens inside the key's handler, before RecordAfter counts that turn, hence the
    // one added.
    today_.Finish(Ended(run_.Turns + 1));
  } catch (const FileError& e) {
    ShowError(e.what());
  }
  return {};
}

void Host::RecordBefore(const ReplayEvent& e, int32_t at) {
  const Game& g = form_.G;
  if (!recording_ && recordingOn_ && e.What == ReplayEvent::Kind::Key && e.Key == VK::F1 &&
      g.Scene == Scenes::Title) {
    run_ = Replay{};
    run_.GameVersion = version_;
    run_.Level = g.Level;
    // Read before the form handles F1, so a playback can start from the same state.
    run_.Seed = g.Rng->State();
    origin_ = {at, g.AnimFrame};
    recording_ = true;
  }
  if (!recording_) return;
  const int32_t ms = MsBetween(at, origin_.Ms);
  std::vector<ReplayEvent>& events = run_.Events;
  // Ticks the timer ran at one time are one event.
  if (e.What == ReplayEvent::Kind::Ticks && !events.empty()) {
    ReplayEvent& last = events.back();
    // Three ticks at 120 ms become one event with a count of 3. At the count's upper limit a new
    // event starts at the same time, so the count cannot wrap.
    if (last.What == ReplayEvent::Kind::Ticks && last.Ms == ms && last.Count < UINT16_MAX) {
      ++last.Count;
      return;
    }
  }
  events.push_back({e.What, e.Key, 1, ms});
}

void Host::RecordAfter(const ReplayEvent& e) {
  if (!recording_) return;
  const Game& g = form_.G;
  // True only just after F1: the first event is a key, so whatever follows is appended as a second
  // one.
  if (run_.Events.size() == 1) run_.Strip = StripHash(g);
  if (e.What == ReplayEvent::Kind::Key && g.TurnResult != TurnResults::NoTurn) ++run_.Turns;
  if (g.Scene == Scenes::Run) return;
  // Replaces a finished replay that TakeReplay has not collected yet.
  done_ = Ended(run_.Turns);
  run_ = Replay{};
  hasDone_ = true;
  recording_ = false;
  Kept(g.AppDir + "data.dat", {}, done_);
  // A day's run that did not reach the goal ends on the day's record here.
  if (dayRun_.On && !dayRun_.Finished) {
    dayRun_.Finished = true;
    try {
      today_.Finish(done_);
    } catch (const FileError& err) {
      ShowError(err.what());
    }
  }
}

Replay Host::Ended(int32_t turns) const {
  const Game& g = form_.G;
  Replay r = run_;
  r.Turns = turns;
  // The goal row is tested before stamina, so reaching it with none left still counts as a goal. A
  // rank beyond the table is stored as place 0, and runs without a goal get no time or place.
  if (g.PlayerY == kGoalRow) {
    r.Result = ReplayResult::Goal;
    r.TimeCs = g.ElapsedCs;
    r.Place = g.LastRank <= kRankCount ? g.LastRank : 0;
  } else {
    r.Result = g.Stamina <= 0 ? ReplayResult::Exhausted : ReplayResult::GivenUp;
  }
  r.Final = FinalHash(g, origin_);
  return r;
}

std::string Host::KeepingFiles::SaveRecords(const std::string& path, int32_t (&times)[20],
                                            int32_t (&levels)[20],
                                            const std::function<void(bool reloaded)>& enter) {
  // A day's goal goes to the day's record, never into the ranking's file.
  if (host_.dayRun_.On) return host_.SaveDayGoal(enter);
  // The replay is kept inside the callback, after the run has its rank and before the ranking is
  // written.
  const std::string kept = files_.SaveRecords(path, times, levels, [&](bool reloaded) {
    if (enter) enter(reloaded);
    host_.KeepRanked(path);
  });
  // Skipped when SaveRecords throws, so the waiting replays are tried again at the next save.
  host_.unsaved_.clear();
  return kept;
}

void Host::KeepRanked(const std::string& path) {
  const Game& g = form_.G;
  // A goal's save: the run is entered, and its handler, a key that took a turn, ends it as is.
  if (recording_ && g.PlayerY == kGoalRow && g.LastRank <= kRankCount) {
    // At most kRankCount replays wait here; the oldest makes room for a new one.
    if (unsaved_.size() == size_t{kRankCount}) unsaved_.erase(unsaved_.begin());
    unsaved_.push_back(Ended(run_.Turns + 1));
  }
  for (const Replay& r : unsaved_)
    Kept(path, {KeptReplay::Shelf::Ranked, r.Level, r.TimeCs, {}}, r);
}

// File errors stop here and are only remembered for KeepNotice, so a replay that cannot be kept
// does not stop the ranking's save that called it.
void Host::Kept(const std::string& path, KeptReplay which, const Replay& r) {
  try {
    files_.KeepReplay(path, which, ToText(r));
    keepError_.clear();
    keepHint_.clear();
  } catch (const FileError& e) {
    keepError_ = e.what();
    keepHint_ = e.Hint;
  }
}

std::string Host::KeepNotice() const {
  if (keepError_.empty()) return {};
  // The hint's last line says what to do; without one, the error's first says what went wrong.
  if (!keepHint_.empty()) return kNotKept + keepHint_.substr(keepHint_.rfind('\n') + 1);
  return kNotKept + keepError_.substr(0, keepError_.find('\n'));
}

void Host::SetRecording(bool on) {
  recordingOn_ = on;
  // What run_ holds is left behind; the next recorded F1 starts it afresh.
  if (!on) recording_ = false;
}

bool Host::TakeReplay(Replay& out) {
  if (!hasDone_) return false;
  out = std::move(done_);
  done_ = Replay{};
  hasDone_ = false;
  return true;
}

void Host::Terminate() { backEnd_.Terminate(); }

void Host::ShowError(const std::string& message) {
  // The box stands over the frame the handler has drawn so far, not the one before it.
  PresentChanges(false);
  backEnd_.ShowErrorBox(message);
}
