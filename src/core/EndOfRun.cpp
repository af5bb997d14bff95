#include "core/EndOfRun.h"

#include <cstdio>
#include <string>

#include "platform/Clock.h"
#include "platform/GameFiles.h"
#include "presentation/Graphics.h"
#include "presentation/PlayScreen.h"
#include "presentation/Techniques.h"

namespace {

// Texts of the end of a run, together so its words read in one place.
constexpr const char* kGameOverText = "Ｇａｍｅ Ｏｖｅｒ";
constexpr const char* kGoalText = "!！ Ｇｏａｌ ！!";
constexpr const char* kClearTimeLabel = " クリアタイム ： ";
constexpr const char* kRankedText = "位にランクインしました！";

}  // namespace

void GameOver(Game& g, bool redrawBand) {
  // The band covers the "Ｇｏ!" glyphs, still up when the player gives up before a first turn.
  if (redrawBand) DrawCellBlock(g, 3, 9, 2, 4);
  ShowBanner(*g.Canvas, g.Gfx->OverBanner, kGameOverText, 48, Color::Red, 80, 100);
  g.Scene = Scenes::GameOverWait;
  g.TurnResult = TurnResults::NoTurn;
}

void ReachGoal(Game& g) {
  g.Scene = Scenes::Ranking;
  const int32_t t = MsBetween(g.Clock->NowMs(), g.StartMs) / 10;
  g.ElapsedCs = t;
  ShowBanner(*g.Canvas, g.Gfx->GoalBanner, kGoalText, 48, Color::Red, 76, 100);
  const int32_t place = FindPlace(g, g.Level, t);

  TCanvas& c = *g.Canvas;
  c.Font.Height = 20;
  c.Font.Color = Color::White;
  c.Pen.Color = Color::Black;
  c.Brush.Color = Color::Black;
  c.Rectangle(80, 254, 352, place <= kRankCount ? 336 : 306);
  const std::string line = std::string(kClearTimeLabel) + std::string(FormatTime(t).FullTime());
  c.TextOut(92, 270, line);
  g.LastRank = place;
  if (place <= kRankCount) {
    char ranked[64];
    std::snprintf(ranked, sizeof ranked, "%d%s", place, kRankedText);
    c.TextOut(100, 300, ranked);
    InsertRecord(g, place, g.Level, t);
  }
  g.Files->SaveRecords(g.AppDir + "data.dat", g.RankTimes, g.RankLevels);
  g.Scene = Scenes::GoalWait;
}

int32_t FindPlace(const Game& g, int32_t level, int32_t time) {
  int32_t place = kRankCount + 1;
  for (int n = kRankCount; n >= 1; --n) {
    const int32_t ln = g.RankLevels[n - 1];
    const int32_t tn = g.RankTimes[n - 1];
    if (ln < level || (ln == level && tn >= time)) place = n;
  }
  return place;
}

void InsertRecord(Game& g, int32_t place, int32_t level, int32_t time) {
  for (int k = kRankCount - 1; k >= place; --k) {
    g.RankLevels[k] = g.RankLevels[k - 1];
    g.RankTimes[k] = g.RankTimes[k - 1];
  }
  g.RankLevels[place - 1] = level;
  g.RankTimes[place - 1] = time;
}
