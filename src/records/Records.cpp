#include "records/Records.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>
#include <optional>

#include "platform/FileError.h"
#include "platform/SmallFile.h"
#include "records/RecordsCalls.h"
#include "records/SaveSteps.h"

RecordsCalls RecordsSystem = {
    SystemFileCalls,
    [](const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
      const int r = ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
      if (r == 0 || (errno != EINVAL && errno != ENOSYS)) return r;
#endif
      // A file system that cannot refuse by itself: looked at first, which only a copy racing
      // for the same name within the same second could get wrong.
      struct stat st;
      if (::lstat(to, &st) == 0) return errno = EEXIST, -1;
      return ::rename(from, to);
    },
    ::lstat,
    ::readlink,
    ::flock,
    ::opendir,
    ::readdir,
    ::dirfd,
    ::unlinkat,
    ::closedir,
    ::mkdir,
};

namespace {

constexpr int kHalf = kRecordsFileSize / 2;

[[noreturn]] void Fail(int err) { throw FileError(RecordsReason(err), err); }

// Lines of a message, those that say nothing left out.
std::string Lines(const std::string& first, const std::string& second) {
  return first.empty() ? second : second.empty() ? first : first + "\n" + second;
}

// A save's failure with the line that says what to do.
[[noreturn]] void FailSaving(int err, const std::string& dir, const std::string& path) {
  throw FileError(RecordsReason(err), err, {}, WhatToDo(err, dir, path));
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return RecordsSystem.Stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The name of a save's new file before it replaces the old one: the ranking's name, this
// suffix, the saving process's id, a dash, then six characters that make it unique.
constexpr const char* kSavingSuffix = ".saving-";
// How old a save's new file must be before any copy may take it for a killed save's.
constexpr int kStaleSaveSeconds = 60;

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Sleeps through `wait`, or plainly where there is none; false when the save is to stop waiting.
bool Pause(const SaveWait& wait, int ms) {
  if (wait) return wait(ms);
  const timespec t{ms / 1000, (ms % 1000) * 1000000L};
  ::nanosleep(&t, nullptr);
  return true;
}

// Whether a failed look at a path says only that nothing is there.
bool NothingThere(int err) { return err == ENOENT || err == ENOTDIR; }

// The path a name finally stands for, its symbolic links followed; a link whose target is
// missing gives that target. Empty where the links go round or cannot be read, the error
// number in `err`.
std::string FinalTarget(const std::string& path, int& err) {
  std::string p = path;
  err = ELOOP;
  for (int hops = 0; hops <= 40; ++hops) {
    struct stat st;
    if (RecordsSystem.Lstat(p.c_str(), &st) != 0) {
      if (NothingThere(errno)) return p;
      err = errno;
      return {};
    }
    if (!S_ISLNK(st.st_mode)) return p;
    char to[PATH_MAX];
    const ssize_t n = RecordsSystem.ReadLink(p.c_str(), to, sizeof to);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof to) {
      err = n < 0 ? errno : ENAMETOOLONG;
      return {};
    }
    p = to[0] == '/' ? std::string(to, static_cast<size_t>(n))
                     : FolderOf(p) + "/" + std::string(to, static_cast<size_t>(n));
  }
  return {};
}

// What a save finds in the ranking's place when it reads the file again.
enum class Found { Whole, Missing, Unreadable };

// Failures of this process rather than of the file: another try may read it, so a save
// neither replaces nor moves what it could not read for them.
bool OfThisProcess(const FileError& e) {
  return e.ErrorCode == EMFILE || e.ErrorCode == ENFILE || e.ErrorCode == ENOMEM ||
         e.ErrorCode == EINTR;
}

}  // namespace

SaveLock::SaveLock(const std::string& path, const SaveWait& wait) {
  fd_ =
      RecordsSystem.Open((path + ".lock").c_str(),
                         O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
  if (fd_ < 0) return;
  struct stat st;
  bool locked = false;
  if (RecordsSystem.Fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(kSaveLockWaitMs);
    for (;;) {
      if (RecordsSystem.Flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        locked = true;
        break;
      }
      if (errno == EINTR) continue;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (errno != EWOULDBLOCK || left <= 0) break;
      if (!Pause(wait, static_cast<int>(std::min<long long>(left, kLockTryMs)))) break;
    }
  }
  if (!locked) {
    RecordsSystem.Close(fd_);
    fd_ = -1;
  }
}

SaveLock::~SaveLock() {
  if (fd_ >= 0) RecordsSystem.Close(fd_);
}

std::string KeepUnreadable(const std::string& path) {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = path + ".unreadable-" + stamp;
  for (int n = 1; n < 100; ++n) {
    const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
    if (RecordsSystem.RenameNoReplace(path.c_str(), name.c_str()) == 0) return name;
    if (errno != EEXIST) break;
  }
  const int err = errno;
  throw FileError(RecordsReason(err), err, {},
                  Lines(WhatToDo(err, FolderOf(path), path),
                        path + " を読めないため、上書きせずにそのまま残しました。"));
}

ErrorReason RecordsReason(int err) {
  switch (err) {
    case ENOENT:  // a missing file whose directory exists is told apart before this
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL: return ErrorReason::InvalidName;
    case EROFS:
    case EISDIR: return ErrorReason::Denied;
    case ELOOP: return ErrorReason::LinkLoop;
    case ENOSPC:
    case EDQUOT: return ErrorReason::DiskFull;
    default: return SystemReason(err);
  }
}

std::string WhatToDo(int err, const std::string& dir, const std::string& path) {
  switch (err) {
    case EINTR: return {};
    case ENOSPC:
    case EDQUOT: return "フォルダ " + dir + " のあるディスクに空きを作ってください。";
    case EACCES:
    case EPERM: return "フォルダ " + dir + " に書き込めません。権限を確かめてください。";
    case EROFS:
      return "フォルダ " + dir +
             " は読み取り専用です。書き込める場所を XDG_DATA_HOME に指定してください。";
    case EMFILE:
    case ENFILE:
    case ENOMEM: return "ほかのプログラムを終了してください。";
    case ELOOP: return path + " のシンボリックリンクの先を直してください。";
    case ENOENT:
    case ENOTDIR: return "フォルダ " + dir + " がありません。作り直してください。";
    default: return "フォルダ " + dir + " のあるディスクを確かめてください。";
  }
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0644 & ~mask;
}

namespace {

// A new file left by a writer that can no longer be writing it: its process is gone, or it is
// older than any write takes (the only test for names without a process id, of older versions).
bool KilledSave(const std::string& dir, const std::string& name, size_t prefix) {
  const std::string rest = name.substr(prefix);
  const size_t dash = rest.find('-');
  if (dash != std::string::npos && dash > 0 && dash < 10 && rest.size() == dash + 7 &&
      rest.find_first_not_of("0123456789") == dash) {
    const long pid = std::strtol(rest.c_str(), nullptr, 10);
    if (pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
      return true;
  }
  struct stat st;
  if (RecordsSystem.Stat((dir + "/" + name).c_str(), &st) != 0) return false;
  return std::time(nullptr) - st.st_mtime > kStaleSaveSeconds;
}

}  // namespace

void RemoveKilledSaves(const std::string& dir, const std::string& prefix) {
  DIR* d = RecordsSystem.OpenDir(dir.c_str());
  if (d == nullptr) return;
  while (const dirent* e = RecordsSystem.ReadDir(d)) {
    const std::string entry = e->d_name;
    if (entry.size() < prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0) continue;
    if (!KilledSave(dir, entry, prefix.size())) continue;
    const int fd = RecordsSystem.DirFd(d);
    if (fd >= 0) RecordsSystem.UnlinkAt(fd, entry.c_str(), 0);
  }
  RecordsSystem.CloseDir(d);
}

bool DecodeRecords(std::span<const uint8_t> bytes, int32_t (&times)[20], int32_t (&levels)[20]) {
  uint8_t b[kRecordsFileSize] = {};
  const size_t n = bytes.size() < sizeof b ? bytes.size() : sizeof b;
  for (size_t i = 0; i < n; ++i) b[i] = bytes[i];
  for (int k = 0; k < 20; ++k) {
    const uint8_t* t = b + 4 * k;
    const uint8_t* l = b + kHalf + 4 * k;
    times[k] = static_cast<int32_t>(t[0] | uint32_t{t[1]} << 8 | uint32_t{t[2]} << 16 |
                                    uint32_t{t[3]} << 24);
    levels[k] = static_cast<int32_t>(l[0] | uint32_t{l[1]} << 8 | uint32_t{l[2]} << 16 |
                                     uint32_t{l[3]} << 24);
  }
  return bytes.size() >= sizeof b;
}

std::array<uint8_t, kRecordsFileSize> EncodeRecords(const int32_t (&times)[20],
                                                    const int32_t (&levels)[20]) {
  std::array<uint8_t, kRecordsFileSize> b{};
  for (int k = 0; k < 20; ++k) {
    const uint32_t t = static_cast<uint32_t>(times[k]);
    const uint32_t l = static_cast<uint32_t>(levels[k]);
    for (int i = 0; i < 4; ++i) {
      b[4 * k + i] = static_cast<uint8_t>(t >> (8 * i));
      b[kHalf + 4 * k + i] = static_cast<uint8_t>(l >> (8 * i));
    }
  }
  return b;
}

void LoadRecords(const std::string& path, int32_t (&times)[20], int32_t (&levels)[20]) {
  DecodeRecords({}, times, levels);
  const SmallRead file = ReadSmallFile(path, kRecordsFileSize, PastLimit::Unread, RecordsSystem);
  // A missing file is "not found" only where its directory exists; else the path is wrong.
  if (file.Error == ENOENT && IsDirectory(FolderOf(path)))
    throw FileError(ErrorReason::NotFound, file.Error);
  // A folder, a FIFO, a device or a socket is refused as a file the game may not read.
  if (file.NotPlain != 0)
    throw FileError(ErrorReason::Denied, file.NotPlain == S_IFDIR ? EISDIR : 0);
  // What was read stays in the arrays whatever went wrong after it.
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.Bytes.data());
  const bool whole = DecodeRecords({bytes, file.Bytes.size()}, times, levels);
  if (file.Error != 0) Fail(file.Error);
  if (file.CloseError != 0) Fail(file.CloseError);
  if (!whole) throw FileError(ErrorReason::PastEnd);
}

std::string SaveRecords(const std::string& path, int32_t (&times)[20], int32_t (&levels)[20],
                        const std::function<void(bool reloaded)>& enter, const SaveWait& wait,
                        const std::function<void()>& saved) {
  const SaveLock lock(path, wait);
  // Another copy's goals since this one read the file are in it, and nothing is replaced that
  // was not read first.
  int32_t fileTimes[20], fileLevels[20];
  Found found = Found::Whole;
  std::optional<FileError> unread;
  try {
    LoadRecords(path, fileTimes, fileLevels);
  } catch (const FileError& e) {
    found = e.Reason == ErrorReason::NotFound ? Found::Missing : Found::Unreadable;
    if (found == Found::Unreadable) unread = e;
  }
  if (enter) {
    if (found == Found::Whole) {
      std::copy(fileTimes, fileTimes + 20, times);
      std::copy(fileLevels, fileLevels + 20, levels);
    }
    enter(found == Found::Whole);
  }
  if (unread && OfThisProcess(*unread))
    throw FileError(unread->Reason, unread->ErrorCode, {},
                    WhatToDo(unread->ErrorCode, FolderOf(path), path));

  // What could not be read is kept under another name and the new file takes its place; a
  // link is followed to the file it names, which the new file replaces.
  // Whatever cannot be looked at is not replaced either.
  struct stat st;
  bool keep = false;
  if (found == Found::Unreadable) {
    keep = RecordsSystem.Lstat(path.c_str(), &st) == 0;
    if (!keep && !NothingThere(errno)) FailSaving(errno, FolderOf(path), path);
  }
  int linkErr = 0;
  const std::string target = keep ? path : FinalTarget(path, linkErr);
  if (target.empty()) FailSaving(linkErr, FolderOf(path), path);
  const std::string dir = FolderOf(target);
  // The old file's permissions go to the new one; one that no one may write is the player's
  // word that it stays as it is.
  mode_t mode = NewFileMode();
  const bool old = !keep && RecordsSystem.Stat(target.c_str(), &st) == 0;
  if (!keep && !old && !NothingThere(errno)) FailSaving(errno, dir, path);
  if (old && S_ISREG(st.st_mode)) {
    mode = st.st_mode & 07777;
    if ((mode & 0222) == 0)
      throw FileError(ErrorReason::Denied, EACCES, {},
                      target +
                          " は書き込みが禁止されています。記録を残すには書き込みを許可して"
                          "ください。");
  }
  RemoveKilledSaves(dir, NameOf(target) + kSavingSuffix);
  // Until the rename, any failure drops the new file and leaves the old one as it was.
  FileReplacement file(RecordsSystem);
  const std::array<uint8_t, kRecordsFileSize> bytes = EncodeRecords(times, levels);
  if (const int err = file.Write(
          target + kSavingSuffix + std::to_string(static_cast<long>(::getpid())) + "-XXXXXX", mode,
          {reinterpret_cast<const char*>(bytes.data()), bytes.size()}))
    FailSaving(err, dir, path);
  const std::string kept = keep ? KeepUnreadable(path) : std::string();
  if (const int err = file.Rename(target)) {
    // The unreadable file goes back to its place rather than leave the ranking missing.
    const bool back = keep && RecordsSystem.RenameNoReplace(kept.c_str(), path.c_str()) == 0;
    file.Drop();
    throw FileError(
        RecordsReason(err), err, {},
        Lines(WhatToDo(err, dir, path),
              !keep || back ? std::string()
                            : "読めなかった記録のファイルは " + kept + " として残しました。"));
  }
  if (const int err = SyncFolderOf(target, RecordsSystem)) FailSaving(err, dir, path);
  if (!saved) return kept;
  // The ranking is saved whatever becomes of what follows it.
  try {
    saved();
  } catch (...) {
  }
  return kept;
}
