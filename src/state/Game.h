#pragma once
#include <cstdint>
#include <string>

#include "platform/Canvas.h"

class AppServices;
class GameFiles;
class MsClock;
class RandomGenerator;
struct Graphics;  // state/Pictures.h

// Screen names held in Scene.
namespace Scenes {
constexpr int32_t TitleDue = 0;
constexpr int32_t Title = 100;
constexpr int32_t SettingUp = 10;
constexpr int32_t Run = 1;
constexpr int32_t GameOverWait = -4;
constexpr int32_t GoalWait = -3;
constexpr int32_t RankingDue = -1;
constexpr int32_t Ranking = -2;
}  // namespace Scenes

// Where a run stands, held in Phase; it keeps its value after the run ends.
namespace Phases {
constexpr int32_t NotStarted = 0;  // no run yet since start-up
constexpr int32_t Countdown = 1;
constexpr int32_t Timed = 2;
}  // namespace Phases

// Commands decoded from a key press, held in Command: the directions by their keypad digit.
// (No "None": the X11 headers behind the desktop back end define it as a macro.)
namespace Commands {
constexpr int32_t Nothing = 0;  // a key without meaning
constexpr int32_t DownLeft = 1;
constexpr int32_t Down = 2;
constexpr int32_t DownRight = 3;
constexpr int32_t Left = 4;
constexpr int32_t Rest = 5;
constexpr int32_t Right = 6;
constexpr int32_t UpLeft = 7;
constexpr int32_t Up = 8;
constexpr int32_t UpRight = 9;
constexpr int32_t Start = 10;   // the key press that starts a run
constexpr int32_t EndRun = 99;  // given up, or stamina exhausted
}  // namespace Commands

// What the last key press in a run came to, held in TurnResult.
namespace TurnResults {
constexpr int32_t NoTurn = -1;
constexpr int32_t Blow = 0;   // the step was blocked by an enemy, who was struck
constexpr int32_t Acted = 1;  // moved or rested
}  // namespace TurnResults

// The view's edges where enemies appear, as indices of SpawnChance, in the order they spawn.
namespace Edges {
constexpr int32_t Top = 0;
constexpr int32_t Right = 1;
constexpr int32_t Bottom = 2;
constexpr int32_t Left = 3;
}  // namespace Edges

constexpr int32_t kMapColumns = 60;
constexpr int32_t kMapRows = 263;
constexpr int32_t kGoalRow = 6;
constexpr int32_t kStartRow = 256;
constexpr int32_t kStartX = 1073741823;  // column 3, far from zero either way
constexpr int32_t kMaxStamina = 50;
constexpr int32_t kRankCount = 20;
constexpr int32_t kPlayerCell = 6;  // the player's view column and row, the middle of 13
// The window's fixed client area, and the interval of the form's timer.
constexpr int32_t kClientWidth = 576;
constexpr int32_t kClientHeight = 416;
constexpr int32_t kTickMs = 33;

// The whole program state: plain data, zero when the program starts, one set for the life
// of the process. The operations of every part act on it; the screens only read it.
struct Game {
  int32_t Scene = 0;
  int32_t Phase = 0;       // Phases
  int32_t Command = 0;     // Commands, decoded from the last key press
  int32_t TurnResult = 0;  // TurnResults
  int32_t Level = 0;
  double BaseChance = 0;
  double SpawnChance[4] = {};  // by Edges
  int32_t PlayerX = 0;
  int32_t PlayerY = 0;
  int32_t Stamina = 0;
  int32_t TickCount = 0;
  int32_t ElapsedCs = 0;
  int32_t ShownCs = 0;
  int32_t StartMs = 0;
  int32_t AnimFrame = 0;  // 0 or 4: offset of the sprite frame in Tiles
  int32_t LastRank = 0;
  TColor BumpColor = 0;
  int32_t EnemyAdjacent = 0;

  uint8_t Map[kMapColumns][kMapRows] = {};  // [column][row]; 0 wall, 1..3 terrain
  int32_t Enemies[15][15] = {};             // [a][b]: view cell (a-1, b-1), ring at 0 and 14
  uint8_t MovedFlags[15][15] = {};

  int32_t RankTimes[kRankCount] = {};
  int32_t RankLevels[kRankCount] = {};  // negative: an empty entry
  // This copy's goals that no save has put into the file yet (their save failed), entered
  // again into the ranking that the next save finds there.
  int32_t UnsavedTimes[kRankCount] = {};
  int32_t UnsavedLevels[kRankCount] = {};
  int32_t UnsavedCount = 0;

  TRect DirFrames[10] = {};  // 1..9: the cells around the player, keypad layout
  std::string AppDir;        // the start-up directory, ending in '/'

  // What the operations draw on and draw from: the window, the pictures, the dice, the clock;
  // the program around them and its files.
  TCanvas* Canvas = nullptr;
  Graphics* Gfx = nullptr;
  RandomGenerator* Rng = nullptr;
  MsClock* Clock = nullptr;
  AppServices* App = nullptr;
  GameFiles* Files = nullptr;
};

// The map value under view cell (i, j), ring included: the view follows the player, and the
// strip wraps from its last column to its first.
inline uint8_t ViewTerrain(const Game& g, int i, int j) {
  return g.Map[(g.PlayerX - kPlayerCell + i) % kMapColumns][g.PlayerY - kPlayerCell + j];
}

// The enemy strength on view cell (i, j), ring included, in ViewTerrain's coordinates.
inline int32_t& ViewEnemy(Game& g, int i, int j) { return g.Enemies[i + 1][j + 1]; }
inline int32_t ViewEnemy(const Game& g, int i, int j) { return g.Enemies[i + 1][j + 1]; }
// The mark of an enemy that has already acted in this enemy pass, by view cell.
inline uint8_t& ViewMovedFlag(Game& g, int i, int j) { return g.MovedFlags[i + 1][j + 1]; }
