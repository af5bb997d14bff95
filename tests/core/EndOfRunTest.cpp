#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "RunFixture.h"
#include "core/EndOfRun.h"
#include "presentation/Techniques.h"
#include "records/Records.h"
#include "records/RecordsCalls.h"

namespace {

struct Entry {
  int32_t level, time;
};

// A ranking of `entries` in order, empty after them.
std::vector<Entry> RankingOf(std::initializer_list<Entry> entries) {
  std::vector<Entry> r(entries);
  r.resize(kRankCount, Entry{-1, 0});
  return r;
}

// Twenty filled entries: levels 10, 10, 9, 9, ... 1, 1 and times 100, 200, ... 2000.
std::vector<Entry> FullRanking() {
  std::vector<Entry> r;
  for (int n = 1; n <= kRankCount; ++n) r.push_back({10 - (n - 1) / 2, 100 * n});
  return r;
}

void Put(Game& g, const std::vector<Entry>& r) {
  for (int n = 0; n < kRankCount; ++n) {
    g.RankLevels[n] = r[n].level;
    g.RankTimes[n] = r[n].time;
  }
}

std::vector<Entry> Taken(const Game& g) {
  std::vector<Entry> r;
  for (int n = 0; n < kRankCount; ++n) r.push_back({g.RankLevels[n], g.RankTimes[n]});
  return r;
}

bool operator==(const Entry& a, const Entry& b) { return a.level == b.level && a.time == b.time; }

}  // namespace

TEST(Ranking, PlaceOfARunAndItsInsertion) {
  struct {
    const char* what;
    std::vector<Entry> ranking;
    int32_t level, time, place;
  } const cases[] = {
      {"above every entry", FullRanking(), 10, 50, 1},
      {"tie of level and time goes ahead", FullRanking(), 9, 400, 4},
      {"shorter time at an equal level", FullRanking(), 9, 350, 4},
      {"any entry of a lower level is beaten", FullRanking(), 6, 999999, 11},
      {"last place by a tie", FullRanking(), 1, 2000, 20},
      {"last place by time", FullRanking(), 1, 1950, 20},
      {"no place: slower than the last", FullRanking(), 1, 2001, 21},
      {"no place: lower level than all", FullRanking(), 0, 0, 21},
      {"empty ranking", RankingOf({}), 1, 999999, 1},
      {"first empty entry", RankingOf({{10, 100}, {5, 200}, {5, 300}}), 1, 5, 4},
      {"level 0 entries are beaten", std::vector<Entry>(kRankCount, Entry{0, 0}), 1, 999999, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto g = std::make_unique<Game>();
    Put(*g, c.ranking);
    EXPECT_EQ(FindPlace(*g, c.level, c.time), c.place);
    if (c.place > kRankCount) continue;
    InsertRecord(*g, c.place, c.level, c.time);
    std::vector<Entry> expected = c.ranking;
    expected.insert(expected.begin() + (c.place - 1), Entry{c.level, c.time});
    expected.resize(kRankCount);
    EXPECT_TRUE(Taken(*g) == expected);
  }
}

namespace {

// A fresh game in its own directory, past the countdown of a first run.
struct FreshRun {
  explicit FreshRun(uint64_t seed, const std::vector<Entry>& ranking = RankingOf({})) {
    WriteTestSheet(dir.File("gra.bmp"));
    int32_t times[kRankCount], levels[kRankCount];
    for (int n = 0; n < kRankCount; ++n) {
      times[n] = ranking[n].time;
      levels[n] = ranking[n].level;
    }
    WriteRanking(dir.File("data.dat"), times, levels);
    EXPECT_TRUE(h.Create(seed));
    h.Tick();
  }
  void Start() {
    h.Key(VK::F1);
    h.Tick(70);
    ASSERT_EQ(h.G.Phase, Phases::Timed);
  }
  std::vector<TColor> Snapshot() const {
    return {h.Window.Pixels(), h.Window.Pixels() + 576 * 416};
  }
  ScratchDir dir;
  HeadlessGame h{CodeGlyphs()};
};

// The look of view cell (i, j) as the state says: the figure colour at its middle, or the
// tile colour of its terrain.
TColor CellMiddle(const Game& g, int i, int j) {
  const int frame = g.AnimFrame;
  if (g.Enemies[i + 1][j + 1] > 0) return TestFigureColor(frame + 5);
  if (i == kPlayerCell && j == kPlayerCell && g.Stamina > 0) return TestFigureColor(frame + 4);
  return TestTileColor(g.Map[(g.PlayerX - 6 + i) % kMapColumns][g.PlayerY - 6 + j]);
}

bool HasColour(const HeadlessGame& h, int x1, int y1, int x2, int y2, TColor c) {
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x)
      if (h.Pixel(x, y) == c) return true;
  return false;
}

// Red ink on the white page in the number cell of ranking place n.
bool PlaceIsRed(const HeadlessGame& h, int n) {
  for (int y = 18 * n + 6; y < 18 * n + 22; ++y)
    for (int x = 123; x < 145; ++x) {
      const TColor p = h.Pixel(x, y);
      if ((p >> 16) >= 0xC0 && ((p >> 8) & 0xFF) <= 0x60 && (p & 0xFF) <= 0x60) return true;
    }
  return false;
}

}  // namespace

TEST(WholeRun, GiveUpBeforeTheFirstTurnRedrawsTheBandOverGo) {
  FreshRun run(21);
  run.Start();
  HeadlessGame& h = run.h;
  Game& g = h.G;
  g.Enemies[5][4] = 8;  // view cell (4, 3), inside the band
  const std::vector<TColor> before = run.Snapshot();

  TCanvas expected(576, 416, 0, h.Window.Glyphs());
  std::copy(before.begin(), before.end(), expected.Pixels());
  int underGo = 0;
  for (int i = 3; i <= 9; ++i)
    for (int j = 2; j <= 4; ++j)
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
          const bool figure = g.Enemies[i + 1][j + 1] > 0 && x >= 8 && x < 24 && y >= 8 && y < 24;
          const TColor c = figure
                               ? TestFigureColor(5)
                               : TestTileColor(g.Map[(g.PlayerX - 6 + i) % 60][g.PlayerY - 6 + j]);
          underGo += expected.Pixel(32 * i + x, 32 * j + y) != c;
          expected.SetPixel(32 * i + x, 32 * j + y, c);
        }
  EXPECT_GT(underGo, 0) << "the Go! glyphs are on the band";
  TBitmap banner(261, 48, h.Window.Glyphs());
  ShowBanner(expected, banner, "Ｇａｍｅ Ｏｖｅｒ", 48, Color::Red, 80, 100);

  h.Key(VK::Escape);
  int differing = 0;
  for (int y = 0; y < 416; ++y)
    for (int x = 0; x < 576; ++x) differing += expected.Pixel(x, y) != h.Pixel(x, y);
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(g.Scene, Scenes::GameOverWait);
  EXPECT_EQ(g.TurnResult, TurnResults::NoTurn);
  EXPECT_EQ(g.PlayerY, kStartRow);
  EXPECT_EQ(g.AnimFrame, 0);

  h.Window.TakeDrawn();
  h.Tick(99);
  EXPECT_EQ(g.Scene, Scenes::GameOverWait);
  EXPECT_FALSE(h.Window.TakeDrawn());
  h.Tick();
  EXPECT_EQ(g.Scene, Scenes::Title);
  EXPECT_TRUE(h.Window.TakeDrawn());
}

TEST(WholeRun, ExhaustionShowsTheLastTurnThenGameOverAndSavesNothing) {
  FreshRun run(33, RankingOf({{7, 4000}, {2, 900}}));
  HeadlessGame& h = run.h;
  Game& g = h.G;
  for (int n = 0; n < 5; ++n) h.Key(VK::Right);
  ASSERT_EQ(g.Level, 10);
  run.Start();
  const std::string file = ReadFileBytes(run.dir.File("data.dat"));
  int turns = 0;
  while (g.Scene == Scenes::Run && turns < 100000) {
    h.Key(VK::Clear);
    ++turns;
  }
  ASSERT_EQ(g.Scene, Scenes::GameOverWait) << "after " << turns << " rests";
  EXPECT_EQ(g.Stamina, 0);
  EXPECT_EQ(g.TurnResult, TurnResults::NoTurn);
  EXPECT_EQ(g.LastRank, 0);
  EXPECT_TRUE(h.Errors.empty());
  EXPECT_EQ(ReadFileBytes(run.dir.File("data.dat")), file);

  // The last turn is on the screen in full, without the player, the bar all red, the banner
  // over it (x 78..342, y 98..150 with its outline).
  for (int i = 0; i <= 12; ++i)
    for (int j = 0; j <= 12; ++j) {
      const int x = 32 * i + 16, y = 32 * j + 16;
      if (x >= 78 && x < 343 && y >= 98 && y < 151) continue;
      EXPECT_EQ(h.Pixel(x, y), CellMiddle(g, i, j)) << "cell " << i << ", " << j;
    }
  EXPECT_EQ(h.Pixel(447, 75), Color::Red);
  EXPECT_EQ(h.Pixel(544, 75), Color::Red);
  EXPECT_TRUE(HasColour(h, 80, 100, 341, 148, Color::Red));

  h.Window.TakeDrawn();
  h.Tick(99);
  EXPECT_FALSE(h.Window.TakeDrawn());
  h.Tick();
  EXPECT_EQ(g.Scene, Scenes::Title);
}

namespace {

// A run of level 5 two steps below the goal on an open strip, no enemy to come.
struct GoalRun : FreshRun {
  explicit GoalRun(const std::vector<Entry>& ranking, const std::string& tail = "")
      : FreshRun(44, ranking) {
    if (!tail.empty())
      WriteFileBytes(dir.File("data.dat"), ReadFileBytes(dir.File("data.dat")) + tail);
    Start();
    h.Rng.SetScript(&draws);
    Game& g = h.G;
    for (auto& column : g.Map)
      for (int y = 0; y < kMapRows; ++y) column[y] = y < 6 || y > 256 ? 0 : 2;
    g.PlayerY = 8;
  }
  // Two steps up; the clock has run 1234.59 s when the second lands on the goal row.
  void Finish() {
    h.Key(VK::Up);
    h.Clock.Advance(1234590);
    h.Key(VK::Up);
  }
  ScriptedDraws draws;
};

}  // namespace

TEST(WholeRun, GoalShowsTimeAndPlaceSavesAndRanksAfter150Ticks) {
  struct {
    const char* what;
    std::vector<Entry> ranking;
    std::string tail;  // bytes after the 160 of the file, cut by the save
    int32_t place;
    std::vector<Entry> saved;
  } const cases[] = {
      {"third place", RankingOf({{10, 5000}, {5, 10000}, {5, 200000}, {3, 100}}), "", 3,
       RankingOf({{10, 5000}, {5, 10000}, {5, 123459}, {5, 200000}, {3, 100}})},
      {"no place", std::vector<Entry>(kRankCount, Entry{6, 100}), std::string(40, 'x'), 21,
       std::vector<Entry>(kRankCount, Entry{6, 100})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GoalRun run(c.ranking, c.tail);
    HeadlessGame& h = run.h;
    Game& g = h.G;
    run.Finish();
    ASSERT_EQ(g.PlayerY, kGoalRow);
    EXPECT_EQ(g.Scene, Scenes::GoalWait);
    EXPECT_EQ(g.ElapsedCs, 123459);
    EXPECT_EQ(g.LastRank, c.place);
    EXPECT_TRUE(h.Errors.empty());
    EXPECT_TRUE(Taken(g) == c.saved);
    int32_t times[kRankCount], levels[kRankCount];
    for (int n = 0; n < kRankCount; ++n) {
      times[n] = c.saved[n].time;
      levels[n] = c.saved[n].level;
    }
    const auto bytes = EncodeRecords(times, levels);
    EXPECT_EQ(ReadFileBytes(run.dir.File("data.dat")), std::string(bytes.begin(), bytes.end()));

    // The result box, drawn here independently: 82 pixels high with the rank line, else 52.
    const bool ranked = c.place <= kRankCount;
    const int bottom = ranked ? 336 : 306;
    TCanvas box(576, 416, 0, h.Window.Glyphs());
    box.Font.Height = 20;
    box.Font.Color = Color::White;
    box.Pen.Color = Color::Black;
    box.Brush.Color = Color::Black;
    box.Rectangle(80, 254, 352, bottom);
    box.TextOut(92, 270, " クリアタイム ： 20 分 34 秒 59");
    if (ranked) box.TextOut(100, 300, "3位にランクインしました！");
    int differing = 0;
    for (int y = 254; y < bottom; ++y)
      for (int x = 80; x < 352; ++x) differing += box.Pixel(x, y) != h.Pixel(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(h.Pixel(100, bottom), TestTileColor(2));
    EXPECT_EQ(h.Pixel(352, 280), TestTileColor(2));
    EXPECT_TRUE(HasColour(h, 76, 100, 328, 148, Color::Red)) << "the goal banner";

    h.Window.TakeDrawn();
    h.Tick(149);
    EXPECT_EQ(g.Scene, Scenes::GoalWait);
    EXPECT_FALSE(h.Window.TakeDrawn());
    h.Tick();
    EXPECT_EQ(g.Scene, Scenes::Ranking);
    EXPECT_EQ(g.LastRank, 0);
    EXPECT_TRUE(h.Window.TakeDrawn());
    for (int n = 1; n <= kRankCount; ++n) EXPECT_EQ(PlaceIsRed(h, n), n == c.place) << n;
  }
}

namespace {

// The system's rename refused for as long as the object lives: every save fails before the
// new file takes the old one's place.
class RenameRefused {
 public:
  RenameRefused() : saved_(RecordsSystem) {
    RecordsSystem.Rename = [](const char*, const char*) { return errno = EACCES, -1; };
  }
  ~RenameRefused() { RecordsSystem = saved_; }

 private:
  RecordsCalls saved_;
};

// The file's ranking as entries.
std::vector<Entry> InFile(const std::string& path) {
  int32_t times[kRankCount], levels[kRankCount];
  LoadRecords(path, times, levels);
  std::vector<Entry> r;
  for (int n = 0; n < kRankCount; ++n) r.push_back({levels[n], times[n]});
  return r;
}

void WriteRanking(const std::string& path, const std::vector<Entry>& r) {
  int32_t times[kRankCount], levels[kRankCount];
  for (int n = 0; n < kRankCount; ++n) {
    times[n] = r[n].time;
    levels[n] = r[n].level;
  }
  const auto bytes = EncodeRecords(times, levels);
  WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace

TEST(WholeRun, FailedSaveKeepsTheRunInMemoryAndWaitsOnTheGoalScreen) {
  GoalRun run(RankingOf({{10, 5000}, {5, 10000}, {5, 200000}}));
  HeadlessGame& h = run.h;
  Game& g = h.G;
  {
    RenameRefused refused;
    run.Finish();
  }
  ASSERT_EQ(h.Errors.size(), 1u);
  EXPECT_EQ(h.Errors[0], "ファイルへのアクセスが拒否されました\nフォルダ " + run.dir.Path +
                             " に書き込めません。権限を確かめてください。\n"
                             "この記録は保存されていません。次のゴールでもう一度保存します。");
  EXPECT_EQ(g.Scene, Scenes::Ranking);
  EXPECT_EQ(g.LastRank, 3);
  EXPECT_EQ(g.RankLevels[2], 5);
  EXPECT_EQ(g.RankTimes[2], 123459);
  EXPECT_EQ(g.RankTimes[3], 200000);
  EXPECT_EQ(h.Pixel(85, 330), Color::Black) << "the result box is up";

  h.Window.TakeDrawn();
  h.Tick(200);
  EXPECT_EQ(g.Scene, Scenes::Ranking);
  EXPECT_FALSE(h.Window.TakeDrawn()) << "no timed change to the ranking";
  h.Paint();
  EXPECT_EQ(h.Pixel(5, 5), Color::White);
  for (int n = 1; n <= kRankCount; ++n) EXPECT_EQ(PlaceIsRed(h, n), n == 3) << n;
  h.Key(VK::KeyA);
  EXPECT_EQ(g.Scene, Scenes::TitleDue);
  h.Tick();
  EXPECT_EQ(g.Scene, Scenes::Title);
  EXPECT_EQ(h.Errors.size(), 1u);
}

// Every goal reaches the file: those another copy of the game saved while this one ran, and
// this copy's own whose save failed, which the next goal's save writes too.
TEST(WholeRun, AGoalKeepsOtherCopiesGoalsAndRunsWhoseSaveFailed) {
  GoalRun run(RankingOf({{5, 10000}}));
  HeadlessGame& h = run.h;
  Game& g = h.G;
  const std::string path = run.dir.File("data.dat");
  // Another copy's goal, saved after this one read the file.
  WriteRanking(path, RankingOf({{10, 100}, {5, 10000}}));
  {
    RenameRefused refused;
    run.Finish();
  }
  ASSERT_EQ(h.Errors.size(), 1u);
  EXPECT_EQ(g.LastRank, 3) << "the place among the goals in the file";
  EXPECT_TRUE(Taken(g) == RankingOf({{10, 100}, {5, 10000}, {5, 123459}}));
  EXPECT_TRUE(InFile(path) == RankingOf({{10, 100}, {5, 10000}}));

  // Yet another copy's goal, then this copy's next goal: all four runs are written.
  WriteRanking(path, RankingOf({{10, 100}, {7, 50}, {5, 10000}}));
  g.Level = 5;
  g.StartMs = g.Clock->NowMs() - 50000;
  ReachGoal(g);
  EXPECT_EQ(h.Errors.size(), 1u);
  EXPECT_EQ(g.Scene, Scenes::GoalWait);
  EXPECT_EQ(g.LastRank, 3);
  const auto all = RankingOf({{10, 100}, {7, 50}, {5, 5000}, {5, 10000}, {5, 123459}});
  EXPECT_TRUE(Taken(g) == all);
  EXPECT_TRUE(InFile(path) == all);
  EXPECT_EQ(g.UnsavedCount, 0);

  // A run that takes no place is not kept for later.
  WriteRanking(path, std::vector<Entry>(kRankCount, Entry{9, 1}));
  ReachGoal(g);
  EXPECT_EQ(g.LastRank, 21);
  EXPECT_EQ(g.UnsavedCount, 0);
  EXPECT_TRUE(InFile(path) == std::vector<Entry>(kRankCount, Entry{9, 1}));
}

// What stands in the ranking's place but cannot be read is kept under a name that says so, and
// the box tells where; the goal is saved in a new file.
TEST(WholeRun, AnUnreadableRankingIsKeptAsideAndTheBoxNamesIt) {
  GoalRun run(RankingOf({{5, 10000}}));
  HeadlessGame& h = run.h;
  Game& g = h.G;
  const std::string path = run.dir.File("data.dat");
  ASSERT_EQ(unlink(path.c_str()), 0);
  ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
  WriteFileBytes(path + "/inside", "a player's file");
  run.Finish();
  EXPECT_EQ(g.Scene, Scenes::GoalWait);
  EXPECT_EQ(g.LastRank, 2) << "the ranking read at start-up";
  EXPECT_TRUE(InFile(path) == RankingOf({{5, 10000}, {5, 123459}}));
  std::string kept;
  for (const auto& e : std::filesystem::directory_iterator(run.dir.Path))
    if (e.path().filename().string().starts_with("data.dat.unreadable-")) kept = e.path().string();
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(ReadFileBytes(kept + "/inside"), "a player's file");
  ASSERT_EQ(h.Errors.size(), 1u);
  EXPECT_EQ(h.Errors[0], "読めなかった記録のファイルを " + kept +
                             " として残し、記録を新しい data.dat に保存しました。");
}

// A goal whose save failed gets a last try as the program ends, into what the file holds then;
// with nothing left unsaved the end writes nothing.
TEST(WholeRun, TheEndSavesTheGoalsWhoseSaveFailed) {
  GoalRun run(RankingOf({{5, 10000}}));
  HeadlessGame& h = run.h;
  Game& g = h.G;
  const std::string path = run.dir.File("data.dat");
  {
    RenameRefused refused;
    run.Finish();
  }
  ASSERT_EQ(g.UnsavedCount, 1);
  WriteRanking(path, RankingOf({{10, 100}, {5, 10000}}));
  SaveUnsavedRuns(g);
  EXPECT_EQ(g.UnsavedCount, 0);
  EXPECT_TRUE(InFile(path) == RankingOf({{10, 100}, {5, 10000}, {5, 123459}}));
  WriteRanking(path, RankingOf({{1, 1}}));
  SaveUnsavedRuns(g);
  EXPECT_TRUE(InFile(path) == RankingOf({{1, 1}})) << "nothing to save, nothing written";
}
