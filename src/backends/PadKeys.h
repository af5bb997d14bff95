#pragma once
#include <cstdint>
#include <vector>

// A game pad as the keys the keyboard sends: its state, given whole each time it changes, in
// the keys of its presses. Both back ends feed it (SDL's game controller, the browser's
// Gamepad API), so a pad plays the same on each.
//
// The d-pad and the left stick give the eight directions as the cursor keys (the rest is the
// centre of that block: A). A first d-pad press waits up to kChordMs for a second at right
// angles, the two then one diagonal; let go or joined by another button sooner, it is sent at
// once. The stick sends once it is pushed past kStickPush on an axis (past it on both: a
// diagonal, given the same time to get there) and again only after it has come back within
// kStickCentre on both axes: one push, one turn, however it is swept meanwhile. Start is F1,
// Back (Select) Esc, Y F2, A the rest; no button repeats while held.
namespace Pad {
constexpr uint32_t Up = 1u << 0;
constexpr uint32_t Down = 1u << 1;
constexpr uint32_t Left = 1u << 2;
constexpr uint32_t Right = 1u << 3;
constexpr uint32_t A = 1u << 4;
constexpr uint32_t Start = 1u << 5;
constexpr uint32_t Back = 1u << 6;
constexpr uint32_t Y = 1u << 7;
constexpr uint32_t Directions = Up | Down | Left | Right;
}  // namespace Pad

struct PadState {
  uint32_t Buttons = 0;  // Pad:: bits held
  float StickX = 0;      // -1 (left) .. 1 (right)
  float StickY = 0;      // -1 (up) .. 1 (down)
};

class PadKeys {
 public:
  static constexpr int32_t kChordMs = 60;
  static constexpr float kStickPush = 0.5f;
  static constexpr float kStickCentre = 0.25f;

  // The pad as it is at `ms` (a millisecond clock that may wrap): the virtual keys its changes
  // give are appended to `keys`, in the order they are to reach the game.
  void Take(const PadState& now, uint32_t ms, std::vector<uint16_t>& keys);
  // How long until a waiting direction is to be sent by Expire: -1 when none waits, 0 when due.
  int32_t WaitMs(uint32_t ms) const;
  // Sends a waiting direction whose time has come by `ms`.
  void Expire(uint32_t ms, std::vector<uint16_t>& keys);
  // The pad is gone: what it held and what waited are forgotten, nothing is sent.
  void Reset();

 private:
  // Sends the waiting direction now.
  void Flush(std::vector<uint16_t>& keys);

  PadState held_;
  // A direction waiting for its second axis: the Pad:: direction bits, and since when.
  uint32_t waiting_ = 0;
  uint32_t waitingSince_ = 0;
  bool waitingStick_ = false;
  bool stickSpent_ = false;  // the stick has sent for this push and must come back first
};
