// A goal whose save fails, on the headless back end: the error box stands over the whole goal
// screen (banner, clear time and place, all drawn before the save), and after it the screen
// stays as it was, with no timed change to the ranking, until a repaint or a key.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "backends/headless/Headless.h"
#include "platform/FileError.h"
#include "platform/VirtualKeys.h"
#include "records/Records.h"
#include "records/RecordsCalls.h"
#include "state/Game.h"
#include "support/ScreenFace.h"
#include "support/TestSupport.h"

namespace {

constexpr const char* kNotSaved = "この記録は保存されていません。次のゴールでもう一度保存します。";

// Puts `calls` in place of the system's for the life of the object.
struct FailingRecords {
  explicit FailingRecords(const RecordsCalls& calls) : saved(RecordsSystem) {
    RecordsSystem = calls;
  }
  ~FailingRecords() { RecordsSystem = saved; }
  RecordsCalls saved;
};

// Level 5 two steps below the goal on an open strip, with entries of levels 10, 5 and 5 that
// give a run of 1234.59 s the third place.
void ToTwoStepsBelowTheGoal(HeadlessGame& h, const ScratchDir& dir) {
  WriteTestSheet(dir.File("gra.bmp"));
  int32_t times[20] = {5000, 10000, 200000};
  int32_t levels[20] = {10, 5, 5};
  for (int n = 3; n < 20; ++n) levels[n] = -1;
  WriteRanking(dir.File("data.dat"), times, levels);
  ASSERT_TRUE(h.Create(44));
  h.Tick();
  h.Key(VK::F1);
  h.Tick(70);
  Game& g = h.G;
  ASSERT_EQ(g.Phase, 2);
  for (auto& column : g.Map)
    for (int y = 0; y < kMapRows; ++y) column[y] = y < 6 || y > 256 ? 0 : 2;
  std::memset(g.Enemies, 0, sizeof g.Enemies);
  g.BaseChance = 0;
  g.PlayerY = 8;
}

int Differing(const std::vector<TColor>& frame, const TCanvas& c, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) n += frame[static_cast<size_t>(y) * 576 + x] != c.Pixel(x, y);
  return n;
}

}  // namespace

TEST(FailedSave, TheBoxStandsOverTheWholeGoalScreenWhichStaysAfterIt) {
  RecordsCalls write = RecordsSystem, fsync = RecordsSystem, temp = RecordsSystem;
  write.Write = [](int, const void*, size_t) -> ssize_t { return errno = ENOSPC, -1; };
  fsync.Fsync = [](int) { return errno = EIO, -1; };
  temp.MakeTemp = [](char*) { return errno = EROFS, -1; };
  struct {
    const char* what;
    RecordsCalls calls;
    std::string box;  // what the box shows: its message, what to do, and that the run is not saved
  } const cases[] = {
      {"disk full while writing", write,
       "ディスクがいっぱいです\nフォルダ @ のあるディスクに空きを作ってください。"},
      {"flush fails", fsync, "I/O エラー (5)\nフォルダ @ のあるディスクを確かめてください。"},
      {"read-only folder", temp,
       "ファイルへのアクセスが拒否されました\nフォルダ @ "
       "は読み取り専用です。書き込める場所を XDG_DATA_HOME に指定してください。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    std::string message = c.box;
    message.replace(message.find('@'), 1, dir.Path);
    HeadlessGame h{ScreenFace()};
    ToTwoStepsBelowTheGoal(h, dir);
    const std::string before = ReadFileBytes(dir.File("data.dat"));
    {
      FailingRecords failing(c.calls);
      h.Key(VK::Up);
      h.Clock.Advance(1234590);
      h.Key(VK::Up);
    }
    ASSERT_EQ(h.Errors.size(), 1u);
    EXPECT_EQ(h.Errors[0], message + "\n" + kNotSaved);
    ASSERT_EQ(h.ErrorFrames.size(), 1u);
    const std::vector<TColor>& under = h.ErrorFrames[0];
    EXPECT_EQ(h.G.Scene, Scenes::Ranking);
    EXPECT_EQ(ReadFileBytes(dir.File("data.dat")), before);

    // Under the box: the result box with the time and the place, drawn here on its own.
    TCanvas box(576, 416, 0, h.Window.Glyphs());
    box.Font.Height = 20;
    box.Font.Color = Color::White;
    box.Pen.Color = Color::Black;
    box.Brush.Color = Color::Black;
    box.Rectangle(80, 254, 352, 336);
    box.TextOut(92, 270, " クリアタイム ： 20 分 34 秒 59");
    box.TextOut(100, 300, "3位にランクインしました！");
    EXPECT_EQ(Differing(under, box, 80, 254, 352, 336), 0);
    int red = 0;
    for (int y = 100; y < 148; ++y)
      for (int x = 76; x < 328; ++x) red += under[static_cast<size_t>(y) * 576 + x] == Color::Red;
    EXPECT_GT(red, 300) << "the goal banner under the box";

    // After it: the same screen, kept through the ticks that would have led to the ranking.
    EXPECT_EQ(Differing(under, h.Window, 0, 0, 576, 416), 0);
    h.Window.TakeDrawn();
    h.Tick(200);
    EXPECT_FALSE(h.Window.TakeDrawn());
    EXPECT_EQ(h.G.Scene, Scenes::Ranking);
    h.Paint();
    EXPECT_EQ(h.Pixel(5, 5), Color::White) << "a repaint draws the ranking";
    h.Key(VK::KeyA);
    h.Tick();
    EXPECT_EQ(h.G.Scene, Scenes::Title);
    EXPECT_EQ(h.Errors.size(), 1u);
  }
}
