#include "FuzzGame.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzScratch.h"
#include "backends/headless/Headless.h"
#include "fonts/FreeTypeGlyphs.h"
#include "platform/VirtualKeys.h"
#include "records/Records.h"
#include "state/Game.h"
#include "support/GameRules.h"

namespace {

[[noreturn]] void Broke(const char* what, int event) {
  std::fprintf(stderr, "fuzz_game: %s after event %d\n", what, event);
  std::abort();
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.good()) std::abort();
}

// The keys of the three blocks, each by command 1..9.
constexpr uint16_t kTurnKeys[3][9] = {
    {VK::End, VK::Down, VK::Next, VK::Left, VK::Clear, VK::Right, VK::Home, VK::Up, VK::Prior},
    {97, 98, 99, 100, 101, 102, 103, 104, 105},
    {VK::OemPeriod, VK::Oem2, VK::Oem102, 'L', VK::OemPlus, VK::Oem1, 'O', 'P', VK::Oem3},
};

// Turn commands by the low four bits of a turn byte: a step up in half of them, so that runs
// climb.
constexpr int kTurnCommands[16] = {8, 8, 8, 8, 8, 8, 8, 8, 7, 9, 7, 9, 4, 6, 5, 1};

// Clock jumps, forward and (wrapping) back, small and past what a run lasts.
constexpr uint32_t kJumps[16] = {
    1,         9,          33,         999,        1000,       59999,      60000,      3600000,
    360000000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFF00, 0xFFFF0000, 0xF0000000, 0x12345678};

// The game's two files, copied once from the shipped ones into the scratch folder, which is
// the current directory while the game runs.
const std::string& ShippedRanking() {
  static const std::string bytes = [] {
    const std::string dir = FuzzScratch();
    std::filesystem::copy_file(KYU_DATA_DIR "/gra.bmp", dir + "/gra.bmp",
                               std::filesystem::copy_options::overwrite_existing);
    return ReadAll(KYU_DATA_DIR "/data.dat");
  }();
  if (bytes.size() != kRecordsFileSize) std::abort();
  return bytes;
}

}  // namespace

GamePlay PlayGame(const uint8_t* data, size_t size) {
  static FreeTypeGlyphs glyphs;
  GamePlay play;
  if (size < 3) return play;
  WriteAll(FuzzScratch() + "/data.dat", ShippedRanking());
  // The game's files are found in the current directory; the caller's comes back after.
  struct Cwd {
    int Fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ~Cwd() {
      if (Fd < 0 || ::fchdir(Fd) != 0) std::abort();
      ::close(Fd);
    }
  } cwd;
  if (::chdir(FuzzScratch().c_str()) != 0) std::abort();

  const int level = 1 + (data[0] & 15) % 10;
  const bool nearGoal = (data[0] & 16) != 0;
  HeadlessGame h(glyphs);
  if (!h.Create(uint64_t{data[1]} | uint64_t{data[2]} << 8)) Broke("the game did not start", 0);
  Game& g = h.G;
  for (size_t i = 3; i < size && !h.Terminated; ++i) {
    const int event = static_cast<int>(i);
    const uint8_t b = data[i];
    const int32_t scene = g.Scene;
    if (b < 112) {
      h.Key(kTurnKeys[(b >> 4) % 3][kTurnCommands[b & 15] - 1]);
    } else if (b < 160) {
      for (int n = 0; n < 1 + (b - 112); ++n) {
        h.Clock.Advance(33);
        h.Tick();
      }
    } else if (b < 176) {
      h.Clock.Advance(kJumps[b & 15]);
    } else if (b < 184) {
      h.Paint();
    } else if (b < 188) {
      // A start at the level of byte 0, walked to on the title as a player would.
      for (int n = 0; n < 10 && g.Scene == Scenes::Title && g.Level != level; ++n)
        h.Key(g.Level < level ? VK::Right : VK::Left);
      h.Key(VK::F1);
    } else if (b < 192) {
      h.Key(VK::F2);
    } else if (b < 194) {
      h.Key(VK::Escape);
    } else if (b < 200) {
      h.Key(b < 197 ? VK::Left : VK::Right);
    } else if (i + 1 < size) {
      h.Key(data[++i]);
    }
    if (scene == Scenes::Title && g.Scene == Scenes::Run) {
      ++play.Runs;
      if (nearGoal) g.PlayerY = 12;
    }
    if (scene == Scenes::Run && g.Scene == Scenes::GameOverWait) ++play.GameOvers;
    if (scene == Scenes::Run && g.Scene == Scenes::GoalWait) {
      ++play.Goals;
      const auto saved = EncodeRecords(g.RankTimes, g.RankLevels);
      if (ReadAll(FuzzScratch() + "/data.dat") != std::string(saved.begin(), saved.end()))
        Broke("data.dat does not hold the ranking after a goal", event);
    }
    if (const char* rule = BrokenTurnRule(g)) Broke(rule, event);
    if (const char* rule = BrokenRankingOrder(g)) Broke(rule, event);
    if (!h.Errors.empty()) Broke(h.Errors.front().c_str(), event);
  }
  return play;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PlayGame(data, size);
  return 0;
}
