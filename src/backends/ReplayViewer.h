#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Replay.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/GameFiles.h"
#include "presentation/ReplayScreen.h"
#include "state/Game.h"

// The replays in the window: the list of the runs the files keep (F4 on the title), and the
// playback of one on a game of its own, whose frames are copied to the window with a mark over
// them. The host owns it and, while it is up, gives it every key, the timer and every repaint
// instead of the form; the game it stands over is left as it was (its state, its ranking, the
// recording of its runs), and the host shows the title again when it closes.
//
// A playback is the run's own frames: a form of its own, shown at the recorded level, its
// generator given the recorded state, its clock set to F1's time plus each event's; its sheet is
// the game's, read through the game's files, and its ranking one in memory in which a goal comes
// out at the place it was recorded at. The events come at their recorded times divided by the
// speed (1, 2, 4 or 8), by the clock the viewer is given.
class ReplayViewer {
 public:
  // Draws on `window`; reads the sheet and the kept replays through `files`, paces playbacks by
  // `clock`, and lists the ranking of `game`, read only.
  ReplayViewer(TCanvas& window, GameFiles& files, MsClock& clock, const Game& game);
  ~ReplayViewer();
  ReplayViewer(const ReplayViewer&) = delete;
  ReplayViewer& operator=(const ReplayViewer&) = delete;

  bool Up() const { return mode_ != Mode::Closed; }
  // The list: the ranked runs in ranking order, then the last runs, newest first, each read
  // from the files (an unreadable one says so), drawn with the cursor on the first; `notice`,
  // what the files could not keep, at its foot.
  void OpenList(const std::string& notice = {});
  // Plays `r` at once, over the list or the title (Esc then leaves to the title); why not, in
  // Japanese, where it cannot: no valid replay, or the sheet unreadable.
  std::string Play(const Replay& r);
  // In the list: up and down (as the blocks decode them), Enter watches, Esc closes. In a
  // playback: Space pauses and resumes, Right steps a turn while paused, 1 2 4 8 set the
  // speed, Esc leaves to where it was opened from. Other keys do nothing.
  void Key(uint16_t key);
  // Draws the screen anew: the list, or the playback's frame as its form repaints it.
  void Paint();
  // Until the playback's next event is due: 0 when one is, -1 when none comes before a key
  // (the list, a playback paused or ended).
  int32_t WaitMs();
  // Plays the events due by now.
  void RunDue();

  // What the screen shows, for tests.
  const ReplayList& List() const { return list_; }
  bool Playing() const { return mode_ == Mode::Playback; }
  ReplayState PlayState() const;
  int32_t Speed() const { return speed_; }
  size_t EventsPlayed() const { return next_; }
  // The playback came to other than its replay claims: another strip at F1, or another end.
  bool Differs() const { return differs_; }
  // The list's row under the cursor, when it has a replay to watch: into `out`, true.
  bool Selected(Replay& out) const;

 private:
  enum class Mode : uint8_t { Closed, List, Playback };
  struct Playback;
  // What a row of the list plays: its replay as read, or why it cannot be.
  struct RowRun {
    bool Ok = false;
    std::string Reason;
    Replay Run;
  };

  RowRun Read(const std::string& path, const KeptReplay& which);
  void Move(int step);
  void Watch();
  std::string Start(const Replay& r, bool fromList);
  void PlayEvent();
  // Copies what the playback's form changed (all of its canvas with `whole`), then the mark.
  void ShowFrame(bool whole);
  int64_t Position(int32_t now) const;
  void Rebase(int32_t now);
  // Esc in a playback: back to the list it was chosen in, else closed.
  void Leave();
  void Close();

  TCanvas& window_;
  GameFiles& files_;
  MsClock& clock_;
  const Game& game_;
  Mode mode_ = Mode::Closed;

  ReplayList list_;
  std::vector<RowRun> runs_;  // by row

  std::unique_ptr<Playback> play_;
  bool fromList_ = false;
  size_t next_ = 0;  // the next event to play
  int32_t speed_ = 1;
  bool paused_ = false;
  bool differs_ = false;
  // Where the playback stands in the run's milliseconds: basePos_ at the clock's baseAt_.
  int64_t basePos_ = 0;
  int32_t baseAt_ = 0;
};
