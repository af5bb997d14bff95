// A pad's states in time as the keys they give: taps, chords within the wait and past it, the
// other buttons, the stick's one key a push, and the clock's wrap.
#include <gtest/gtest.h>

#include <vector>

#include "backends/PadKeys.h"
#include "platform/VirtualKeys.h"

namespace {

using Keys = std::vector<uint16_t>;

// One moment of a script: the pad's new state (or only the time passing, with `expire`), and
// the keys that moment gives.
struct Step {
  uint32_t ms;
  uint32_t buttons;
  // The stick's place, with y growing downwards: (0, -1) is up.
  float x, y;
  Keys keys;
  bool expire = false;
};

struct Script {
  const char* what;
  std::vector<Step> steps;
  uint32_t start = 0;  // added to every step's time
};

Step At(uint32_t ms, uint32_t buttons, Keys keys = {}) { return {ms, buttons, 0, 0, keys}; }
Step Stick(uint32_t ms, float x, float y, Keys keys = {}) { return {ms, 0, x, y, keys}; }
// The state fields stay zero and unread, as a step with expire set passes only the time.
Step Later(uint32_t ms, Keys keys = {}) { return {ms, 0, 0, 0, keys, true}; }

TEST(PadKeys, ScriptsGiveTheirKeys) {
  using namespace Pad;
  // Times and pushes sit close to the limits: a waiting direction is still held at 59 ms and sent
  // at 60. Of the stick, 0.6 starts a push and 0.45 does not, while 0.4 after a push is not yet
  // the centre, so only the return to 0 lets the next push count.
  const std::vector<Script> scripts = {
      {"a tap is sent as it is let go", {At(0, Up), At(30, 0, {VK::Up}), Later(200)}},
      {"a held press is sent when the wait is over, once",
       {At(0, Up), Later(59), Later(60, {VK::Up}), Later(500), At(900, 0)}},
      {"a second press at right angles within the wait is the corner",
       {At(0, Up), At(40, Up | Right, {VK::Prior}), Later(200), At(300, 0)}},
      {"one past the wait is a turn of its own",
       {At(0, Down), Later(60, {VK::Down}), At(70, Down | Left), Later(130, {VK::Left})}},
      {"both at once are the corner at once", {At(0, Up | Left, {VK::Home}), At(10, 0)}},
      {"the opposite side sends the first and waits itself",
       {At(0, Up), At(20, Up | Down, {VK::Up}), At(30, Down, {}), At(40, 0, {VK::Down})}},
      {"another button sends the waiting direction first",
       {At(0, Right), At(10, Right | A, {VK::Right, VK::Clear})}},
      {"the buttons, none repeating while held",
       {At(0, Start, {VK::F1}), At(100, Start), At(200, 0), At(300, Back, {VK::Escape}),
        At(400, Back | Y, {VK::F2}), At(500, A, {VK::Clear}), At(600, A)}},
      {"a push of the stick and a sweep round without the centre is one turn",
       {Stick(0, 0, -1), Later(60, {VK::Up}), Stick(100, 1, 0), Stick(200, 0, 1), Stick(300, -1, 0),
        Stick(400, -0.7f, -0.7f), Stick(500, 0.4f, 0), Stick(600, 0, 0), Stick(700, 1, 0),
        Later(760, {VK::Right})}},
      {"the stick pushed into a corner", {Stick(0, 0.7f, 0.7f, {VK::Next}), Stick(50, 1, 1)}},
      {"the stick reaching its corner within the wait",
       {Stick(0, 0, -0.6f), Stick(20, 0.6f, -0.6f, {VK::Prior}), Stick(100, 0, 0)}},
      {"a flick and back is sent as it comes back; the next flick is another",
       {Stick(0, -1, 0), Stick(30, 0, 0, {VK::Left}), Stick(50, -1, 0),
        Stick(70, 0, 0, {VK::Left})}},
      {"within the push nothing, between push and centre no new push",
       {Stick(0, 0.45f, 0), Stick(10, 0, 0.3f), Stick(20, 0, 0)}},
      {"the wait across the clock's wrap",
       {At(0, Up), Later(59), At(80, Up | Right, {VK::Up}), Later(140, {VK::Right})},
       0xFFFFFFE0u},
  };
  for (const Script& s : scripts) {
    SCOPED_TRACE(s.what);
    // A fresh pad for each script, so a held button or a waiting direction does not run into the
    // next.
    PadKeys pad;
    PadState state;
    for (const Step& step : s.steps) {
      SCOPED_TRACE(step.ms);
      // The sum may wrap: with the start 32 ms before the wrap, step 59 gives time 27, and the
      // wait must still come out as 59 ms and not yet over.
      const uint32_t ms = s.start + step.ms;
      // Empty for each step, so a key sent at the wrong moment fails there even if the script's
      // total would match.
      Keys keys;
      if (step.expire) {
        pad.Expire(ms, keys);
      } else {
        state = {step.buttons, step.x, step.y};
        pad.Take(state, ms, keys);
      }
      EXPECT_EQ(keys, step.keys);
    }
  }
}

TEST(PadKeys, TheWaitIsToldAndAGonePadSendsNothing) {
  PadKeys pad;
  Keys keys;
  // Here -1 means that no direction is waiting.
  EXPECT_EQ(pad.WaitMs(0), -1);
  pad.Take({Pad::Left, 0, 0}, 1000, keys);
  EXPECT_EQ(pad.WaitMs(1000), PadKeys::kChordMs);
  // With a wait of 60 ms, 45 ms in leaves 15; once it is over the answer stays at 0 and does not
  // go negative.
  EXPECT_EQ(pad.WaitMs(1045), PadKeys::kChordMs - 45);
  EXPECT_EQ(pad.WaitMs(1200), 0);
  pad.Reset();
  EXPECT_EQ(pad.WaitMs(1200), -1);
  // Neither the time running out nor the release may send the Left that Reset dropped.
  pad.Expire(1200, keys);
  pad.Take({}, 1210, keys);
  EXPECT_TRUE(keys.empty());
}

}  // namespace
