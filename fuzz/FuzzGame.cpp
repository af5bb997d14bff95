#include "FuzzGame.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "FuzzScratch.h"
#include "RankingPlace.h"
#include "RecordsFaults.h"
#include "backends/headless/Headless.h"
#include "core/KeyTable.h"
#include "fonts/FreeTypeGlyphs.h"
#include "platform/FileError.h"
#include "platform/GameFiles.h"
#include "platform/VirtualKeys.h"
#include "records/Records.h"
#include "records/SystemFiles.h"
#include "state/Game.h"
#include "support/GameRules.h"

namespace {

[[noreturn]] void Broke(const char* what, int event) {
  std::fprintf(stderr, "fuzz_game: %s after event %d\n", what, event);
  std::abort();
}

// Turn commands by the low four bits of a turn byte (its high bits pick the key block): a step
// up in half of them, so that runs climb.
constexpr int kTurnCommands[16] = {8, 8, 8, 8, 8, 8, 8, 8, 7, 9, 7, 9, 4, 6, 5, 1};

// Clock jumps, forward and (wrapping) back, small and past what a run lasts.
constexpr uint32_t kJumps[16] = {
    1,         9,          33,         999,        1000,       59999,      60000,      3600000,
    360000000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFF00, 0xFFFF0000, 0xF0000000, 0x12345678};

// The shipped ranking, and gra.bmp copied once into the scratch folder, which is the current
// directory while the game runs.
const std::string& ShippedRanking() {
  static const std::string bytes = [] {
    std::filesystem::copy_file(KYU_DATA_DIR "/gra.bmp", FuzzScratch() + "/gra.bmp",
                               std::filesystem::copy_options::overwrite_existing);
    return ReadFileBytes(KYU_DATA_DIR "/data.dat");
  }();
  if (bytes.size() != kRecordsFileSize) std::abort();
  return bytes;
}

// A run the game ranked, until a save has kept it.
struct Run {
  int32_t Level, Time;
};

// The game's files with the rules of each records call around them: the start-up load and then
// every save take the next schedule of failing calls (none after the last); a load's arrays
// hold the bytes it read, then zeros; a save keeps the folder's rules (BrokenSave), runs
// `enter` once, and keeps every run the game ranked until one is written (or twenty better
// ones fill the ranking). Counts the failures that the game must show in a box.
class CheckedFiles : public GameFiles {
 public:
  CheckedFiles(GameFiles& files, const Game& g, std::vector<FaultSchedule> schedules,
               GamePlay& play)
      : files_(files), g_(g), schedules_(std::move(schedules)), play_(play) {}

  int Event = 0;
  size_t FailuresToShow = 0;

  std::string CurrentDir() override { return files_.CurrentDir(); }
  void LoadBmp(const std::string& path, const std::string& name, TBitmap& bitmap) override {
    files_.LoadBmp(path, name, bitmap);
  }

  void LoadRecords(const std::string& path, int32_t (&times)[20], int32_t (&levels)[20]) override {
    const Followed file = Follow(path);
    RecordsFaults::Begin(NextSchedule());
    std::optional<FileError> failed;
    try {
      files_.LoadRecords(path, times, levels);
    } catch (const FileError& e) {
      failed = e;
    }
    const FaultLog log = RecordsFaults::Log();
    RecordsFaults::End();
    if (!HoldsBytesRead(times, levels, file.IsFile() ? file.Bytes : "", log.BytesRead))
      Broke("a load's arrays do not hold the bytes read, then zeros", Event);
    const bool whole =
        file.IsFile() && file.Bytes.size() >= kRecordsFileSize && ::access(path.c_str(), R_OK) == 0;
    if (!failed && !whole) Broke("a ranking that is not whole loaded cleanly", Event);
    if (failed && whole && log.Failed == 0) Broke("a whole ranking did not load", Event);
    if (!failed) return;
    ++FailuresToShow;
    throw *failed;
  }

  std::string SaveRecords(const std::string& path, int32_t (&times)[20], int32_t (&levels)[20],
                          const std::function<void(bool reloaded)>& enter) override {
    const std::string dir = path.substr(0, path.rfind('/'));
    const FolderShot before = Shoot(dir, path);
    int enters = 0;
    SaveEnd end;
    std::optional<FileError> failed;
    RecordsFaults::Begin(NextSchedule());
    try {
      end.Kept = files_.SaveRecords(path, times, levels, [&](bool reloaded) {
        ++enters;
        enter(reloaded);
      });
      end.Saved = true;
    } catch (const FileError& e) {
      failed = e;
    }
    end.RemoveFailed = RecordsFaults::Log().RemoveFailed;
    RecordsFaults::End();
    end.Ranking = EncodeRecords(times, levels);
    if (enters != 1) Broke("a save's enter did not run once", Event);
    if (const char* rule = BrokenSave(before, Shoot(dir, path), path, end)) Broke(rule, Event);
    ++play_.Goals;
    if (g_.LastRank <= kRankCount) unsaved_.push_back({g_.Level, g_.ElapsedCs});
    if (end.Saved) {
      for (const Run& r : unsaved_)
        if (!Holds(times, levels, r)) Broke("a ranked run was lost before a save kept it", Event);
      unsaved_.clear();
    }
    if (!end.Kept.empty()) ++play_.KeptFiles;
    if (!end.Kept.empty() || failed) ++FailuresToShow;
    if (!failed) return end.Kept;
    ++play_.FailedSaves;
    throw *failed;
  }

 private:
  FaultSchedule NextSchedule() {
    return next_ < schedules_.size() ? schedules_[next_++] : FaultSchedule{};
  }

  // The run is in the ranking, or twenty runs at least as good as it fill it.
  static bool Holds(const int32_t (&times)[20], const int32_t (&levels)[20], const Run& r) {
    int better = 0;
    for (int k = 0; k < kRankCount; ++k) {
      if (levels[k] == r.Level && times[k] == r.Time) return true;
      if (levels[k] > r.Level || (levels[k] == r.Level && times[k] <= r.Time)) ++better;
    }
    return better == kRankCount;
  }

  GameFiles& files_;
  const Game& g_;
  std::vector<FaultSchedule> schedules_;
  size_t next_ = 0;
  GamePlay& play_;
  std::vector<Run> unsaved_;
};

}  // namespace

// The layout of an input: byte 0 the level (low four bits, 1 + n % 10) and bit 4 for runs that
// start just below the goal; bytes 1-2 the seed; byte 3 what stands in data.dat's place (low
// four bits modulo 11: 0 the shipped empty ranking, else Place n - 1; bits 4-6 the permissions of
// its file, kPlaceModes), and where the place takes bytes, one byte of their count and the
// bytes; one byte of the number of fault schedules (modulo 5) and twelve bytes each; then the
// events.
GamePlay PlayGame(const uint8_t* data, size_t size) {
  static FreeTypeGlyphs glyphs;
  static RecordsFaults faults;
  GamePlay play;
  if (size < 3) return play;
  InputBytes in(data, size);
  const uint8_t header = in.Next();
  const uint64_t seed = in.Next(2);
  const uint8_t placeByte = in.Next();
  const int kind = (placeByte & 15) % (static_cast<int>(Place::Count) + 1);
  const Place place = kind == 0 ? Place::File : static_cast<Place>(kind - 1);
  std::string bytes = ShippedRanking();
  if (kind != 0 && TakesBytes(place)) {
    const size_t n = in.Next();
    bytes.assign(reinterpret_cast<const char*>(in.Here()), std::min(n, in.Left()));
    in.Skip(n);
  }
  LayPlace(FuzzScratch(), place, bytes, kPlaceModes[(placeByte >> 4) & 7]);
  std::vector<FaultSchedule> schedules(in.Next() % 5);
  for (FaultSchedule& s : schedules) s = FaultSchedule::From(in);

  // The game's files are found in the current directory; the caller's comes back after.
  struct Cwd {
    int Fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ~Cwd() {
      if (Fd < 0 || ::fchdir(Fd) != 0) std::abort();
      ::close(Fd);
    }
  } cwd;
  if (::chdir(FuzzScratch().c_str()) != 0) std::abort();

  const int level = 1 + (header & 15) % 10;
  const bool nearGoal = (header & 16) != 0;
  HeadlessGame h(glyphs);
  // Another copy's lock is waited for without sleeping: the only one here is a failing flock.
  *h.Files = SystemFiles([](int) { return true; });
  Game& g = h.G;
  CheckedFiles files(*h.Files, g, std::move(schedules), play);
  g.Files = &files;
  if (!h.Create(seed)) Broke("the game did not start", 0);
  // The order is the game's to keep only where the file it started from was in order.
  Game start;
  DecodeRecords(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                start.RankTimes, start.RankLevels);
  const bool ordered = !BrokenRankingOrder(start) && !BrokenRankingOrder(g);
  if (h.Errors.size() != files.FailuresToShow) Broke("an error box that no failure explains", 0);
  for (size_t i = in.Here() - data; i < size && !h.Terminated; ++i) {
    const int event = static_cast<int>(i);
    files.Event = event;
    const uint8_t b = data[i];
    const int32_t scene = g.Scene;
    if (b < 112) {
      h.Key(CommandKey((b >> 4) % kKeyBlocks, kTurnCommands[b & 15]));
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
    if (const char* rule = BrokenTurnRule(g)) Broke(rule, event);
    if (const char* rule = ordered ? BrokenRankingOrder(g) : nullptr) Broke(rule, event);
    if (h.Errors.size() > files.FailuresToShow) Broke(h.Errors.back().c_str(), event);
    if (h.Errors.size() < files.FailuresToShow) Broke("a failed save shown in no box", event);
  }
  return play;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PlayGame(data, size);
  return 0;
}
