/*
 * Drives a headless game through the countdown before a run and through the waits after one,
 * checking pixels, state and whether a tick drew at all. The fixture stops just after F1 has
 * started a run, so a test's own tick number matches the countdown's. Time moves only when a test
 * advances the clock; ticks alone leave it standing.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "backends/headless/Headless.h"
#include "platform/VirtualKeys.h"
#include "presentation/Graphics.h"
#include "presentation/PlayScreen.h"
#include "presentation/Techniques.h"
#include "support/TestSupport.h"

namespace {

struct Countdown : ::testing::Test {
  Countdown() {
    SeedGameFiles(dir);
    EXPECT_TRUE(h.Create(11));
    h.Tick();
    h.Key(VK::F1);
    // Reading the drawn mark also clears it, so a later check sees only what was drawn in between.
    h.Window.TakeDrawn();
  }
  std::vector<TColor> Snapshot() const {
    return {h.Window.Pixels(), h.Window.Pixels() + 576 * 416};
  }
  // Declared before the game, so the directory outlives it on destruction.
  ScratchDir dir;
  HeadlessGame h{CodeGlyphs()};
};

// The column wraps and the row does not: with PlayerX at kStartX (column 3), view column 0 shows
// map column 57.
TColor TileUnder(const Game& g, int i, int j) {
  return TestTileColor(g.Map[(g.PlayerX - 6 + i) % 60][g.PlayerY - 6 + j]);
}

}  // namespace

TEST_F(Countdown, FirstTickDrawsTheViewAndStatus) {
  EXPECT_EQ(h.Pixel(5, 5), Color::Black);  // the frame alone so far
  h.Tick();
  EXPECT_EQ(h.G.TickCount, 1);
  EXPECT_EQ(h.Pixel(5, 5), TileUnder(h.G, 0, 0));
  EXPECT_EQ(h.Pixel(32 * 12 + 5, 32 * 12 + 5), TileUnder(h.G, 12, 12));
  EXPECT_EQ(h.Pixel(192 + 16, 192 + 16), TestFigureColor(4));  // the player, frame 0
}

TEST_F(Countdown, BannersOnTheirTicksAndNothingBetween) {
  h.Tick();
  const std::vector<TColor> view = Snapshot();
  for (int tick = 2; tick <= 70; ++tick) {
    SCOPED_TRACE(tick);
    const std::vector<TColor> before = Snapshot();
    h.Clock.Advance(33);
    h.Window.TakeDrawn();
    h.Tick();
    const char* text = tick == 10   ? "３"
                       : tick == 30 ? "２"
                       : tick == 50 ? "１"
                       : tick == 70 ? "Ｇｏ!"
                                    : nullptr;
    // A tick without a banner must draw nothing, not even the same picture again.
    if (!text) {
      EXPECT_FALSE(h.Window.TakeDrawn());
      continue;
    }
    // What the tick must have done: the nine tiles under the digits back (not before the
    // first banner), then the banner laid over what was there.
    TCanvas expected(576, 416, 0, h.Window.Glyphs());
    std::copy(before.begin(), before.end(), expected.Pixels());
    // The digits cover 96 by 96 pixels, view columns 5 to 7 and rows 2 to 4 at 32 pixels a cell.
    if (tick != 10)
      for (int y = 64; y < 160; ++y)
        for (int x = 160; x < 256; ++x) expected.SetPixel(x, y, view[y * 576 + x]);
    const bool go = tick == 70;
    TBitmap banner(go ? 190 : 80, 120, h.Window.Glyphs());
    ShowBanner(expected, banner, text, 120, Color::White, go ? 102 : 165, 54);
    int differing = 0;
    for (int y = 0; y < 416; ++y)
      for (int x = 0; x < 576; ++x)
        if (expected.Pixel(x, y) != h.Pixel(x, y)) ++differing;
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(h.G.Phase, go ? Phases::Timed : Phases::Countdown);
  }
  EXPECT_EQ(h.G.TickCount, 0);
  EXPECT_EQ(h.G.StartMs, static_cast<int32_t>(h.Clock.Now));
}

TEST_F(Countdown, ClockRunsFromTheTickAfterGo) {
  h.Tick(70);
  EXPECT_EQ(h.G.Phase, Phases::Timed);
  EXPECT_EQ(h.G.ElapsedCs, 0);
  h.Window.TakeDrawn();
  h.Tick();  // no time has passed: the clock stays as drawn
  EXPECT_FALSE(h.Window.TakeDrawn());
  h.Clock.Advance(40);
  h.Tick();
  EXPECT_EQ(h.G.ElapsedCs, 4);
  EXPECT_EQ(h.G.ShownCs, 4);
  EXPECT_TRUE(h.Window.TakeDrawn());
  // The 40 ms already passed are taken off, so the total is 612340 ms, or 61234 hundredths.
  h.Clock.Advance(61234 * 10 - 40);
  h.Tick();
  EXPECT_EQ(h.G.ElapsedCs, 61234);
}

TEST_F(Countdown, ClockDifferencesWrapWithTheThirtyTwoBitClock) {
  h.Clock.Now = 0xFFFFFF00u;
  // Seventy ticks end the countdown and one more runs the timed phase, all at the same clock
  // value.
  h.Tick(71);
  h.Clock.Advance(0x200);  // past the wrap of the 32-bit count
  h.Tick();
  // The count goes from 0xFFFFFF00 to 0x100, yet the difference is 512 ms, shown as 51 hundredths.
  EXPECT_EQ(h.G.ElapsedCs, 0x200 / 10);
}

TEST_F(Countdown, RepaintDuringTheCountdownShowsThePlayScreenWithoutTheDigit) {
  h.Tick(1);
  const std::vector<TColor> view = Snapshot();
  h.Tick(14);  // "３" is up
  h.Paint();
  EXPECT_EQ(Snapshot(), view);
  // Ticks 1, 14 and 15 add up to 30, the tick of the second digit.
  h.Tick(15);  // "２" comes on its own tick all the same
  EXPECT_TRUE(h.Window.TakeDrawn());
  EXPECT_NE(Snapshot(), view);
}

TEST(Waits, GameOverAndGoalLastExactlyTheirTicks) {
  ScratchDir dir;
  SeedGameFiles(dir);
  HeadlessGame h{CodeGlyphs()};
  ASSERT_TRUE(h.Create(2));
  h.Tick();
  for (auto [scene, ticks, next] : {std::tuple{-4, 100, 100}, std::tuple{-3, 150, -2}}) {
    // The scene is set by hand, so the tick count must be zeroed too; no goal is entered, which
    // leaves LastRank at 0.
    h.G.Scene = scene;
    h.G.TickCount = 0;
    h.Tick(ticks - 1);
    EXPECT_EQ(h.G.Scene, scene);
    for (int n = 0; n < 5; ++n) h.Key(VK::Escape);  // keys do not shorten a wait
    EXPECT_EQ(h.G.Scene, scene);
    h.Window.TakeDrawn();
    h.Tick();
    EXPECT_EQ(h.G.Scene, next);
    EXPECT_TRUE(h.Window.TakeDrawn());
  }
  EXPECT_EQ(h.G.LastRank, 0);
}
