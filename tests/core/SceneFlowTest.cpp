/*
 * Puts a headless game into a known scene, sends it one event and checks the scene it moves to,
 * whether it drew and whether it ended. Cases run on a new game in their own scratch directory,
 * and the set-up goes through start-up, the tick that draws the title, and then PutInScene. The
 * drawn flag is cleared just before the event, so what is read afterwards tells of that event
 * alone. The click test plays two games side by side, one clicked and one keyed, and compares
 * their state and screens. The last tests start without one of the two game files.
 */
#include <gtest/gtest.h>

#include <vector>

#include "backends/headless/Headless.h"
#include "platform/VirtualKeys.h"
#include "support/TestSupport.h"

namespace {

// A game that has shown its title once, in a directory of known files.
struct TitleFixture : ::testing::Test {
  // EXPECT rather than ASSERT, because the fatal macros return from the function and can't be used
  // in a constructor. The last call throws away the title's own drawing.
  TitleFixture() {
    SeedGameFiles(dir);
    EXPECT_TRUE(h.Create(7));
    h.Tick();
    h.Window.TakeDrawn();
  }
  // Declared before the game: members are destroyed in reverse order, so the directory outlives
  // the game that reads from it.
  ScratchDir dir;
  HeadlessGame h{CodeGlyphs()};
};

enum class Event { Key, Tick, Paint };

// The fields from scene to tickCount are the state set up, event and key are what is sent, and the
// rest is what must follow. The key counts only for Event::Key; the other rows hold 0 there.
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

// A run scene needs a run behind it: F1 from the title makes one, and the countdown is skipped by
// setting Phase where a case needs the timed run.
void PutInScene(HeadlessGame& h, const FlowCase& c) {
  // F1 starts a run only from the title, so the caller must have ticked the game once before this.
  if (c.scene == Scenes::Run) {
    h.Key(VK::F1);
    h.Tick();
  }
  // Written after the key and the tick, since F1 sets Scene and Phase itself. It leaves Phase at
  // Countdown, and a case that wants Timed would otherwise start in the countdown.
  h.G.Scene = c.scene;
  h.G.Phase = c.phase;
  h.G.TickCount = c.tickCount;
  // Forgets the drawing done by the set-up. Without this the rows that expect no drawing would
  // fail for every run scene, as F1 draws.
  h.Window.TakeDrawn();
}

// Every scene against the events it answers, in the scene machine's own names (a function,
// so that no member of the test fixture hides a bare name).
std::vector<FlowCase> FlowCases() {
  using namespace Scenes;
  using namespace Phases;
  using enum Event;
  // The Due scenes split a change in two: F2 only moves to RankingDue and draws nothing, and the
  // next tick draws and moves on to Ranking. The waits count ticks, so a row starts one short of
  // the end: 99 plus the one tick sent makes 100 and the title appears, while 5 plus one stays in
  // the wait.
  return {
      {"first tick draws the title", TitleDue, NotStarted, 0, Tick, 0, Title, true, false},
      {"key before the title is drawn", TitleDue, NotStarted, 0, Key, VK::Escape, TitleDue, false,
       false},
      {"repaint before the title", TitleDue, NotStarted, 0, Paint, 0, TitleDue, false, false},
      {"F1 starts a run", Title, NotStarted, 0, Key, VK::F1, Run, true, false},
      {"F2 asks for the ranking", Title, NotStarted, 0, Key, VK::F2, RankingDue, false, false},
      {"Esc ends the program, number rewritten", Title, NotStarted, 0, Key, VK::Escape, Title, true,
       true},
      {"other key rewrites the number", Title, NotStarted, 0, Key, 'A', Title, true, false},
      {"tick on the title", Title, NotStarted, 0, Tick, 0, Title, false, false},
      {"repaint of the title", Title, NotStarted, 0, Paint, 0, Title, true, false},
      {"tick draws the ranking", RankingDue, NotStarted, 0, Tick, 0, Ranking, true, false},
      {"key while the ranking is due", RankingDue, NotStarted, 0, Key, 'A', RankingDue, false,
       false},
      {"any key leaves the ranking", Ranking, NotStarted, 0, Key, VK::F1, TitleDue, false, false},
      {"Esc leaves the ranking", Ranking, NotStarted, 0, Key, VK::Escape, TitleDue, false, false},
      {"tick on the ranking", Ranking, NotStarted, 0, Tick, 0, Ranking, false, false},
      {"repaint of the ranking", Ranking, NotStarted, 0, Paint, 0, Ranking, true, false},
      {"key in the game-over wait", GameOverWait, Timed, 5, Key, VK::Escape, GameOverWait, false,
       false},
      {"game-over wait counts", GameOverWait, Timed, 5, Tick, 0, GameOverWait, false, false},
      {"100th tick draws the title", GameOverWait, Timed, 99, Tick, 0, Title, true, false},
      {"repaint in the game-over wait", GameOverWait, Timed, 5, Paint, 0, GameOverWait, false,
       false},
      {"key in the goal wait", GoalWait, Timed, 5, Key, VK::Up, GoalWait, false, false},
      {"150th tick draws the ranking", GoalWait, Timed, 149, Tick, 0, Ranking, true, false},
      {"repaint in the goal wait", GoalWait, Timed, 5, Paint, 0, GoalWait, false, false},
      {"F2 during a run is no turn", Run, Timed, 0, Key, VK::F2, Run, false, false},
      {"F1 during a run is no turn", Run, Timed, 0, Key, VK::F1, Run, false, false},
      {"Esc during the countdown", Run, Countdown, 5, Key, VK::Escape, Run, false, false},
      {"Esc while timed gives up", Run, Timed, 0, Key, VK::Escape, GameOverWait, true, false},
      {"repaint of a run", Run, Timed, 0, Paint, 0, Run, true, false},
  };
}

}  // namespace

// The fixture's own game is left alone here. A row may end the program or leave the title, so none
// may inherit the state of the row before.
TEST_F(SceneFlow, EachSceneAnswersEachEvent) {
  for (const FlowCase& c : FlowCases()) {
    SCOPED_TRACE(c.what);
    ScratchDir caseDir;
    SeedGameFiles(caseDir);
    HeadlessGame game{CodeGlyphs()};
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

// Creating the game must leave everything to the first tick. The pixel is checked besides the
// drawn flag, so that a surface painted without setting the flag is noticed too.
TEST_F(SceneFlow, StartUpLeavesLevelFiveAndDrawsNothingBeforeTheFirstTick) {
  ScratchDir caseDir;
  SeedGameFiles(caseDir);
  HeadlessGame game{CodeGlyphs()};
  ASSERT_TRUE(game.Create(1));
  EXPECT_EQ(game.G.Scene, Scenes::TitleDue);
  EXPECT_EQ(game.G.Level, 5);
  EXPECT_EQ(game.G.AppDir, caseDir.Path + "/");
  EXPECT_FALSE(game.Window.TakeDrawn());
  EXPECT_EQ(game.Pixel(10, 10), Color::ButtonFace);
}

// F1 is recorded as the Start command, yet the result stays NoTurn, so a run begins with its full
// stamina and the player on the starting cell.
TEST_F(SceneFlow, TheKeyThatStartsARunTakesNoTurn) {
  h.Key(VK::F1);
  EXPECT_EQ(h.G.Command, Commands::Start);
  EXPECT_EQ(h.G.Scene, Scenes::Run);
  EXPECT_EQ(h.G.Phase, Phases::Countdown);
  EXPECT_EQ(h.G.TurnResult, TurnResults::NoTurn);
  EXPECT_DOUBLE_EQ(h.G.BaseChance, 5 * 0.0006);
  // This is 2^30 - 1, half the largest int32_t, which leaves room to walk far left or right
  // without overflow or a negative column.
  EXPECT_EQ(h.G.PlayerX, 1073741823);
  EXPECT_EQ(h.G.PlayerY, 256);
  EXPECT_EQ(h.G.Stamina, 50);
  EXPECT_EQ(h.G.AnimFrame, 0);
}

// From level 5, seven steps right would give 12 and must stop at 10; twelve steps left would then
// give -2 and must stop at 1. The single presses after that start from 1, so a key that does
// nothing shows up as a wrong number.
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

// A click sends the key it stands for through the same handler: each case's game ends as its
// twin does after that key (or after nothing, where the click is no key).
TEST_F(SceneFlow, AClickActsAsTheKeyItLandsOn) {
  using Scenes::Title, Scenes::Ranking, Scenes::GameOverWait;
  // A name in the block hides the Run member that the fixture inherits from ::testing::Test.
  constexpr int32_t Run = Scenes::Run;
  struct Case {
    const char* what;
    int32_t scene;
    int x, y;
    uint16_t key;  // what the click sends, 0 for nothing
  } cases[] = {
      {"F1's cap", Title, 417, 372, VK::F1},
      {"F1's words", Title, 500, 375, VK::F1},
      {"F2's cap", Title, 472, 400, VK::F2},
      {"F2's words, the middle of its key", Title, 506, 400, VK::F2},
      {"Esc's cap", Title, 40, 400, VK::Escape},
      {"Esc's words", Title, 200, 400, VK::Escape},
      {"F4's cap", Title, 257, 400, VK::F4},
      {"F4's words", Title, 300, 400, VK::F4},
      {"F3's cap", Title, 360, 400, VK::F3},
      {"F3's words", Title, 417, 400, VK::F3},
      {"between Esc's words and F4", Title, 233, 400, 0},
      {"between F4's words and F3", Title, 336, 400, 0},
      {"between F3's words and F2", Title, 448, 400, 0},
      {"past F2's words", Title, 565, 400, 0},
      {"left", Title, 279, 372, VK::Left},
      {"right", Title, 309, 372, VK::Right},
      {"the picture away from the keys", Title, 288, 100, 0},
      {"the level number", Title, 180, 372, 0},
      {"the view during a run", Run, 200, 200, 0},
      {"the ranking, anywhere", Ranking, 5, 5, VK::Return},
      {"the game over's wait", GameOverWait, 200, 200, VK::Return},
  };
  // Both games get the same seed and the same set-up, so any difference in their screens comes
  // from the click.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir caseDir;
    SeedGameFiles(caseDir);
    HeadlessGame clicked{CodeGlyphs()}, keyed{CodeGlyphs()};
    for (HeadlessGame* g : {&clicked, &keyed}) {
      ASSERT_TRUE(g->Create(3));
      g->Tick();
      // PutInScene reads only the scene, the phase and the tick count; the event and the expected
      // results are fillers.
      PutInScene(*g, {c.what, c.scene, Phases::Timed, 0, Event::Key, 0, 0, false, false});
    }
    EXPECT_EQ(clicked.Point(c.x, c.y), c.key);
    // For a click that stands for no key the twin gets no input, which makes it the picture of a
    // game left untouched.
    if (c.key != 0) keyed.Key(c.key);
    EXPECT_EQ(clicked.Window.TakeDrawn(), keyed.Window.TakeDrawn());
    // and again after the tick that draws what the key asked for
    for (int tick = 0; tick < 2; ++tick) {
      EXPECT_EQ(clicked.G.Scene, keyed.G.Scene);
      EXPECT_EQ(clicked.G.Level, keyed.G.Level);
      EXPECT_EQ(clicked.Terminated, keyed.Terminated);
      EXPECT_EQ(clicked.Screen, keyed.Screen);
      // F2 shows why a tick is needed: right after the key both games are in RankingDue with the
      // title still on the screen, and the ranking is drawn only now.
      clicked.Tick();
      keyed.Tick();
    }
  }
}

// Not on the fixture, whose constructor needs a start-up that succeeds. The ranking is present, so
// the sheet is the only thing missing. Level is still 0, which shows that start-up stopped before
// it set the level to 5.
TEST(SceneFlowErrors, MissingSheetStopsStartUpWithItsName) {
  ScratchDir dir;
  WriteEmptyRanking(dir.File("data.dat"));
  HeadlessGame game{CodeGlyphs()};
  EXPECT_FALSE(game.Create(1));
  ASSERT_EQ(game.Errors.size(), 1u);
  EXPECT_NE(game.Errors[0].find("gra.bmp"), std::string::npos);
  EXPECT_EQ(game.G.Level, 0);
  EXPECT_FALSE(game.Window.TakeDrawn());
}

// Unlike the sheet, a missing ranking is no reason to stop: the message is kept in Errors, Create
// returns true, and the first tick still brings the title.
TEST(SceneFlowErrors, MissingRankingIsReportedAndStartUpCompletes) {
  ScratchDir dir;
  WriteTestSheet(dir.File("gra.bmp"));
  HeadlessGame game{CodeGlyphs()};
  EXPECT_TRUE(game.Create(1));
  ASSERT_EQ(game.Errors.size(), 1u);
  EXPECT_EQ(game.Errors[0], "ファイルが見つかりません");
  EXPECT_EQ(game.G.Level, 5);
  game.Tick();
  EXPECT_EQ(game.G.Scene, Scenes::Title);
}
