/*
 * Lists the kept replays and plays one back on a private form, driven by key presses, a timer and
 * repaints. Opening the list reads every run it shows into memory, and choosing one, or playing
 * one directly, builds the playback and resets its pacing. From then on the clock is turned into a
 * position in the run's milliseconds; each event at or before that position is fed to the form,
 * and what the form changed is copied to the window. The mode decides which calls have any effect,
 * and the playback object exists only while the mode is playback.
 */
#include "backends/ReplayViewer.h"

#include <algorithm>
#include <utility>

#include "backends/RankingInMemory.h"
#include "core/Form.h"
#include "core/KeyTable.h"
#include "core/ReplayHashes.h"
#include "platform/Application.h"
#include "platform/FileError.h"
#include "platform/Random.h"
#include "platform/VirtualKeys.h"

namespace {

// A playback's files: the game's sheet, read through the game's files, and a ranking in memory.
class ViewerFiles : public RankingInMemory {
 public:
  // Keeps a reference only, so the game's files must outlive the playback.
  explicit ViewerFiles(GameFiles& game) : game_(game) {}
  std::string CurrentDir() override { return game_.CurrentDir(); }
  void LoadBmp(const std::string& path, const std::string& name, TBitmap& bitmap) override {
    game_.LoadBmp(path, name, bitmap);
  }

 private:
  GameFiles& game_;
};

// A playback's form asks nothing of the program: a recorded run never quits it, and its
// ranking in memory never fails.
class QuietServices : public AppServices {
 public:
  void Terminate() override {}
  void ShowError(const std::string&) override {}
};

constexpr TRect kWhole = {0, 0, kClientWidth, kClientHeight};

}  // namespace

struct ReplayViewer::Playback {
  Playback(GlyphSource* glyphs, GameFiles& files)
      : Files(files),
        Canvas(kClientWidth, kClientHeight, Color::ButtonFace, glyphs),
        Form(Canvas, Rng, Clock, Services, Files) {}

  ViewerFiles Files;
  QuietServices Services;
  TCanvas Canvas;
  RandomGenerator Rng;
  ManualClock Clock;
  TForm1 Form;  // after what it refers to
  Replay Run;
  uint32_t F1 = 0;   // the playback's clock at F1
  RunOrigin Origin;  // what the run's final state is hashed relative to
};

ReplayViewer::ReplayViewer(TCanvas& window, GameFiles& files, MsClock& clock, const Game& game)
    : window_(window), files_(files), clock_(clock), game_(game) {}

ReplayViewer::~ReplayViewer() = default;

// A FileError ends here as a reason with Ok false, so one bad replay costs its own row and not the
// whole list.
ReplayViewer::RowRun ReplayViewer::Read(const std::string& path, const KeptReplay& which) {
  RowRun out;
  try {
    ReplayRead read = FromTextOrLink(files_.ReadReplay(path, which));
    out.Ok = read.Ok;
    out.Reason = std::move(read.Reason);
    out.Run = std::move(read.Run);
  } catch (const FileError& e) {
    out.Reason = e.what();
  }
  return out;
}

void ReplayViewer::OpenList(const std::string& notice) {
  list_ = ReplayList{};
  list_.Notice = notice;
  runs_.clear();
  const std::string path = game_.AppDir + "data.dat";
  std::vector<KeptReplay> kept;
  try {
    // If this throws, kept stays empty: the ranked places are still listed, without replays,
    // beside the reason.
    kept = files_.ListReplays(path);
  } catch (const FileError& e) {
    list_.Reason = e.what();
  }
  // Rows and runs_ grow together, headings included, because Watch and Selected use the cursor as
  // the index into both.
  const auto add = [&](const ReplayRow& row, RowRun run) {
    list_.Rows[list_.Count++] = row;
    runs_.push_back(std::move(run));
  };
  // Each place takes a replay of its level and time of its own: two places of one run's level
  // and time take two.
  std::vector<bool> taken(kept.size());
  for (int n = 0; n < kRankCount; ++n) {
    ReplayRow row{ReplayRow::Kind::Ranked, ReplayRow::Shows::NoReplay, n + 1, game_.RankLevels[n],
                  game_.RankTimes[n]};
    if (row.Level < 0) continue;
    RowRun run;
    for (size_t k = 0; k < kept.size(); ++k)
      if (!taken[k] && kept[k].Kind == KeptReplay::Shelf::Ranked && kept[k].Level == row.Level &&
          kept[k].TimeCs == row.TimeCs) {
        taken[k] = true;
        run = Read(path, kept[k]);
        row.Result = run.Ok ? ReplayRow::Shows::Goal : ReplayRow::Shows::Unreadable;
        break;
      }
    add(row, std::move(run));
  }
  int last = 0;
  for (const KeptReplay& k : kept) {
    // The heading goes in just before the first run of this shelf, so it never stands without a
    // row under it.
    if (k.Kind != KeptReplay::Shelf::Last || last == kLastReplays) continue;
    if (last++ == 0) add({ReplayRow::Kind::Heading}, {});
    RowRun run = Read(path, k);
    ReplayRow row{ReplayRow::Kind::Last, ReplayRow::Shows::Unreadable};
    if (run.Ok) {
      const Replay& r = run.Run;
      row.Level = r.Level;
      row.TimeCs = r.TimeCs;
      row.Result = r.Result == ReplayResult::Goal        ? ReplayRow::Shows::Goal
                   : r.Result == ReplayResult::Exhausted ? ReplayRow::Shows::Exhausted
                                                         : ReplayRow::Shows::GivenUp;
    }
    add(row, std::move(run));
  }
  // With no ranked rows the heading comes first; the cursor starts on the run below it, as
  // headings cannot be chosen.
  if (list_.Count > 0 && list_.Rows[0].What == ReplayRow::Kind::Heading) list_.Cursor = 1;
  mode_ = Mode::List;
  DrawReplayList(window_, list_);
}

// Steps over headings; if that runs off either end the cursor stays where it was. Otherwise the
// window of shown rows scrolls just far enough to hold it.
void ReplayViewer::Move(int step) {
  int n = list_.Cursor;
  do n += step;
  while (n >= 0 && n < list_.Count && list_.Rows[n].What == ReplayRow::Kind::Heading);
  if (n < 0 || n >= list_.Count) return;
  list_.Cursor = n;
  list_.Reason.clear();
  if (n < list_.Top) list_.Top = n;
  if (n >= list_.Top + kReplayRowsShown) list_.Top = n - kReplayRowsShown + 1;
}

void ReplayViewer::Watch() {
  if (list_.Count == 0) return;
  const ReplayRow& row = list_.Rows[list_.Cursor];
  if (row.What == ReplayRow::Kind::Heading || row.Result == ReplayRow::Shows::NoReplay) return;
  const RowRun& run = runs_[static_cast<size_t>(list_.Cursor)];
  // Start returns an empty reason on success and has then switched the mode, so the list is
  // redrawn only after a failure.
  list_.Reason = run.Ok ? Start(run.Run, true) : run.Reason;
  if (mode_ == Mode::List) DrawReplayList(window_, list_);
}

bool ReplayViewer::Selected(Replay& out) const {
  if (mode_ != Mode::List || list_.Count == 0) return false;
  const RowRun& run = runs_[static_cast<size_t>(list_.Cursor)];
  if (!run.Ok) return false;
  out = run.Run;
  return true;
}

std::string ReplayViewer::Play(const Replay& r) { return Start(r, false); }

std::string ReplayViewer::Start(const Replay& r, bool fromList) {
  if (std::string why = ReplayProblem(r); !why.empty()) return why;
  auto p = std::make_unique<Playback>(window_.Glyphs(), files_);
  // Must come before FormCreate, since the ranking is read at start-up.
  p->Files.MakeRoomFor(r);
  try {
    p->Form.FormCreate();
  } catch (const FileError& e) {
    // Nothing of the viewer has changed yet, so a failed start leaves the list, or whatever was
    // up, as it was.
    return e.what();
  }
  // The title at the recorded level, as the run's F1 found it.
  p->Form.G.Level = r.Level;
  p->Form.Timer1Timer();
  // Seeded after the set-up and the title's tick, so that no number they might draw shifts the
  // run's own sequence.
  p->Rng.Seed(r.Seed);
  p->F1 = p->Clock.Now;
  p->Origin = {static_cast<int32_t>(p->F1), p->Form.G.AnimFrame};
  p->Run = r;
  // Only the pointer moves: the form's references into the Playback stay good.
  play_ = std::move(p);
  fromList_ = fromList;
  mode_ = Mode::Playback;
  next_ = 0;
  speed_ = 1;
  paused_ = false;
  differs_ = false;
  basePos_ = 0;
  baseAt_ = clock_.NowMs();
  ShowFrame(true);
  return {};
}

ReplayState ReplayViewer::PlayState() const {
  if (!play_ || next_ >= play_->Run.Events.size()) return ReplayState::Ended;
  return paused_ ? ReplayState::Paused : ReplayState::Playing;
}

// From base 1000, 250 ms later at speed 4 gives 2000; a pause holds the base.
int64_t ReplayViewer::Position(int32_t now) const {
  if (paused_) return basePos_;
  return basePos_ + int64_t{MsBetween(now, baseAt_)} * speed_;
}

// Call before changing speed_ or paused_: the time already passed is then counted at the old
// setting, and a pause adds nothing.
void ReplayViewer::Rebase(int32_t now) {
  basePos_ = Position(now);
  baseAt_ = now;
}

void ReplayViewer::PlayEvent() {
  // next_ moves on first, so below it is 1 after the first event and equals the size after the
  // last.
  const ReplayEvent& e = play_->Run.Events[next_++];
  TForm1& form = play_->Form;
  play_->Clock.Now = play_->F1 + static_cast<uint32_t>(e.Ms);
  try {
    if (e.What == ReplayEvent::Kind::Key)
      form.FormKeyDown(e.Key);
    else
      for (int n = 0; n < e.Count; ++n) form.Timer1Timer();
  } catch (const FileError&) {
    // Nothing a recorded run's handlers read or write is on the disk.
  }
  // What the replay claims, checked where it can be: the strip F1 made, and the run ended by
  // its last event in the state recorded.
  const Game& g = form.G;
  if (next_ == 1 && StripHash(g) != play_->Run.Strip) differs_ = true;
  if (next_ == play_->Run.Events.size() &&
      (g.Scene == Scenes::Run || FinalHash(g, play_->Origin) != play_->Run.Final))
    differs_ = true;
  ShowFrame(false);
}

void ReplayViewer::ShowFrame(bool whole) {
  TCanvas& frame = play_->Canvas;
  std::vector<TRect> areas = frame.TakeDirty();
  if (whole) areas.assign(1, kWhole);
  for (const TRect& a : areas) window_.CopyArea(frame, a);
  // Drawn last, as the copied areas may have covered the mark.
  DrawReplayMark(window_, speed_, PlayState(), differs_);
}

void ReplayViewer::RunDue() {
  if (mode_ != Mode::Playback || PlayState() != ReplayState::Playing) return;
  const std::vector<ReplayEvent>& events = play_->Run.Events;
  // Read once, so events falling due while these play wait for the next call.
  const int64_t at = Position(clock_.NowMs());
  while (next_ < events.size() && events[next_].Ms <= at) PlayEvent();
}

int32_t ReplayViewer::WaitMs() {
  if (mode_ != Mode::Playback || PlayState() != ReplayState::Playing) return -1;
  const int64_t ahead = play_->Run.Events[next_].Ms - Position(clock_.NowMs());
  if (ahead <= 0) return 0;
  // Rounded up so as not to wake early: 10 ms ahead at speed 4 waits 3 ms, where 2 would reach
  // only 8.
  return static_cast<int32_t>(std::min<int64_t>((ahead + speed_ - 1) / speed_, INT32_MAX));
}

void ReplayViewer::Key(uint16_t key) {
  if (mode_ == Mode::List) {
    const int32_t command = DecodeKey(key);
    if (command == Commands::Up) {
      Move(-1);
    } else if (command == Commands::Down) {
      Move(1);
    } else if (key == VK::Return) {
      Watch();
      return;
    } else if (key == VK::Escape) {
      Close();
      return;
    } else {
      return;
    }
    DrawReplayList(window_, list_);
    return;
  }
  if (mode_ != Mode::Playback) return;
  if (key == VK::Escape) {
    Leave();
    return;
  }
  const int32_t now = clock_.NowMs();
  const ReplayState state = PlayState();
  if (key == VK::Space && state != ReplayState::Ended) {
    Rebase(now);
    paused_ = !paused_;
  } else if (DecodeKey(key) == Commands::Right && state == ReplayState::Paused) {
    // One turn: the ticks before the next key, and the key.
    const std::vector<ReplayEvent>& events = play_->Run.Events;
    bool turned = false;
    while (next_ < events.size() && !turned) {
      turned = events[next_].What == ReplayEvent::Kind::Key;
      // Moves the base to the event played, so resuming goes on from there; max keeps it from
      // going back when events already due at the pause had not been played.
      basePos_ = std::max<int64_t>(basePos_, events[next_].Ms);
      PlayEvent();
    }
  } else if (key == VK::Key0 + 1 || key == VK::Key0 + 2 || key == VK::Key0 + 4 ||
             key == VK::Key0 + 8) {
    Rebase(now);
    speed_ = key - VK::Key0;
  } else {
    return;
  }
  DrawReplayMark(window_, speed_, PlayState(), differs_);
}

void ReplayViewer::Paint() {
  if (mode_ == Mode::List) DrawReplayList(window_, list_);
  if (mode_ != Mode::Playback) return;
  // The form repaints its own canvas first; only then is the whole of it copied.
  play_->Form.FormPaint();
  ShowFrame(true);
}

void ReplayViewer::Leave() {
  // The list and its runs are kept, so the cursor is where it was on return.
  play_.reset();
  if (!fromList_) {
    Close();
    return;
  }
  mode_ = Mode::List;
  DrawReplayList(window_, list_);
}

void ReplayViewer::Close() {
  mode_ = Mode::Closed;
  play_.reset();
  list_ = ReplayList{};
  runs_.clear();
}
