#include "records/ReplayShelf.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <optional>
#include <tuple>
#include <utility>

#include "platform/FileError.h"
#include "platform/SmallFile.h"
#include "records/RecordsCalls.h"
#include "records/SaveSteps.h"

namespace {

constexpr std::string_view kExtension = ".kyu-replay";
constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kHex = "0123456789abcdef";
// A keep's new file before its rename: this, the keeping process's id, a dash, six characters.
constexpr const char* kKeepingPrefix = ".saving-";
constexpr size_t kRankedSize = 46;  // rank-LL-TTTTTTTTTT-HHHHHHHHHHHHHHHH.kyu-replay
constexpr size_t kLastSize = 24;    // last-NNNNNNNN.kyu-replay
constexpr uint32_t kLastNumbers = 99999999;
// How many taken numbers a last run's keep passes over before it gives up: copies keeping at
// once take one each.
constexpr int kLastTries = 100;

uint64_t Fnv1a64(std::string_view text) {
  uint64_t h = 0xcbf29ce484222325u;
  for (const char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3u;
  }
  return h;
}

bool Only(std::string_view s, std::string_view set) {
  return !s.empty() && s.find_first_not_of(set) == std::string_view::npos;
}

uint64_t Decimal(std::string_view digits) {
  uint64_t n = 0;
  for (const char c : digits) n = 10 * n + static_cast<uint64_t>(c - '0');
  return n;
}

std::string LastName(uint32_t number) {
  char name[kLastSize + 1];
  std::snprintf(name, sizeof name, "last-%08u.kyu-replay", number);
  return name;
}

// What stands in the folder under a name it gives.
struct Shelved {
  KeptReplay Replay;
  uint32_t Number = 0;  // a last run's
  timespec Modified{};
  bool Plain = false;  // a plain file, which alone can hold a replay
};

// The replay a name in the folder stands for; nothing for a name the folder does not give.
std::optional<Shelved> Parse(std::string_view name) {
  if (name.size() < kExtension.size() || !name.ends_with(kExtension)) return std::nullopt;
  Shelved s;
  s.Replay.Name = std::string(name);
  if (name.size() == kRankedSize && name.starts_with("rank-") && name[7] == '-' &&
      name[18] == '-' && Only(name.substr(5, 2), kDigits) && Only(name.substr(8, 10), kDigits) &&
      Only(name.substr(19, 16), kHex)) {
    const uint64_t time = Decimal(name.substr(8, 10));
    if (time > INT32_MAX) return std::nullopt;
    s.Replay.Kind = KeptReplay::Shelf::Ranked;
    s.Replay.Level = static_cast<int32_t>(Decimal(name.substr(5, 2)));
    s.Replay.TimeCs = static_cast<int32_t>(time);
    return s;
  }
  if (name.size() == kLastSize && name.starts_with("last-") && Only(name.substr(5, 8), kDigits)) {
    s.Replay.Kind = KeptReplay::Shelf::Last;
    s.Number = static_cast<uint32_t>(Decimal(name.substr(5, 8)));
    return s;
  }
  return std::nullopt;
}

// What the folder holds under the names it gives, each looked at without following a link; the
// errno where it cannot be read.
std::vector<Shelved> Scan(const std::string& dir, int& err) {
  std::vector<Shelved> found;
  err = 0;
  DIR* d = RecordsSystem.OpenDir(dir.c_str());
  if (d == nullptr) {
    err = errno;
    return found;
  }
  errno = 0;
  while (const dirent* e = RecordsSystem.ReadDir(d)) {
    std::optional<Shelved> s = Parse(e->d_name);
    if (s) {
      struct stat st;
      if (RecordsSystem.Lstat((dir + "/" + s->Replay.Name).c_str(), &st) == 0) {
        s->Modified = st.st_mtim;
        s->Plain = S_ISREG(st.st_mode);
      }
      found.push_back(std::move(*s));
    }
    errno = 0;
  }
  err = errno;
  RecordsSystem.CloseDir(d);
  return found;
}

// The newer of two files: the later change, then the greater name.
bool Newer(const Shelved& a, const Shelved& b) {
  return std::tie(a.Modified.tv_sec, a.Modified.tv_nsec, a.Replay.Name) >
         std::tie(b.Modified.tv_sec, b.Modified.tv_nsec, b.Replay.Name);
}

[[noreturn]] void FailKeeping(int err, const std::string& dir) {
  throw FileError(RecordsReason(err), err, {}, WhatToDo(err, dir, dir));
}

// The last runs beyond the newest kLastReplays go, by their numbers.
void DropOldLastRuns(const std::string& dir) {
  int err = 0;
  std::vector<Shelved> found = Scan(dir, err);
  std::vector<uint32_t> numbers;
  for (const Shelved& s : found)
    if (s.Replay.Kind == KeptReplay::Shelf::Last) numbers.push_back(s.Number);
  if (numbers.size() <= static_cast<size_t>(kLastReplays)) return;
  std::sort(numbers.begin(), numbers.end(), std::greater<>());
  for (size_t k = kLastReplays; k < numbers.size(); ++k)
    RecordsSystem.Unlink((dir + "/" + LastName(numbers[k])).c_str());
}

}  // namespace

// As a named file's message gives it.
ErrorReason ReadReason(int err) {
  switch (err) {
    case ENOTDIR: return ErrorReason::NotFound;
    case EISDIR: return ErrorReason::IsFolder;
    case EIO: return ErrorReason::ReadFailed;
    case ENAMETOOLONG: return ErrorReason::NameTooLong;
    case ELOOP: return ErrorReason::LinkLoop;
    case ENOMEM: return ErrorReason::NoMemory;
    default: return SystemReason(err);
  }
}

std::string ReadHint(int err, const std::string& dir, const std::string& name) {
  switch (err) {
    case EINTR: return {};
    case ENOENT:
    case ENOTDIR: return name + " はもうありません。リプレイの一覧を開き直してください。";
    case EACCES:
    case EPERM: return "フォルダ " + dir + " の " + name + " の権限を確かめてください。";
    case EMFILE:
    case ENFILE:
    case ENOMEM: return "ほかのプログラムを終了してください。";
    default: return "フォルダ " + dir + " のあるディスクを確かめてください。";
  }
}

void MakeShelfFolder(const std::string& dir, const char* keeps) {
  if (RecordsSystem.MakeDir(dir.c_str(), 0777) == 0) {
    if (const int err = SyncFolderOf(dir, RecordsSystem)) FailKeeping(err, dir);
    return;
  }
  if (errno != EEXIST) FailKeeping(errno, dir);
  struct stat st;
  if (RecordsSystem.Stat(dir.c_str(), &st) != 0) FailKeeping(errno, dir);
  if (!S_ISDIR(st.st_mode))
    throw FileError(
        RecordsReason(ENOTDIR), ENOTDIR, {},
        dir + " はフォルダではありません。" + keeps + "を残すには、別の名前に変えてください。");
}

std::string ReplayFolder(const std::string& rankingPath) {
  return FolderOf(rankingPath) + "/replays";
}

std::string RankedReplayName(int32_t level, int32_t timeCs, std::string_view text) {
  char name[kRankedSize + 1];
  std::snprintf(name, sizeof name, "rank-%02d-%010d-%016llx.kyu-replay", static_cast<int>(level),
                static_cast<int>(timeCs), static_cast<unsigned long long>(Fnv1a64(text)));
  return name;
}

void KeepReplayFile(const std::string& rankingPath, KeptReplay& which, std::string_view text) {
  const bool ranked = which.Kind == KeptReplay::Shelf::Ranked;
  if (text.size() > kReplayFileMaxBytes) throw FileError(ErrorReason::FileTooLarge, EFBIG);
  // Only a place's level and time fit a ranked name.
  if (ranked && (which.Level < 0 || which.Level > 99 || which.TimeCs < 0))
    throw FileError(ErrorReason::InvalidName, EINVAL);
  const std::string dir = ReplayFolder(rankingPath);
  MakeShelfFolder(dir, "リプレイ");
  RemoveKilledSaves(dir, kKeepingPrefix);

  // A ranked run's replaces the same text kept before; a last run's takes a number no other has.
  FileCalls calls = RecordsSystem;
  if (!ranked) calls.Rename = RecordsSystem.RenameNoReplace;
  FileReplacement file(calls);
  const std::string pid = std::to_string(static_cast<long>(::getpid()));
  if (const int err = file.Write(dir + "/" + kKeepingPrefix + pid + "-XXXXXX", NewFileMode(), text))
    FailKeeping(err, dir);
  std::string name;
  if (ranked) {
    name = RankedReplayName(which.Level, which.TimeCs, text);
    if (const int err = file.Rename(dir + "/" + name)) FailKeeping(err, dir);
  } else {
    int err = 0;
    uint32_t number = 0;
    for (const Shelved& s : Scan(dir, err)) number = std::max(number, s.Number);
    if (err != 0) FailKeeping(err, dir);
    for (int tries = 0;; ++tries) {
      if (number >= kLastNumbers) FailKeeping(EOVERFLOW, dir);
      name = LastName(++number);
      err = file.Rename(dir + "/" + name);
      if (err == 0) break;
      if (err != EEXIST || tries == kLastTries) FailKeeping(err, dir);
    }
  }
  if (const int err = SyncFolderOf(dir + "/" + name, RecordsSystem)) FailKeeping(err, dir);
  which.Name = name;
  if (!ranked) DropOldLastRuns(dir);
}

std::vector<KeptReplay> ListReplayFiles(const std::string& rankingPath) {
  int err = 0;
  std::vector<Shelved> found = Scan(ReplayFolder(rankingPath), err);
  // The ranking's order: the higher level first, then the shorter time.
  std::sort(found.begin(), found.end(), [](const Shelved& a, const Shelved& b) {
    const bool rankedA = a.Replay.Kind == KeptReplay::Shelf::Ranked;
    const bool rankedB = b.Replay.Kind == KeptReplay::Shelf::Ranked;
    if (rankedA != rankedB) return rankedA;
    if (!rankedA) return a.Number > b.Number;
    if (a.Replay.Level != b.Replay.Level) return a.Replay.Level > b.Replay.Level;
    if (a.Replay.TimeCs != b.Replay.TimeCs) return a.Replay.TimeCs < b.Replay.TimeCs;
    return Newer(a, b);
  });
  std::vector<KeptReplay> list;
  list.reserve(found.size());
  for (Shelved& s : found) list.push_back(std::move(s.Replay));
  return list;
}

std::string ReadReplayFile(const std::string& rankingPath, const KeptReplay& which) {
  const std::string& name = which.Name;
  // Only the folder's own names: nothing outside it is read for a replay.
  if (!Parse(name))
    throw FileError(ErrorReason::InvalidName, EINVAL, name,
                    name + " はリプレイの名前ではありません。リプレイの一覧を開き直してください。");
  return ReadShelvedReplay(ReplayFolder(rankingPath), name);
}

std::string ReadShelvedReplay(const std::string& dir, const std::string& name) {
  SmallRead file =
      ReadSmallFile(dir + "/" + name, kReplayFileMaxBytes, PastLimit::TooLarge, RecordsSystem);
  const std::string notReplay =
      "フォルダ " + dir + " の " + name + " はリプレイとして読めません。削除してください。";
  if (file.NotPlain != 0)
    throw FileError(file.NotPlain == S_IFDIR ? ErrorReason::IsFolder : ErrorReason::NotPlain, 0,
                    name, notReplay);
  if (file.TooLarge) throw FileError(ErrorReason::FileTooLarge, EFBIG, name, notReplay);
  if (const int err = file.Error != 0 ? file.Error : file.CloseError)
    throw FileError(ReadReason(err), err, name, ReadHint(err, dir, name));
  // The read's room was its first try's, often far more than a replay takes.
  file.Bytes.shrink_to_fit();
  return std::move(file.Bytes);
}

void TrimRankedReplays(const std::string& rankingPath, const int32_t (&times)[20],
                       const int32_t (&levels)[20]) {
  const std::string dir = ReplayFolder(rankingPath);
  RemoveKilledSaves(dir, kKeepingPrefix);
  int err = 0;
  std::vector<Shelved> found = Scan(dir, err);
  // Only plain files hold replays: anything else under a ranked name takes no place and stays.
  std::erase_if(found, [](const Shelved& s) {
    return s.Replay.Kind != KeptReplay::Shelf::Ranked || !s.Plain;
  });
  std::sort(found.begin(), found.end(), [](const Shelved& a, const Shelved& b) {
    if (a.Replay.Level != b.Replay.Level) return a.Replay.Level < b.Replay.Level;
    if (a.Replay.TimeCs != b.Replay.TimeCs) return a.Replay.TimeCs < b.Replay.TimeCs;
    return Newer(a, b);
  });
  for (size_t k = 0; k < found.size();) {
    const KeptReplay& run = found[k].Replay;
    int places = 0;
    for (int n = 0; n < 20; ++n) places += levels[n] == run.Level && times[n] == run.TimeCs;
    size_t end = k;
    while (end < found.size() && found[end].Replay.Level == run.Level &&
           found[end].Replay.TimeCs == run.TimeCs)
      ++end;
    for (size_t j = k + static_cast<size_t>(places); j < end; ++j)
      RecordsSystem.Unlink((dir + "/" + found[j].Replay.Name).c_str());
    k = end;
  }
}
