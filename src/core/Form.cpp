/*
 * Turns key presses, timer ticks and repaints into game steps, with G.Scene choosing what a
 * handler does. In a run one key plays a whole turn: player, enemies, spawning, drawing. Keys only
 * mark the ranking or the title as due, and the next Timer1Timer draws it. FormCreate has to run
 * first, as it loads the graphics and the ranking.
 */
#include "core/Form.h"

#include <string>

#include "core/EndOfRun.h"
#include "core/EnemyPass.h"
#include "core/FrameTick.h"
#include "core/KeyTable.h"
#include "core/NewGame.h"
#include "core/PlayerTurn.h"
#include "platform/Application.h"
#include "platform/FileError.h"
#include "platform/GameFiles.h"
#include "platform/Random.h"
#include "platform/VirtualKeys.h"
#include "presentation/PlayScreen.h"
#include "presentation/RankingScreen.h"
#include "presentation/TitleScreen.h"

TForm1::TForm1(TCanvas& window, RandomGenerator& rng, MsClock& clock, AppServices& app,
               GameFiles& files) {
  G.Canvas = &window;
  G.Gfx = &Gfx;
  G.Rng = &rng;
  G.Clock = &clock;
  G.App = &app;
  G.Files = &files;
}

void TForm1::FormCreate() {
  G.Rng->Randomize();
  G.AppDir = G.Files->CurrentDir();
  if (G.AppDir.empty() || G.AppDir.back() != '/') G.AppDir += '/';
  LoadGraphics(Gfx, *G.Files, G.AppDir + "gra.bmp", G.Canvas->Glyphs());
  FillDirFrames(G);
  // A ranking that cannot be read is reported, and the game starts all the same.
  try {
    G.Files->LoadRecords(G.AppDir + "data.dat", G.RankTimes, G.RankLevels);
  } catch (const FileError& e) {
    G.App->ShowError(e.what());
  }
  G.Level = 5;
}

void TForm1::FormKeyDown(uint16_t key) {
  G.Command = DecodeKey(key);
  if (key == VK::F1 && G.Scene == Scenes::Title) {
    G.Command = Commands::Start;
    // Level 5 gives 0.003 per edge cell and turn, level 10 gives 0.006.
    G.BaseChance = G.Level * 0.0006;
    G.Scene = Scenes::SettingUp;
  }
  if (key == VK::F2 && G.Scene == Scenes::Title) G.Scene = Scenes::RankingDue;
  if (key == VK::Escape && G.Scene == Scenes::Title) G.App->Terminate();
  if (key == VK::Escape && G.Scene == Scenes::Run) G.Command = Commands::EndRun;
  if (G.Scene == Scenes::Ranking) G.Scene = Scenes::TitleDue;
  if (G.Scene == Scenes::Title) TitleStage();
  // NewGame sets Scenes::Run, so the same key enters the block below, where the countdown makes
  // PlayerTurn report NoTurn.
  if (G.Command == Commands::Start) NewGame(G);
  if (G.Scene == Scenes::Run) {
    PlayerTurn(G);
    if (G.TurnResult == TurnResults::NoTurn) return;
    EnemyPass(G);
    SpawnEnemies(G);
    DrawView(G);
    if (G.TurnResult == TurnResults::Blow) DrawBumpFrame(G);
    DrawStatus(G);
    // Only a hit in EnemyPass leaves EndRun here, since Escape has already returned with NoTurn.
    // Hits cost nothing on the goal row, so one turn cannot both lose and reach the goal.
    if (G.Command == Commands::EndRun && G.Phase != Phases::Countdown) GameOver(G, false);
    if (G.PlayerY == kGoalRow) ReachGoal(G);
  }
}

void TForm1::TitleStage() {
  if (G.Command == Commands::Right) {
    G.Level += 1;
    // At level 10 the step to 11 is taken back and no icon is drawn.
    if (G.Level <= 10)
      DrawLevelIconAdded(G);
    else
      G.Level = 10;
  }
  if (G.Command == Commands::Left) {
    G.Level -= 1;
    if (G.Level == 0) G.Level = 1;
    DrawLevelIconRemoved(G);
  }
  DrawLevelNumber(G);
}

void TForm1::Timer1Timer() {
  // TickCount starts at 0, cleared by CountdownStep when the clock began. On the 100th tick the
  // TitleDue check below draws the title at once.
  if (G.Scene == Scenes::GameOverWait) {
    G.TickCount += 1;
    if (G.TickCount == 100) G.Scene = Scenes::TitleDue;
  }
  if (G.Scene == Scenes::GoalWait) {
    G.TickCount += 1;
    if (G.TickCount == 150) G.Scene = Scenes::RankingDue;
  }
  if (G.Scene == Scenes::RankingDue) {
    DrawRanking(G);
    G.Scene = Scenes::Ranking;
    G.LastRank = 0;
  }
  if (G.Scene == Scenes::TitleDue) {
    DrawTitle(G);
    G.Scene = Scenes::Title;
  }
  // ClockStep stands first, so the tick that ends the countdown does not also step the clock.
  if (G.Scene == Scenes::Run && G.Phase == Phases::Timed) ClockStep(G);
  if (G.Scene == Scenes::Run && G.Phase == Phases::Countdown) CountdownStep(G);
}

void TForm1::FormPaint() {
  if (G.Scene == Scenes::Ranking) DrawRanking(G);
  if (G.Scene == Scenes::Title) PaintTitle(G);
  if (G.Scene == Scenes::Run) PaintPlayScreen(G);
}
