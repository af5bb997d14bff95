// The host against a back end that writes down what it is asked, in order: when a present
// comes and of what (the changed areas after a handler, the whole as a repair after every
// repaint, before a box), what a failed handler leaves, what a repaint of a damaged area may
// change, and when the timer's ticks run.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "backends/Host.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "platform/VirtualKeys.h"
#include "records/RecordsCalls.h"
#include "records/SystemFiles.h"
#include "state/Game.h"
#include "support/TestSupport.h"

namespace {

// Writes each call as one line, in the order the host makes them, so that a test can compare whole
// sequences.
struct LoggingBackEnd : HostBackEnd {
  explicit LoggingBackEnd(const TCanvas& w) : window(w) {}
  void Present(const std::vector<TRect>& a, PresentKind kind) override {
    // A repair is logged as such whatever its size. For other presents, one rectangle over the
    // whole client area counts as all, and several that together cover it still count as part.
    const bool whole = a.size() == 1 && a[0].Left == 0 && a[0].Top == 0 &&
                       a[0].Right == kClientWidth && a[0].Bottom == kClientHeight;
    log.push_back(kind == PresentKind::Repair ? "repair" : whole ? "present all" : "present part");
    areas = a;
    // A copy taken at this moment, as the canvas may be drawn on afterwards; it tells what was on
    // show when a box came up.
    presented.assign(window.Pixels(), window.Pixels() + size_t(kClientWidth) * kClientHeight);
  }
  void ShowErrorBox(const std::string& message) override { log.push_back("box " + message); }
  void Terminate() override { log.push_back("terminate"); }
  void HandlerDone() override { log.push_back("done"); }
  // Empties the log as it hands it over, so each check sees only what came since the last one.
  std::vector<std::string> Take() { return std::exchange(log, {}); }
  const TCanvas& window;
  std::vector<std::string> log;
  std::vector<uint32_t> presented;
  std::vector<TRect> areas;
};

std::vector<uint32_t> PixelsOf(const TCanvas& c) {
  return {c.Pixels(), c.Pixels() + size_t(c.Width()) * c.Height()};
}

using Log = std::vector<std::string>;

// Members are built in the order they stand: the host is given those above it and so comes last,
// to be built after them and destroyed before them.
struct HostFixture : ::testing::Test {
  HostFixture() : host(window, rng, clock, files, backEnd) {}
  ScratchDir dir;
  TCanvas window{kClientWidth, kClientHeight, Color::ButtonFace, &CodeGlyphs()};
  RandomGenerator rng;
  ManualClock clock;
  SystemFiles files;
  LoggingBackEnd backEnd{window};
  Host host;
};

// Unlike the other tests this one puts no game files into the scratch folder, which is what makes
// Create fail. Only the start of the box's line is compared, not its message.
TEST_F(HostFixture, AFailedCreateGoesToTheBoxAloneAndReportsFalse) {
  EXPECT_FALSE(host.Create());
  const Log log = backEnd.Take();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("box ", 0), 0u) << "the box, with no present and no HandlerDone";
}

TEST_F(HostFixture, PresentsFollowChangedPixelsAndRepaintsOnceTheScreenIsShown) {
  SeedGameFiles(dir);
  ASSERT_TRUE(host.Create());
  host.Tick();  // draws the title before the screen is up
  EXPECT_EQ(backEnd.Take(), (Log{"done"})) << "no present before Shown";
  host.Shown(false);
  EXPECT_EQ(backEnd.Take(), (Log{"present all"})) << "the title drawn before Shown";
  host.Shown(false);
  EXPECT_EQ(backEnd.Take(), (Log{})) << "nothing drawn since";
  host.Shown(true);
  EXPECT_EQ(backEnd.Take(), (Log{"repair"}));

  struct {
    const char* what;
    void (*event)(Host&);
    Log log;
  } const cases[] = {
      {"a tick that draws nothing", [](Host& h) { h.Tick(); }, {"done"}},
      {"a key that changes the level", [](Host& h) { h.Key(VK::Right); }, {"present part", "done"}},
      {"a key without meaning redraws the level as it was", [](Host& h) { h.Key('Z'); }, {"done"}},
      {"a repaint", [](Host& h) { h.Paint(); }, {"repair", "done"}},
      {"Esc on the title, the level as it was",
       [](Host& h) { h.Key(VK::Escape); },
       {"terminate", "done"}},
  };
  // The rows share one host and run in order, each starting from the screen the last one left;
  // Esc, which asks to terminate, comes last.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.event(host);
    EXPECT_EQ(backEnd.Take(), c.log);
  }
}

TEST_F(HostFixture, WhatChangesIsWithinThePresentedAreas) {
  SeedGameFiles(dir);
  ASSERT_TRUE(host.Create());
  host.Shown(true);
  host.Tick();
  for (const uint16_t key : {uint16_t(VK::Left), uint16_t(VK::F1)}) {
    SCOPED_TRACE(key);
    const std::vector<uint32_t> before = PixelsOf(window);
    backEnd.Take();
    // Should the key present nothing, no areas are left from before and every changed pixel counts
    // as outside.
    backEnd.areas.clear();
    host.Key(key);
    const std::vector<uint32_t> after = PixelsOf(window);
    int changed = 0, outside = 0;
    for (int y = 0; y < kClientHeight; ++y)
      for (int x = 0; x < kClientWidth; ++x) {
        if (before[size_t(y) * kClientWidth + x] == after[size_t(y) * kClientWidth + x]) continue;
        ++changed;
        bool in = false;
        for (const TRect& r : backEnd.areas)
          in = in || (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom);
        outside += !in;
      }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(outside, 0) << "changed pixels left off the screen";
    EXPECT_LE(backEnd.areas.size(), size_t(TCanvas::kMaxDirty));
  }
}

TEST_F(HostFixture, ARepaintInAScreenThatDrawsNothingStillPresents) {
  SeedGameFiles(dir);
  ASSERT_TRUE(host.Create());
  host.Shown(true);
  host.State().Scene = Scenes::GameOverWait;
  backEnd.Take();
  // Takes away any mark of earlier drawing, so the repair below can come only from the repaint
  // itself.
  window.TakeDrawn();
  host.Paint();
  EXPECT_EQ(backEnd.Take(), (Log{"repair", "done"}));
}

TEST_F(HostFixture, AFailedSaveIsPresentedBeforeItsBoxAndTheGameGoesOn) {
  WriteTestSheet(dir.File("gra.bmp"));
  WriteEmptyRanking(dir.File("data.dat"));
  ASSERT_TRUE(host.Create());
  rng.Seed(44);
  host.Shown(true);
  host.Tick();
  host.Key(VK::F1);
  // Enough ticks to pass the countdown that F1 starts; the assertion on the phase guards this.
  for (int n = 0; n < 70; ++n) host.Tick();
  Game& g = host.State();
  ASSERT_EQ(g.Phase, Phases::Timed);
  // Rows 6 to 256 are open and the player stands in row 7, so one step up reaches row 6, the last
  // before the wall and the goal. Without enemies or spawn chances nothing can block that step.
  for (auto& column : g.Map)
    for (int y = 0; y < kMapRows; ++y) column[y] = y < 6 || y > 256 ? 0 : 2;
  std::memset(g.Enemies, 0, sizeof g.Enemies);
  g.BaseChance = 0;
  g.PlayerY = 7;
  // RecordsSystem is shared by the whole program, so it is put back straight after the key, before
  // any assertion that could leave the test early.
  const RecordsCalls saved = RecordsSystem;
  // Every write fails as on a full disk: the comma expression sets errno first and then returns
  // -1.
  RecordsSystem.Write = [](int, const void*, size_t) -> ssize_t { return errno = ENOSPC, -1; };
  backEnd.Take();
  host.Key(VK::Up);
  RecordsSystem = saved;
  const Log log = backEnd.Take();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "present part");
  EXPECT_EQ(log[1].rfind("box ", 0), 0u);
  EXPECT_EQ(log[2], "done") << "no second present: nothing drawn after the box";
  EXPECT_EQ(g.Scene, Scenes::Ranking)
      << "the handler's rest, the goal wait after the save, skipped";
  const std::vector<uint32_t> now(window.Pixels(),
                                  window.Pixels() + size_t(kClientWidth) * kClientHeight);
  EXPECT_EQ(backEnd.presented, now) << "the box stood over the goal screen as drawn";
}

TEST_F(HostFixture, ARepaintOfADamagedAreaChangesNothingOutsideIt) {
  SeedGameFiles(dir);
  ASSERT_TRUE(host.Create());
  host.Shown(true);
  host.Tick();
  // A screen FormPaint would overwrite everywhere: all of it one colour.
  window.Brush.Color = Color::Red;
  // Pen and brush alike, or the rectangle's border could keep another colour and count as
  // repainted.
  window.Pen.Color = Color::Red;
  window.Rectangle(0, 0, kClientWidth, kClientHeight);
  const TRect area{100, 50, 300, 120};
  backEnd.Take();
  host.Paint(area);
  EXPECT_EQ(backEnd.Take(), (Log{"repair", "done"}));
  int changedInside = 0, changedOutside = 0;
  for (int y = 0; y < kClientHeight; ++y)
    for (int x = 0; x < kClientWidth; ++x) {
      // The right and bottom bounds lie outside: the area holds x 100 to 299 and y 50 to 119.
      const bool inside = x >= area.Left && x < area.Right && y >= area.Top && y < area.Bottom;
      (inside ? changedInside : changedOutside) += window.Pixel(x, y) != Color::Red;
    }
  EXPECT_EQ(changedOutside, 0);
  EXPECT_GT(changedInside, 0) << "the title repainted inside the area";
  // An area that covers the canvas, or none, repaints the whole.
  for (const TRect whole : {TRect{}, TRect{-5, -5, kClientWidth + 5, kClientHeight + 5}}) {
    window.Rectangle(0, 0, kClientWidth, kClientHeight);
    host.Paint(whole);
    // Both points lie outside the small area repainted first, so they show that its limit no
    // longer holds.
    EXPECT_NE(window.Pixel(5, 5), Color::Red);
    EXPECT_NE(window.Pixel(kClientWidth - 5, kClientHeight - 5), Color::Red);
  }
}

}  // namespace
