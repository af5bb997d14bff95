#include "backends/TickSchedule.h"

#include <algorithm>

#include "core/FrameTick.h"
#include "platform/Clock.h"
#include "state/Game.h"

namespace {

// `t` moved on by `ms`, wrapping as the 32-bit clock does.
int32_t Later(int32_t t, int64_t ms) {
  return static_cast<int32_t>(static_cast<uint32_t>(t) + static_cast<uint32_t>(ms));
}

}  // namespace

void TickSchedule::Start(int32_t nowMs) {
  next_ = nowMs;
  planned_ = false;
}

TickSchedule::Ticks TickSchedule::Due(int32_t nowMs) {
  const int32_t behind = MsBetween(nowMs, next_);
  if (behind < 0) return {};
  Ticks due{1, next_};
  if (planned_) {
    const int32_t last = MsBetween(nowMs, wakeAt_) >= 0 ? wakeAt_ : nowMs;
    due.Count = MsBetween(last, next_) / kTickMs + 1;
  } else {
    due.FirstMs = Later(next_, behind / kTickMs * int64_t{kTickMs});
  }
  planned_ = false;
  next_ = Later(due.FirstMs, int64_t{due.Count} * kTickMs);
  const int32_t late = MsBetween(nowMs, next_);
  if (late >= 0) next_ = Later(next_, (late / kTickMs + 1) * int64_t{kTickMs});
  return due;
}

void TickSchedule::Resume(int32_t eventMs) {
  const int32_t behind = MsBetween(eventMs, next_);
  if (behind >= 0) next_ = Later(next_, (behind / kTickMs + 1) * int64_t{kTickMs});
  // Idle for longer than the clock's half turn: the grid is lost, a new one starts.
  if (behind < -kTickMs) next_ = Later(eventMs, kTickMs);
  planned_ = false;
}

int32_t TickSchedule::Plan(int32_t nowMs, const TickOutlook& outlook) {
  planned_ = false;
  if (!outlook.Matter) return -1;
  int32_t skip = outlook.Silent;
  // The first tick of the grid at or after the quiet time is the one that may show a change.
  const int32_t quietUntil = MsBetween(Later(nowMs, outlook.QuietMs), next_);
  if (outlook.QuietMs > 0 && quietUntil > 0)
    skip = std::max(skip, (quietUntil + kTickMs - 1) / kTickMs);
  wakeAt_ = Later(next_, int64_t{skip} * kTickMs);
  planned_ = true;
  return std::max(0, MsBetween(wakeAt_, nowMs));
}
