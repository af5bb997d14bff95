#include "backends/PadKeys.h"

#include <cmath>

#include "core/KeyTable.h"
#include "platform/VirtualKeys.h"

namespace {

// The cursor block's key for a set of direction bits: one bit a side, two at right angles a
// corner; 0 for none or for opposite sides.
uint16_t DirectionKey(uint32_t dirs) {
  const int dx = (dirs & Pad::Right ? 1 : 0) - (dirs & Pad::Left ? 1 : 0);
  const int dy = (dirs & Pad::Down ? 1 : 0) - (dirs & Pad::Up ? 1 : 0);
  const bool opposite =
      (dirs & Pad::Left && dirs & Pad::Right) || (dirs & Pad::Up && dirs & Pad::Down);
  if (opposite || (dx == 0 && dy == 0)) return 0;
  // Keypad layout: 7 8 9 above, 1 2 3 below.
  return CommandKey(0, 5 + dx - 3 * dy);
}

bool Corner(uint32_t dirs) {
  return (dirs & (Pad::Up | Pad::Down)) != 0 && (dirs & (Pad::Left | Pad::Right)) != 0;
}

uint32_t StickDirections(const PadState& s) {
  uint32_t dirs = 0;
  if (s.StickX > PadKeys::kStickPush) dirs |= Pad::Right;
  if (s.StickX < -PadKeys::kStickPush) dirs |= Pad::Left;
  if (s.StickY > PadKeys::kStickPush) dirs |= Pad::Down;
  if (s.StickY < -PadKeys::kStickPush) dirs |= Pad::Up;
  return dirs;
}

bool Centred(const PadState& s) {
  return std::fabs(s.StickX) < PadKeys::kStickCentre && std::fabs(s.StickY) < PadKeys::kStickCentre;
}

void Send(uint32_t dirs, std::vector<uint16_t>& keys) {
  if (const uint16_t key = DirectionKey(dirs)) keys.push_back(key);
}

}  // namespace

void PadKeys::Take(const PadState& now, uint32_t ms, std::vector<uint16_t>& keys) {
  Expire(ms, keys);
  const uint32_t pressed = now.Buttons & ~held_.Buttons;
  const uint32_t released = held_.Buttons & ~now.Buttons;

  // The d-pad: a press at right angles to the one waiting makes the corner with it; any other
  // press, or letting go of the waiting one, sends that one as it is.
  uint32_t fresh = pressed & Pad::Directions;
  if (waiting_ && !waitingStick_) {
    const uint32_t across =
        fresh & (waiting_ & (Pad::Up | Pad::Down) ? Pad::Left | Pad::Right : Pad::Up | Pad::Down);
    if (across && !(across & (across - 1))) {
      Send(waiting_ | across, keys);
      waiting_ = 0;
      fresh &= ~across;
    } else if (fresh || (released & waiting_) || (pressed & ~Pad::Directions)) {
      Flush(keys);
    }
  }
  if (fresh) {
    if (waiting_) Flush(keys);  // the stick's push goes first
    if (Corner(fresh))
      Send(fresh, keys);
    else if (!(fresh & (fresh - 1))) {
      waiting_ = fresh;
      waitingSince_ = ms;
      waitingStick_ = false;
    }
  }

  // The other buttons, each once as it goes down, after any direction before them.
  if (pressed & ~Pad::Directions) {
    if (waiting_) Flush(keys);
    if (pressed & Pad::A) keys.push_back(CommandKey(0, 5));
    if (pressed & Pad::Start) keys.push_back(VK::F1);
    if (pressed & Pad::Y) keys.push_back(VK::F2);
    if (pressed & Pad::Back) keys.push_back(VK::Escape);
  }

  // The stick: one key a push.
  const uint32_t stick = StickDirections(now);
  if (stickSpent_) {
    if (Centred(now)) stickSpent_ = false;
  } else if (waiting_ && waitingStick_) {
    if (Corner(stick)) {
      waiting_ = stick;
      Flush(keys);
    } else if (stick) {
      waiting_ = stick;  // swept on before it settled: the latest side counts
    } else if (Centred(now)) {
      Flush(keys);
      stickSpent_ = false;
    }
  } else if (stick) {
    if (waiting_) Flush(keys);
    if (Corner(stick)) {
      Send(stick, keys);
      stickSpent_ = true;
    } else {
      waiting_ = stick;
      waitingSince_ = ms;
      waitingStick_ = true;
    }
  }
  held_ = now;
}

int32_t PadKeys::WaitMs(uint32_t ms) const {
  if (!waiting_) return -1;
  const int32_t waited = static_cast<int32_t>(ms - waitingSince_);
  return waited >= kChordMs ? 0 : kChordMs - waited;
}

void PadKeys::Expire(uint32_t ms, std::vector<uint16_t>& keys) {
  if (waiting_ && WaitMs(ms) == 0) Flush(keys);
}

void PadKeys::Reset() { *this = PadKeys(); }

void PadKeys::Flush(std::vector<uint16_t>& keys) {
  Send(waiting_, keys);
  // A push of the stick is spent once sent, until the stick comes back.
  if (waitingStick_) stickSpent_ = true;
  waiting_ = 0;
  waitingStick_ = false;
}
