#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "backends/headless/Headless.h"
#include "core/KeyTable.h"
#include "platform/Glyphs.h"
#include "platform/VirtualKeys.h"
#include "player/ClimbingPlayer.h"
#include "state/Game.h"
#include "support/TestSupport.h"

// Scripted sessions played on the headless game, the whole 576 x 416 canvas hashed after every
// key, tick and repaint and compared with the kept catalogue. It shows that the drawing gives
// exactly the same frames, pixel for pixel, while the canvas and the screens are made faster.
// The glyphs are the code glyphs: no font version moves a hash, yet every character drawn,
// each digit of the clock, the stamina and the ranking among them, is in it.

namespace {

// The key script's own dice (splitmix64), apart from the game's generator.
class Dice {
 public:
  explicit Dice(uint64_t seed) : s_(seed) {}
  int Below(int n) {
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<int>((z ^ (z >> 31)) % static_cast<uint64_t>(n));
  }

 private:
  uint64_t s_;
};

enum class Sheet { Shipped, Test };

struct Session {
  const char* What;
  Sheet Pictures;
  uint64_t Seed;
  int RankedEntries;  // filled ranking entries before the session, best first
};

// Plays one session and writes its frames, one line per event; repeated equal frames of the
// same event fold into one line with a count.
class Recorder {
 public:
  Recorder(const Session& s, std::ostream& out) : out_(out), dice_(s.Seed * 7919u + 3u) {
    SeedGameFiles(dir_);
    if (s.Pictures == Sheet::Shipped)
      std::filesystem::copy_file(KYU_SHIPPED_SHEET, dir_.File("gra.bmp"),
                                 std::filesystem::copy_options::overwrite_existing);
    int32_t times[kRankCount], levels[kRankCount];
    for (int n = 0; n < kRankCount; ++n) {
      times[n] = n < s.RankedEntries ? 4000 + 1500 * n : 0;
      levels[n] = n < s.RankedEntries ? 1 + n % 10 : -1;
    }
    WriteRanking(dir_.File("data.dat"), times, levels);
    EXPECT_TRUE(h_.Create(s.Seed));
    h_.Clock.Now = 1000;
    Frame("create");
  }

  ~Recorder() {
    Flush();
    EXPECT_TRUE(h_.Errors.empty()) << h_.Errors.front();
  }

  void Tick(const char* what = "tick") {
    h_.Clock.Advance(33);
    h_.Tick();
    Frame(what);
  }
  void Ticks(int n, const char* what = "tick") {
    for (int k = 0; k < n; ++k) Tick(what);
  }
  void Key(uint16_t key, const std::string& what) {
    h_.Key(key);
    Frame(what);
  }
  void Paint() {
    h_.Paint();
    Frame("paint");
  }

  // The title: the level moved up past 10 and down past 1, then set, a repaint between.
  void Title(int32_t level) {
    Tick();
    Paint();
    for (int n = 0; n < 11; ++n) Key(VK::Right, "title right");
    Paint();
    for (int n = 0; n < 11; ++n) Key(VK::Left, "title left");
    while (h_.G.Level != level) Key(VK::Right, "title right");
    Paint();
    EXPECT_EQ(h_.G.Level, level);
  }

  // F2, the ranking drawn by the next tick and repainted, any key back to the title.
  void Ranking() {
    Key(VK::F2, "title F2");
    Ticks(2);
    Paint();
    Key(VK::Space, "ranking key");
    Ticks(2);
    EXPECT_EQ(h_.G.Scene, Scenes::Title);
  }

  // F1 and the countdown, every banner frame, with repaints while it runs.
  void Countdown() {
    Key(VK::F1, "title F1");
    MeasureWays();
    for (int n = 1; n <= 70; ++n) {
      Tick("count");
      if (n % 23 == 0) Paint();
    }
    EXPECT_EQ(h_.G.Phase, Phases::Timed);
  }

  // Turns until the run ends: strikes any enemy next to the player when `fights`, rests below
  // 20 stamina when it fights, else mostly steps along a shortest way to the goal; Esc after
  // `giveUpAfter` keys (0 never).
  void Run(bool fights, int giveUpAfter) {
    for (int n = 1; n <= 3000 && h_.G.Scene == Scenes::Run; ++n) {
      for (int t = dice_.Below(3); t > 0; --t) Tick();
      if (n % 41 == 0) Paint();
      const uint16_t key = n == giveUpAfter ? VK::Escape : CommandKey(0, Choose(fights));
      Key(key, "turn");
      if (h_.G.Scene == Scenes::Run && h_.G.TurnResult == TurnResults::Blow) ++blows_;
    }
    EXPECT_NE(h_.G.Scene, Scenes::Run) << "the run did not end";
  }

  // The wait after a run's end, keys ignored, a repaint in it, to the screen that follows.
  void Wait() {
    Key(VK::Up, "wait key");
    Paint();
    const int32_t scene = h_.G.Scene;
    for (int n = 0; n < 200 && h_.G.Scene == scene; ++n) Tick("wait");
    Paint();
  }

  void Quit() {
    Key(VK::Escape, "title Esc");
    EXPECT_TRUE(h_.Terminated);
  }

  const Game& G() const { return h_.G; }
  int Blows() const { return blows_; }

 private:
  int Choose(bool fights) {
    const Game& g = h_.G;
    if (fights) {
      for (int c = 1; c <= 9; ++c)
        if (c != 5 && g.Enemies[6 + (c - 1) % 3][8 - (c - 1) / 3] > 0) return c;
      if (g.Stamina < 20) resting_ = true;
      if (g.Stamina >= kMaxStamina - 2) resting_ = false;
      if (resting_) return 5;
    }
    if (dice_.Below(100) < 80) {
      // The open neighbour nearest the goal, upward ones first.
      const int32_t best = plan_.NextStep(g);
      if (best != Commands::Nothing) return best;
    }
    return 1 + dice_.Below(9);
  }

  // Steps from every cell to the goal row on this run's map.
  void MeasureWays() { plan_ = ClimbingPlan(h_.G); }

  void Frame(const std::string& what) {
    const uint64_t hash = FrameHash(h_.Window);
    if (what == last_ && hash == lastHash_) {
      ++repeats_;
      return;
    }
    Flush();
    last_ = what;
    lastHash_ = hash;
    repeats_ = 1;
  }

  void Flush() {
    if (repeats_ == 0) return;
    char line[96];
    std::snprintf(line, sizeof line, "%-12s %016llx", last_.c_str(),
                  static_cast<unsigned long long>(lastHash_));
    out_ << line;
    if (repeats_ > 1) out_ << " x" << repeats_;
    out_ << "\n";
    repeats_ = 0;
  }

  std::ostream& out_;
  Dice dice_;
  ScratchDir dir_;
  HeadlessGame h_{CodeGlyphs()};
  ClimbingPlan plan_;
  bool resting_ = false;
  int blows_ = 0;
  std::string last_;
  uint64_t lastHash_ = 0;
  int repeats_ = 0;
};

void Play(std::ostream& out) {
  {
    const Session s{"shipped sheet: level 10 without fighting, worn out", Sheet::Shipped, 3, 0};
    out << "== " << s.What << "\n";
    Recorder r(s, out);
    r.Title(10);
    r.Ranking();
    r.Countdown();
    r.Run(false, 0);
    EXPECT_EQ(r.G().Scene, Scenes::GameOverWait);
    EXPECT_EQ(r.G().Stamina, 0);
    r.Wait();
    EXPECT_EQ(r.G().Scene, Scenes::Title);
    r.Quit();
  }
  {
    const Session s{"test sheet: level 1 fighting, a goal into a partial ranking", Sheet::Test, 1,
                    7};
    out << "== " << s.What << "\n";
    Recorder r(s, out);
    r.Title(1);
    r.Countdown();
    r.Run(true, 0);
    EXPECT_EQ(r.G().Scene, Scenes::GoalWait);
    EXPECT_GT(r.Blows(), 0);
    r.Wait();
    EXPECT_EQ(r.G().Scene, Scenes::Ranking);
    r.Key(VK::Space, "ranking key");
    r.Ticks(2);
    r.Paint();
  }
  {
    const Session s{"shipped sheet: level 3 goal into a full ranking, then a give-up",
                    Sheet::Shipped, 13, 20};
    out << "== " << s.What << "\n";
    Recorder r(s, out);
    r.Title(3);
    r.Countdown();
    r.Run(true, 0);
    EXPECT_EQ(r.G().Scene, Scenes::GoalWait);
    EXPECT_GT(r.Blows(), 0);
    r.Wait();
    r.Key(VK::Space, "ranking key");
    r.Ticks(2);
    r.Title(7);
    r.Countdown();
    r.Run(true, 30);
    EXPECT_EQ(r.G().Scene, Scenes::GameOverWait);
    r.Wait();
    r.Ranking();
  }
}

}  // namespace

// The catalogue sees a wrong digit or word only if the code glyphs of different characters
// differ at the game's text heights; they keep the blocks' advances, so layouts stay put.
TEST(FrameCatalogue, CodeGlyphsTellTheCharactersApart) {
  std::u32string chars = U"体力歩分秒位記録";
  for (char32_t ch = 0x20; ch < 0x7F; ++ch) chars += ch;
  for (char32_t ch = 0x3000; ch < 0x3100; ++ch) chars += ch;
  for (char32_t ch = 0xFF01; ch < 0xFF5F; ++ch) chars += ch;
  for (int height : {16, 20, 48, 98, 120}) {
    std::set<std::vector<uint8_t>> seen;
    for (char32_t ch : chars) {
      const Glyph& g = CodeGlyphs().GetGlyph(ch, height);
      EXPECT_EQ(g.Advance, height / 2);
      EXPECT_EQ(g.Width, height / 2);
      EXPECT_EQ(g.Height, height);
      EXPECT_TRUE(seen.insert(g.Coverage).second)
          << "U+" << std::hex << static_cast<uint32_t>(ch) << " at " << std::dec << height;
    }
  }
}

TEST(FrameCatalogue, FramesMatchTheCatalogue) {
  std::ostringstream now;
  now << "# event, XXH64 of the canvas after it, xN for N equal frames of the same event\n";
  Play(now);
  CheckCatalogue(now.str(), KYU_FRAME_CATALOGUE);
}
