#pragma once
#include <cstdint>
#include <string>

#include "platform/Canvas.h"
#include "platform/GameFiles.h"
#include "state/Game.h"

// One line of the replay list: a place of the ranking, the heading of the last runs, or one of
// the last runs.
struct ReplayRow {
  enum class Kind : uint8_t { Ranked, Heading, Last };
  // What the row's replay came to, or why there is none to watch.
  enum class Shows : uint8_t { Goal, Exhausted, GivenUp, NoReplay, Unreadable };
  Kind What = Kind::Ranked;
  Shows Result = Shows::Goal;
  int32_t Place = 0;   // Ranked: 1..20
  int32_t Level = 0;   // not for Unreadable
  int32_t TimeCs = 0;  // for a goal
};

// The list as the screen shows it: the rows, the one the cursor is on, the first row shown, a
// line that says why the row chosen cannot be watched (empty when none), and in its place while
// there is none, what the files could not keep (empty when they kept all).
struct ReplayList {
  static constexpr int kMaxRows = kRankCount + 1 + kLastReplays;
  ReplayRow Rows[kMaxRows];
  int Count = 0;
  int Cursor = 0;
  int Top = 0;
  std::string Reason;
  std::string Notice;
};

// How many rows the screen has room for; more scroll.
constexpr int kReplayRowsShown = 17;

// The whole list screen, in the ranking's style: white ground, green headings, the times as the
// ranking writes them, the keys in blue at the foot.
void DrawReplayList(TCanvas& c, const ReplayList& list);

// Where a playback's mark stands: the top of the side panel, above the stamina, which shows
// nothing there during a run.
constexpr TRect kReplayMarkArea = {418, 0, kClientWidth, 38};

enum class ReplayState : uint8_t { Playing, Paused, Ended };

// The mark over a playback's frame: that it is a replay, at which speed, paused or ended, and
// once the playback `differs` from what its replay claims, so (but while paused).
void DrawReplayMark(TCanvas& c, int32_t speed, ReplayState state, bool differs = false);
