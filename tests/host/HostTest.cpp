// The host loop against a back end that writes down what it is asked, in order: when a
// present comes (after drawing, after every repaint, before a box), what a failed handler
// leaves, and what a repaint of a damaged area may change.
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
#include "state/Game.h"
#include "support/TestSupport.h"

namespace {

struct LoggingBackEnd : HostBackEnd {
  explicit LoggingBackEnd(const TCanvas& w) : window(w) {}
  void Present() override {
    log.push_back("present");
    presented.assign(window.Pixels(), window.Pixels() + size_t(kClientWidth) * kClientHeight);
  }
  void ShowErrorBox(const std::string& message) override { log.push_back("box " + message); }
  void Terminate() override { log.push_back("terminate"); }
  void HandlerDone() override { log.push_back("done"); }
  std::vector<std::string> Take() { return std::exchange(log, {}); }
  const TCanvas& window;
  std::vector<std::string> log;
  std::vector<uint32_t> presented;
};

using Log = std::vector<std::string>;

struct HostFixture : ::testing::Test {
  explicit HostFixture(HostScreen screen = HostScreen::Presented)
      : host(window, &BlockGlyphs(), rng, clock, backEnd, screen) {}
  ScratchDir dir;
  TCanvas window{kClientWidth, kClientHeight, Color::ButtonFace, &BlockGlyphs()};
  RandomGenerator rng;
  ManualClock clock;
  LoggingBackEnd backEnd{window};
  Host host;
};

TEST_F(HostFixture, AFailedCreateGoesToTheBoxAloneAndReportsFalse) {
  EXPECT_FALSE(host.Create());
  const Log log = backEnd.Take();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("box ", 0), 0u) << "the box, with no present and no HandlerDone";
}

TEST_F(HostFixture, PresentsFollowDrawingAndRepaintsOnceTheScreenIsShown) {
  SeedGameFiles(dir);
  ASSERT_TRUE(host.Create());
  host.Tick();  // draws the title before the screen is up
  EXPECT_EQ(backEnd.Take(), (Log{"done"})) << "no present before Shown";
  host.Shown(false);
  EXPECT_EQ(backEnd.Take(), (Log{"present"})) << "what was drawn before Shown";
  host.Shown(false);
  EXPECT_EQ(backEnd.Take(), (Log{})) << "nothing drawn since";
  host.Shown(true);
  EXPECT_EQ(backEnd.Take(), (Log{"present"}));

  struct {
    const char* what;
    void (*event)(Host&);
    Log log;
  } const cases[] = {
      {"a tick that draws nothing", [](Host& h) { h.Tick(); }, {"done"}},
      {"a key that draws", [](Host& h) { h.Key(VK::Right); }, {"present", "done"}},
      {"a key without meaning still redraws the level",
       [](Host& h) { h.Key('Z'); },
       {"present", "done"}},
      {"a repaint", [](Host& h) { h.Paint(); }, {"present", "done"}},
      {"Esc on the title", [](Host& h) { h.Key(VK::Escape); }, {"terminate", "present", "done"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.event(host);
    EXPECT_EQ(backEnd.Take(), c.log);
  }
}

TEST_F(HostFixture, ARepaintInAScreenThatDrawsNothingStillPresents) {
  SeedGameFiles(dir);
  ASSERT_TRUE(host.Create());
  host.Shown(true);
  host.Form.G.Scene = Scenes::GameOverWait;
  backEnd.Take();
  window.TakeDrawn();
  host.Paint();
  EXPECT_EQ(backEnd.Take(), (Log{"present", "done"}));
}

TEST_F(HostFixture, AFailedSaveIsPresentedBeforeItsBoxAndTheGameGoesOn) {
  WriteTestSheet(dir.File("gra.bmp"));
  WriteEmptyRanking(dir.File("data.dat"));
  ASSERT_TRUE(host.Create());
  rng.Seed(44);
  host.Shown(true);
  host.Tick();
  host.Key(VK::F1);
  for (int n = 0; n < 70; ++n) host.Tick();
  Game& g = host.Form.G;
  ASSERT_EQ(g.Phase, Phases::Timed);
  for (auto& column : g.Map)
    for (int y = 0; y < kMapRows; ++y) column[y] = y < 6 || y > 256 ? 0 : 2;
  std::memset(g.Enemies, 0, sizeof g.Enemies);
  g.BaseChance = 0;
  g.PlayerY = 7;
  const RecordsCalls saved = RecordsSystem;
  RecordsSystem.Write = [](int, const void*, size_t) -> ssize_t { return errno = ENOSPC, -1; };
  backEnd.Take();
  host.Key(VK::Up);
  RecordsSystem = saved;
  const Log log = backEnd.Take();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "present");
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
  window.Pen.Color = Color::Red;
  window.Rectangle(0, 0, kClientWidth, kClientHeight);
  const TRect area{100, 50, 300, 120};
  backEnd.Take();
  host.Paint(area);
  EXPECT_EQ(backEnd.Take(), (Log{"present", "done"}));
  int changedInside = 0, changedOutside = 0;
  for (int y = 0; y < kClientHeight; ++y)
    for (int x = 0; x < kClientWidth; ++x) {
      const bool inside = x >= area.Left && x < area.Right && y >= area.Top && y < area.Bottom;
      (inside ? changedInside : changedOutside) += window.Pixel(x, y) != Color::Red;
    }
  EXPECT_EQ(changedOutside, 0);
  EXPECT_GT(changedInside, 0) << "the title repainted inside the area";
  // An area that covers the canvas, or none, repaints the whole.
  for (const TRect whole : {TRect{}, TRect{-5, -5, kClientWidth + 5, kClientHeight + 5}}) {
    window.Rectangle(0, 0, kClientWidth, kClientHeight);
    host.Paint(whole);
    EXPECT_NE(window.Pixel(5, 5), Color::Red);
    EXPECT_NE(window.Pixel(kClientWidth - 5, kClientHeight - 5), Color::Red);
  }
}

struct CanvasScreen : HostFixture {
  CanvasScreen() : HostFixture(HostScreen::Canvas) {}
};

TEST_F(CanvasScreen, NothingIsPresentedAndTheDrawnFlagStaysForTheCaller) {
  SeedGameFiles(dir);
  ASSERT_TRUE(host.Create());
  host.Shown(true);
  host.Tick();
  host.Paint();
  EXPECT_EQ(backEnd.Take(), (Log{"done", "done"}));
  EXPECT_TRUE(window.TakeDrawn());
}

}  // namespace
