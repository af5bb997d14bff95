#include "core/EndOfRun.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/FileError.h"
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
constexpr const char* kNotSavedText =
    "この記録は保存されていません。次のゴールでもう一度保存します。";
constexpr const char* kKeptBefore = "読めなかった記録のファイルを ";
constexpr const char* kKeptAfter = " として残し、記録を新しい data.dat に保存しました。";

// A run ranks ahead of another at a higher level, or at the same level in no more time.
bool RanksAhead(int32_t level, int32_t time, int32_t otherLevel, int32_t otherTime) {
  return otherLevel < level || (otherLevel == level && otherTime >= time);
}

// Keeps a ranked run until a save has put it into the file; with no room left, it takes the
// place of the weakest kept run it beats, as only the best twenty can ever be written.
void KeepUnsaved(Game& g, int32_t level, int32_t time) {
  int slot = g.UnsavedCount;
  if (slot == kRankCount) {
    slot = 0;
    for (int k = 1; k < kRankCount; ++k)
      if (RanksAhead(g.UnsavedLevels[slot], g.UnsavedTimes[slot], g.UnsavedLevels[k],
                     g.UnsavedTimes[k]))
        slot = k;
    if (!RanksAhead(level, time, g.UnsavedLevels[slot], g.UnsavedTimes[slot])) return;
  } else {
    g.UnsavedCount += 1;
  }
  g.UnsavedLevels[slot] = level;
  g.UnsavedTimes[slot] = time;
}

// This copy's runs whose save failed, entered into a ranking read anew from the file.
void EnterUnsaved(Game& g) {
  for (int k = 0; k < g.UnsavedCount; ++k) {
    const int32_t place = FindPlace(g, g.UnsavedLevels[k], g.UnsavedTimes[k]);
    if (place <= kRankCount) InsertRecord(g, place, g.UnsavedLevels[k], g.UnsavedTimes[k]);
  }
}

// The goal's result box and place, drawn over the view, and the run entered into the ranking.
void EnterRun(Game& g, int32_t t) {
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
    KeepUnsaved(g, g.Level, t);
  }
}

}  // namespace

void GameOver(Game& g, bool redrawBand) {
  // The band covers the "Ｇｏ!" glyphs, still up when the player gives up before a first turn.
  if (redrawBand) DrawCellBlock(g, 3, 9, 2, 4);
  ShowBanner(*g.Canvas, g.Gfx->OverBanner, kGameOverText, 48, Color::Red, 80, 100);
  g.Scene = Scenes::GameOverWait;
  g.TurnResult = TurnResults::NoTurn;
}

void SaveUnsavedRuns(Game& g) {
  if (g.UnsavedCount == 0) return;
  g.Files->SaveRecords(g.AppDir + "data.dat", g.RankTimes, g.RankLevels, [&](bool reloaded) {
    if (reloaded) EnterUnsaved(g);
  });
  g.UnsavedCount = 0;
}

void ReachGoal(Game& g) {
  g.Scene = Scenes::Ranking;
  const int32_t t = MsBetween(g.Clock->NowMs(), g.StartMs) / 10;
  g.ElapsedCs = t;
  ShowBanner(*g.Canvas, g.Gfx->GoalBanner, kGoalText, 48, Color::Red, 76, 100);
  // The place is found in the ranking as the file holds it at the save, with the goals other
  // copies of the game saved since, and this copy's goals that were not saved entered again.
  bool entered = false;
  auto enter = [&](bool reloaded) {
    if (reloaded) EnterUnsaved(g);
    EnterRun(g, t);
    entered = true;
  };
  std::string kept;
  try {
    kept = g.Files->SaveRecords(g.AppDir + "data.dat", g.RankTimes, g.RankLevels, enter);
  } catch (const FileError& e) {
    if (!entered) enter(false);
    throw FileError(e.Reason, e.ErrorCode, e.File,
                    e.Hint.empty() ? kNotSavedText : e.Hint + "\n" + kNotSavedText);
  }
  g.UnsavedCount = 0;
  g.Scene = Scenes::GoalWait;
  if (!kept.empty()) g.App->ShowError(kKeptBefore + kept + kKeptAfter);
}

int32_t FindPlace(const Game& g, int32_t level, int32_t time) {
  int32_t place = kRankCount + 1;
  for (int n = kRankCount; n >= 1; --n) {
    const int32_t ln = g.RankLevels[n - 1];
    const int32_t tn = g.RankTimes[n - 1];
    if (RanksAhead(level, time, ln, tn)) place = n;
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

bool TakeStoredRanking(Game& g, const int32_t* times, const int32_t* levels) {
  if (g.Scene == Scenes::GoalWait || g.Scene == Scenes::RankingDue) return false;
  std::copy(times, times + kRankCount, g.RankTimes);
  std::copy(levels, levels + kRankCount, g.RankLevels);
  return true;
}
