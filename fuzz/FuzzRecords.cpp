#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "FuzzScratch.h"
#include "RankingPlace.h"
#include "RecordsFaults.h"
#include "fonts/FreeTypeGlyphs.h"
#include "platform/FileError.h"
#include "presentation/RankingScreen.h"
#include "records/Records.h"
#include "state/Game.h"

namespace {

[[noreturn]] void Broke(const char* what) {
  std::fprintf(stderr, "fuzz_records: %s\n", what);
  std::abort();
}

// The reason of the load, none when it loaded cleanly.
std::optional<ErrorReason> Load(const std::string& path, Game& g) {
  try {
    LoadRecords(path, g.RankTimes, g.RankLevels);
  } catch (const FileError& e) {
    if (std::string(e.what()).empty()) Broke("a load failed without a message");
    return e.Reason;
  }
  return std::nullopt;
}

void MakeEmpty(const std::string& path) { MakeFile(path, {}, 0644); }

void MakeOld(const std::string& path) {
  MakeEmpty(path);
  const timespec old{std::time(nullptr) - 120, 0};
  const timespec times[2] = {old, old};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) std::abort();
}

// The name a save keeps an unreadable data.dat under, `ahead` seconds from now.
std::string KeptName(const std::string& path, int ahead) {
  const std::time_t t = std::time(nullptr) + ahead;
  std::tm local{};
  localtime_r(&t, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return path + ".unreadable-" + stamp;
}

// What else is in the folder, by the bits of `bits` and of `more`: other saves' files (which a save
// removes only where their process is gone or they are older than any save takes), a lock that
// another copy holds or that is not a file, the kept names of this second taken. The names a save
// may remove go into `mayGo`; the descriptor of a held lock is returned, else -1.
int LayFolder(const std::string& dir, const std::string& path, uint8_t bits, uint8_t more,
              std::set<std::string>& mayGo) {
  const std::string saving = path + ".saving-";
  if (bits & 1) {
    // A process id past any the system gives.
    MakeEmpty(saving + "999999999-abcdef");
    mayGo.insert(saving + "999999999-abcdef");
  }
  if (bits & 2) MakeEmpty(saving + std::to_string(::getppid()) + "-abcdef");
  if (bits & 4) {
    MakeOld(saving + "oldone");
    mayGo.insert(saving + "oldone");
  }
  if (bits & 8) MakeEmpty(saving + "newone");
  if (more & 16) MakeEmpty(saving + std::to_string(::getpid()) + "-mine00");
  if (more & 32) {
    // Names of no process: a number too long, a tail too long, a letter first.
    for (const char* junk : {"0123456789-abcdef", "1-abcdefg", "x1-abcdef"})
      MakeEmpty(saving + junk);
  }
  if (bits & 32) {
    if (::mkdir((path + ".lock").c_str(), 0700) != 0) std::abort();
  } else if (bits & 64) {
    MakeLink(dir + "/elsewhere/lock", path + ".lock");
  }
  // The first two kept names of this second and the next taken, or all the names a save tries.
  if ((bits & 128) || (more & 128)) {
    const int taken = (more & 128) ? 99 : 2;
    for (int ahead = 0; ahead < 2; ++ahead) {
      MakeEmpty(KeptName(path, ahead));
      for (int n = 2; n <= taken; ++n) MakeEmpty(KeptName(path, ahead) + "-" + std::to_string(n));
    }
  }
  if ((bits & 16) == 0 || (bits & (32 | 64)) != 0) return -1;
  // Another copy's lock: flock conflicts between two opens, even in one process.
  const int fd = ::open((path + ".lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) std::abort();
  return fd;
}

}  // namespace

// One input: byte 0 what stands in data.dat's place (low four bits, Place) and the permissions
// of its file (bits 4-6, kPlaceModes); byte 1 and bits 4, 5 and 7 of byte 2 what else is in the
// folder (LayFolder); bits 0-2 of byte 2 how often the lock's wait answers "go on waiting", bit 3
// an `enter` that changes the ranking, bit 6 a path whose folder is missing; then the schedule of
// failing calls of the load and that of the save (twelve bytes each); the rest is the file's
// bytes, the four after its first 160 LastRank. The load's arrays must hold the bytes read then
// zeros; the save must keep the folder's rules (BrokenSave); a whole save must load back as
// saved; the ranking screen is drawn.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FreeTypeGlyphs glyphs;
  static TCanvas window(576, 416, Color::ButtonFace, &glyphs);
  static RecordsFaults faults;
  InputBytes in(data, size);
  const uint8_t placeByte = in.Next(), folderBits = in.Next(), more = in.Next();
  const Place place = static_cast<Place>((placeByte & 15) % static_cast<int>(Place::Count));
  const mode_t mode = kPlaceModes[(placeByte >> 4) & 7];
  const FaultSchedule loadFaults = FaultSchedule::From(in), saveFaults = FaultSchedule::From(in);
  const std::string bytes(reinterpret_cast<const char*>(in.Here()), in.Left());

  const std::string& dir = FuzzScratch();
  const bool gone = (more & 64) != 0;
  const std::string path = dir + (gone ? "/gone/data.dat" : "/data.dat");
  LayPlace(dir, place, bytes, mode);
  std::set<std::string> mayGo;
  const int heldLock = gone ? -1 : LayFolder(dir, path, folderBits, more, mayGo);

  Game g;
  g.Canvas = &window;
  std::memset(g.RankTimes, 0x5A, sizeof g.RankTimes);
  std::memset(g.RankLevels, 0x5A, sizeof g.RankLevels);
  const Followed file = Follow(path);
  RecordsFaults::Begin(loadFaults);
  const auto loaded = Load(path, g);
  const FaultLog loadLog = RecordsFaults::Log();
  RecordsFaults::End();
  if (!HoldsBytesRead(g.RankTimes, g.RankLevels, file.IsFile() ? file.Bytes : "",
                      loadLog.BytesRead))
    Broke("a load's arrays do not hold the bytes read, then zeros");
  if (!loaded && (!file.IsFile() || loadLog.BytesRead != kRecordsFileSize))
    Broke("a load without all 160 bytes of a file did not fail");
  const bool readable = file.IsFile() && ::access(path.c_str(), R_OK) == 0;
  if (loadLog.Failed == 0 && readable &&
      loaded != (file.Bytes.size() < kRecordsFileSize ? std::optional(ErrorReason::PastEnd)
                                                      : std::nullopt))
    Broke("a plain file loaded with the wrong outcome");
  if (loadLog.Failed == 0 && !file.IsFile() && !loaded) Broke("no file loaded cleanly");

  const FolderShot before = Shoot(dir, path);
  int enters = 0, waits = 0;
  const int goOnWaiting = more & 7;
  const auto enter = [&](bool reloaded) {
    ++enters;
    if (reloaded &&
        (!before.Final.IsFile() ||
         !HoldsBytesRead(g.RankTimes, g.RankLevels, before.Final.Bytes, kRecordsFileSize)))
      Broke("a save's arrays do not hold the ranking it read again");
    g.RankTimes[19] ^= 1;
  };
  SaveEnd end;
  RecordsFaults::Begin(saveFaults);
  try {
    end.Kept = SaveRecords(path, g.RankTimes, g.RankLevels,
                           (more & 8) ? std::function<void(bool)>(enter) : nullptr, [&](int ms) {
                             if (ms <= 0 || ms > kSaveLockWaitMs)
                               Broke("a lock wait of no time or past its limit");
                             return waits++ < goOnWaiting;
                           });
    end.Saved = true;
  } catch (const FileError& e) {
    if (std::string(e.what()).empty()) Broke("a save failed without a message");
  }
  end.RemoveFailed = RecordsFaults::Log().RemoveFailed;
  RecordsFaults::End();
  if (heldLock >= 0) ::close(heldLock);
  if ((more & 8) && enters != 1) Broke("a save's enter did not run once");
  end.Ranking = EncodeRecords(g.RankTimes, g.RankLevels);
  end.MayGo = mayGo;
  if (const char* rule = BrokenSave(before, Shoot(dir, path), path, end)) Broke(rule);

  if (end.Saved) {
    Game again;
    if (Load(path, again)) Broke("a saved ranking does not load back");
    if (std::memcmp(again.RankTimes, g.RankTimes, sizeof g.RankTimes) != 0 ||
        std::memcmp(again.RankLevels, g.RankLevels, sizeof g.RankLevels) != 0)
      Broke("a saved ranking loads back as another");
  }

  uint32_t last = 0;
  for (size_t i = 0; i < 4 && kRecordsFileSize + i < bytes.size(); ++i)
    last |= uint32_t{static_cast<uint8_t>(bytes[kRecordsFileSize + i])} << (8 * i);
  g.LastRank = static_cast<int32_t>(last);
  DrawRanking(g);
  return 0;
}
