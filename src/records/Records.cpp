#include "records/Records.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/FileError.h"
#include "records/RecordsCalls.h"

RecordsCalls RecordsSystem = {
    [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    ::read,
    ::write,
    ::fsync,
    ::close,
    ::rename,
    [](char* pattern) { return ::mkostemp(pattern, O_CLOEXEC); },
    ::fchmod,
    ::fstat,
    ::stat,
    ::unlink,
    ::flock,
    ::opendir,
    ::readdir,
    ::dirfd,
    ::unlinkat,
    ::closedir,
};

namespace {

constexpr int kHalf = kRecordsFileSize / 2;

// The records file's reading of an error number where it differs from every file's; its
// messages are the fixed texts of the original platform.
ErrorReason ReasonOf(int err) {
  switch (err) {
    case ENOENT:  // a missing file whose directory exists is told apart before this
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL: return ErrorReason::InvalidName;
    case EROFS:
    case EISDIR: return ErrorReason::Denied;
    case ENOSPC:
    case EDQUOT: return ErrorReason::DiskFull;
    default: return SystemReason(err);
  }
}

[[noreturn]] void Fail(int err) { throw FileError(ReasonOf(err), err); }

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return RecordsSystem.Stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Opening a socket fails with ENXIO; the game refuses it as it refuses any file that is not a
// plain one.
bool IsSocket(const std::string& path) {
  struct stat st;
  return RecordsSystem.Stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// The permissions a newly created file gets, as open(path, O_CREAT, 0644) would give them.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0644 & ~mask;
}

void SyncDirectory(const std::string& dir) {
  const int fd = RecordsSystem.Open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) Fail(errno);
  // EINVAL: this file system cannot sync a directory, and has nothing to flush there.
  if (RecordsSystem.Fsync(fd) != 0 && errno != EINVAL) {
    const int err = errno;
    RecordsSystem.Close(fd);
    Fail(err);
  }
  if (RecordsSystem.Close(fd) != 0 && errno != EINTR) Fail(errno);
}

// The name of a save's new file before it replaces the old one: the ranking's name, this
// suffix, then six characters that make it unique.
constexpr const char* kSavingSuffix = ".saving-";

// Removes what a save killed before its rename left in the directory; only names of exactly
// the form SaveRecords makes are touched.
void RemoveKilledSaves(const std::string& dir, const std::string& path) {
  const std::string prefix = path.substr(path.rfind('/') + 1) + kSavingSuffix;
  DIR* d = RecordsSystem.OpenDir(dir.c_str());
  if (d == nullptr) return;
  while (const dirent* e = RecordsSystem.ReadDir(d)) {
    const std::string name = e->d_name;
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    const int fd = RecordsSystem.DirFd(d);
    if (fd >= 0) RecordsSystem.UnlinkAt(fd, name.c_str(), 0);
  }
  RecordsSystem.CloseDir(d);
}

// The lock beside the ranking that keeps saves of several copies of the game one at a time;
// the file stays, so every copy locks the same one. Held until the object goes.
class SaveLock {
 public:
  explicit SaveLock(const std::string& path) {
    fd_ = RecordsSystem.Open((path + ".lock").c_str(),
                             O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
                             0644);
    if (fd_ < 0) return;
    struct stat st;
    int locked = -1;
    if (RecordsSystem.Fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
      while ((locked = RecordsSystem.Flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
      }
    }
    if (locked != 0) {
      RecordsSystem.Close(fd_);
      fd_ = -1;
    }
  }
  ~SaveLock() {
    if (fd_ >= 0) RecordsSystem.Close(fd_);
  }
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace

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
  // Not blocking, so a FIFO or a device in the file's place is refused instead of waited on.
  const int fd = RecordsSystem.Open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0);
  if (fd < 0) {
    const int err = errno;
    // A missing file is "not found" only where its directory exists; else the path is wrong.
    if (err == ENOENT && IsDirectory(DirectoryOf(path)))
      throw FileError(ErrorReason::NotFound, err);
    if (err == ENXIO && IsSocket(path)) throw FileError(ErrorReason::Denied);
    Fail(err);
  }
  // Linux opens a directory, a FIFO or a device for reading; the game refuses each of them as
  // a file it may not read.
  struct stat st;
  const int statErr = RecordsSystem.Fstat(fd, &st) != 0 ? errno : 0;
  if (statErr != 0 || !S_ISREG(st.st_mode)) {
    RecordsSystem.Close(fd);
    if (statErr != 0) Fail(statErr);
    throw FileError(ErrorReason::Denied, S_ISDIR(st.st_mode) ? EISDIR : 0);
  }
  uint8_t bytes[kRecordsFileSize];
  size_t got = 0;
  int err = 0;
  while (got < sizeof bytes) {
    const ssize_t n = RecordsSystem.Read(fd, bytes + got, sizeof bytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (RecordsSystem.Close(fd) != 0 && errno != EINTR && err == 0) err = errno;
  // What was read stays in the arrays whatever went wrong after it.
  const bool whole = DecodeRecords({bytes, got}, times, levels);
  if (err != 0) Fail(err);
  if (!whole) throw FileError(ErrorReason::PastEnd);
}

void SaveRecords(const std::string& path, const int32_t (&times)[20], const int32_t (&levels)[20]) {
  const std::array<uint8_t, kRecordsFileSize> bytes = EncodeRecords(times, levels);
  // Under the lock no other copy is saving, so every new file left is a killed save's. Without
  // it (a read-only folder) the save goes on as alone, with no clean-up and its own messages.
  const SaveLock lock(path);
  if (lock.Held()) RemoveKilledSaves(DirectoryOf(path), path);
  std::string temp = path + kSavingSuffix + "XXXXXX";
  int fd = RecordsSystem.MakeTemp(temp.data());
  if (fd < 0) Fail(errno);
  // Until the rename, any failure drops the new file and leaves the old one as it was.
  auto abandon = [&](int err, std::optional<ErrorReason> reason = {}) {
    if (fd >= 0) RecordsSystem.Close(fd);
    RecordsSystem.Unlink(temp.c_str());
    throw FileError(reason.value_or(ReasonOf(err)), err);
  };
  if (RecordsSystem.Fchmod(fd, NewFileMode()) != 0) abandon(errno);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = RecordsSystem.Write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) abandon(errno);
    if (n == 0) abandon(0, ErrorReason::DiskFull);
    done += static_cast<size_t>(n);
  }
  if (RecordsSystem.Fsync(fd) != 0) abandon(errno);
  const int closed = RecordsSystem.Close(fd);
  fd = -1;
  // Linux releases the descriptor even when close is interrupted, and the data is synced.
  if (closed != 0 && errno != EINTR) abandon(errno);
  if (RecordsSystem.Rename(temp.c_str(), path.c_str()) != 0) abandon(errno);
  SyncDirectory(DirectoryOf(path));
}
