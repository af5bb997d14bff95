#include <gtest/gtest.h>

#include "platform/VirtualKeys.h"
#include "platform/headless/Headless.h"
#include "support/TestSupport.h"

namespace {

// A game that has shown its title once, in a directory of known files.
struct TitleFixture : ::testing::Test {
  TitleFixture() {
    SeedGameFiles(dir);
    EXPECT_TRUE(h.Create(7));
    h.Tick();
    h.Window.TakeDrawn();
  }
  ScratchDir dir;
  HeadlessGame h;
};

enum class Event { Key, Tick, Paint };

struct FlowCase {
  const char* what;
  int32_t scene;
  int32_t phase;
  int32_t tickCount;
  Event event;
  uint16_t key;
  int32_t nextScene;
  bool drawn;
  bool terminated;
};

using SceneFlow = TitleFixture;

// Scene 1 needs a run behind it: F1 from the title makes one, and the countdown is skipped by
// setting Phase where a case needs the timed run.
void PutInScene(HeadlessGame& h, const FlowCase& c) {
  if (c.scene == Scenes::Run) {
    h.Key(VK::F1);
    h.Tick();
  }
  h.G.Scene = c.scene;
  h.G.Phase = c.phase;
  h.G.TickCount = c.tickCount;
  h.Window.TakeDrawn();
}

}  // namespace

TEST_F(SceneFlow, EachSceneAnswersEachEvent) {
  const FlowCase cases[] = {
      {"first tick draws the title", 0, 0, 0, Event::Tick, 0, 100, true, false},
      {"key before the title is drawn", 0, 0, 0, Event::Key, VK::Escape, 0, false, false},
      {"repaint before the title", 0, 0, 0, Event::Paint, 0, 0, false, false},
      {"F1 starts a run", 100, 0, 0, Event::Key, VK::F1, 1, true, false},
      {"F2 asks for the ranking", 100, 0, 0, Event::Key, VK::F2, -1, false, false},
      {"Esc ends the program, number rewritten", 100, 0, 0, Event::Key, VK::Escape, 100, true,
       true},
      {"other key rewrites the number", 100, 0, 0, Event::Key, 'A', 100, true, false},
      {"tick on the title", 100, 0, 0, Event::Tick, 0, 100, false, false},
      {"repaint of the title", 100, 0, 0, Event::Paint, 0, 100, true, false},
      {"tick draws the ranking", -1, 0, 0, Event::Tick, 0, -2, true, false},
      {"key while the ranking is due", -1, 0, 0, Event::Key, 'A', -1, false, false},
      {"any key leaves the ranking", -2, 0, 0, Event::Key, VK::F1, 0, false, false},
      {"Esc leaves the ranking", -2, 0, 0, Event::Key, VK::Escape, 0, false, false},
      {"tick on the ranking", -2, 0, 0, Event::Tick, 0, -2, false, false},
      {"repaint of the ranking", -2, 0, 0, Event::Paint, 0, -2, true, false},
      {"key in the game-over wait", -4, 2, 5, Event::Key, VK::Escape, -4, false, false},
      {"game-over wait counts", -4, 2, 5, Event::Tick, 0, -4, false, false},
      {"100th tick draws the title", -4, 2, 99, Event::Tick, 0, 100, true, false},
      {"repaint in the game-over wait", -4, 2, 5, Event::Paint, 0, -4, false, false},
      {"key in the goal wait", -3, 2, 5, Event::Key, VK::Up, -3, false, false},
      {"150th tick draws the ranking", -3, 2, 149, Event::Tick, 0, -2, true, false},
      {"repaint in the goal wait", -3, 2, 5, Event::Paint, 0, -3, false, false},
      {"F2 during a run is no turn", 1, 2, 0, Event::Key, VK::F2, 1, false, false},
      {"F1 during a run is no turn", 1, 2, 0, Event::Key, VK::F1, 1, false, false},
      {"Esc during the countdown", 1, 1, 5, Event::Key, VK::Escape, 1, false, false},
      {"Esc while timed gives up", 1, 2, 0, Event::Key, VK::Escape, -4, true, false},
      {"repaint of a run", 1, 2, 0, Event::Paint, 0, 1, true, false},
  };
  for (const FlowCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir caseDir;
    SeedGameFiles(caseDir);
    HeadlessGame game;
    ASSERT_TRUE(game.Create(3));
    game.Tick();
    PutInScene(game, c);
    switch (c.event) {
      case Event::Key: game.Key(c.key); break;
      case Event::Tick: game.Tick(); break;
      case Event::Paint: game.Paint(); break;
    }
    EXPECT_EQ(game.G.Scene, c.nextScene);
    EXPECT_EQ(game.Window.TakeDrawn(), c.drawn);
    EXPECT_EQ(game.Terminated, c.terminated);
    EXPECT_TRUE(game.Errors.empty());
  }
}

TEST_F(SceneFlow, StartUpLeavesLevelFiveAndDrawsNothingBeforeTheFirstTick) {
  ScratchDir caseDir;
  SeedGameFiles(caseDir);
  HeadlessGame game;
  ASSERT_TRUE(game.Create(1));
  EXPECT_EQ(game.G.Scene, 0);
  EXPECT_EQ(game.G.Level, 5);
  EXPECT_EQ(game.G.AppDir, caseDir.Path + "/");
  EXPECT_FALSE(game.Window.TakeDrawn());
  EXPECT_EQ(game.Pixel(10, 10), Color::ButtonFace);
}

TEST_F(SceneFlow, TheKeyThatStartsARunTakesNoTurn) {
  h.Key(VK::F1);
  EXPECT_EQ(h.G.Command, 10);
  EXPECT_EQ(h.G.Scene, 1);
  EXPECT_EQ(h.G.Phase, 1);
  EXPECT_EQ(h.G.TurnResult, -1);
  EXPECT_DOUBLE_EQ(h.G.BaseChance, 5 * 0.0006);
  EXPECT_EQ(h.G.PlayerX, 1073741823);
  EXPECT_EQ(h.G.PlayerY, 256);
  EXPECT_EQ(h.G.Stamina, 50);
  EXPECT_EQ(h.G.AnimFrame, 0);
}

TEST_F(SceneFlow, LevelStaysWithinOneToTen) {
  for (int n = 0; n < 7; ++n) h.Key(VK::Right);
  EXPECT_EQ(h.G.Level, 10);
  for (int n = 0; n < 12; ++n) h.Key(VK::Left);
  EXPECT_EQ(h.G.Level, 1);
  h.Key(VK::Numpad0 + 6);  // keypad 6 with Num Lock on is Right as well
  EXPECT_EQ(h.G.Level, 2);
  h.Key(VK::Oem1);  // the JIS colon key, right in the letter block
  EXPECT_EQ(h.G.Level, 3);
  h.Key('L');
  EXPECT_EQ(h.G.Level, 2);
}

TEST(SceneFlowErrors, MissingSheetStopsStartUpWithItsName) {
  ScratchDir dir;
  WriteEmptyRanking(dir.File("data.dat"));
  HeadlessGame game;
  EXPECT_FALSE(game.Create(1));
  ASSERT_EQ(game.Errors.size(), 1u);
  EXPECT_NE(game.Errors[0].find("gra.bmp"), std::string::npos);
  EXPECT_EQ(game.G.Level, 0);
  EXPECT_FALSE(game.Window.TakeDrawn());
}

TEST(SceneFlowErrors, MissingRankingIsReportedAndStartUpCompletes) {
  ScratchDir dir;
  WriteTestSheet(dir.File("gra.bmp"));
  HeadlessGame game;
  EXPECT_TRUE(game.Create(1));
  ASSERT_EQ(game.Errors.size(), 1u);
  EXPECT_EQ(game.Errors[0], "ファイルが見つかりません");
  EXPECT_EQ(game.G.Level, 5);
  game.Tick();
  EXPECT_EQ(game.G.Scene, 100);
}
