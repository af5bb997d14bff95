#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/Canvas.h"
#include "platform/FileError.h"
#include "records/Records.h"
#include "records/RecordsCalls.h"
#include "records/RecordsFixtures.h"
#include "records/SystemFiles.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

// A reason in a failed expectation, shown with its words.
void PrintTo(ErrorReason r, std::ostream* os) {
  *os << static_cast<int>(r) << " (" << ErrorMessage(r, 0, "") << ")";
}

namespace {

// What a load or a save ends in: nothing when it succeeds, else the reason of its failure.
using Outcome = std::optional<ErrorReason>;
constexpr Outcome kOk = std::nullopt;
constexpr Outcome kNotFound = ErrorReason::NotFound;
constexpr Outcome kPastEnd = ErrorReason::PastEnd;
constexpr Outcome kDenied = ErrorReason::Denied;
constexpr Outcome kDiskFull = ErrorReason::DiskFull;
constexpr Outcome kInvalidName = ErrorReason::InvalidName;
constexpr Outcome kTooMany = ErrorReason::TooManyOpen;
constexpr Outcome kIo = ErrorReason::Io;

// The outcome as text, for a child process to hand back.
std::string Name(Outcome o) { return o ? ErrorMessage(*o, 0, "") : "ok"; }

// A ranking whose every value differs from the others and from its neighbours' bytes.
Ranking Sample(int32_t seed) {
  Ranking r;
  for (int n = 0; n < 20; ++n) {
    r.Times[n] = seed * 100000 + 1000 * n + 7;
    r.Levels[n] = n < 15 ? 10 - n / 2 + seed : -1 - n;
  }
  return r;
}

// Sample(seed) as the file's bytes, spelled out independently of the code under test.
std::string FileBytes(const Ranking& r) {
  std::string b;
  auto put = [&](int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<char>(u >> (8 * k)));
  };
  for (int32_t t : r.Times) put(t);
  for (int32_t l : r.Levels) put(l);
  return b;
}

// Junk the loader must overwrite, so a test sees what it leaves in the arrays.
Ranking Junk() {
  Ranking r;
  for (int n = 0; n < 20; ++n) r.Times[n] = r.Levels[n] = 0x5A5A5A5A;
  return r;
}

// The reason LoadRecords throws, or kOk when it loads cleanly.
Outcome Load(const std::string& path, Ranking& r) {
  try {
    LoadRecords(path, r.Times, r.Levels);
  } catch (const FileError& e) {
    return e.Reason;
  }
  return kOk;
}

Outcome Save(const std::string& path, Ranking r) {
  try {
    SaveRecords(path, r.Times, r.Levels);
  } catch (const FileError& e) {
    return e.Reason;
  }
  return kOk;
}

// The path SaveRecords kept an unreadable file under, or why it failed.
struct Saved {
  Outcome Reason;
  std::string Kept;
};
Saved SaveKeeping(const std::string& path, Ranking r) {
  try {
    return {kOk, SaveRecords(path, r.Times, r.Levels)};
  } catch (const FileError& e) {
    return {e.Reason, {}};
  }
}

// The kind of what stands at `path`, links not followed.
mode_t KindAt(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

TEST(RecordsFile, LayoutIsTimesThenLevelsLittleEndian) {
  ScratchDir dir;
  Ranking r;
  r.Times[0] = 0x01020304;
  r.Times[19] = INT32_MAX;
  r.Levels[0] = INT32_MIN;
  r.Levels[19] = -2;
  ASSERT_EQ(Save(dir.File("data.dat"), r), kOk);
  const std::string b = ReadFileBytes(dir.File("data.dat"));
  ASSERT_EQ(b.size(), 160u);
  EXPECT_EQ(b.substr(0, 4), std::string("\x04\x03\x02\x01", 4));
  EXPECT_EQ(b.substr(76, 4), std::string("\xFF\xFF\xFF\x7F", 4));
  EXPECT_EQ(b.substr(80, 4), std::string("\x00\x00\x00\x80", 4));
  EXPECT_EQ(b.substr(156, 4), std::string("\xFE\xFF\xFF\xFF", 4));
  EXPECT_EQ(b.substr(4, 72), std::string(72, '\0'));
}

TEST(RecordsFile, SaveThenLoadGivesTheSameRanking) {
  ScratchDir dir;
  const Ranking r = Sample(3);
  ASSERT_EQ(Save(dir.File("data.dat"), r), kOk);
  EXPECT_EQ(ReadFileBytes(dir.File("data.dat")), FileBytes(r));
  Ranking back = Junk();
  ASSERT_EQ(Load(dir.File("data.dat"), back), kOk);
  EXPECT_TRUE(back == r);
  EXPECT_EQ(Entries(dir.Path), (std::vector<std::string>{"data.dat", "data.dat.lock"}));
}

TEST(RecordsFile, SavedFileHasTheUsualPermissions) {
  for (auto [mask, mode] : {std::pair{022, 0644}, {077, 0600}, {0, 0644}}) {
    ScratchDir dir;
    const mode_t old = umask(static_cast<mode_t>(mask));
    ASSERT_EQ(Save(dir.File("data.dat"), Sample(1)), kOk);
    umask(old);
    struct stat st;
    ASSERT_EQ(stat(dir.File("data.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(mode)) << "umask " << mask;
  }
}

// A save keeps the old file's permissions; a ranking that no one may write to is the player's
// to keep as it is, and the save is refused.
TEST(RecordsFile, SaveKeepsThePermissionsAndRefusesAWriteProtectedRanking) {
  for (mode_t mode : {0600, 0640, 0664, 0200}) {
    ScratchDir dir;
    const std::string path = dir.File("data.dat");
    WriteFileBytes(path, FileBytes(Sample(1)));
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    const mode_t old = umask(0);
    // 0200 cannot be read by anyone but root: kept aside where it is not.
    const Outcome saved = Save(path, Sample(2));
    umask(old);
    EXPECT_EQ(saved, kOk) << std::oct << mode;
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, geteuid() == 0 || mode != 0200 ? mode : 0644) << std::oct << mode;
    EXPECT_EQ(ReadFileBytes(path), FileBytes(Sample(2)));
  }
  for (mode_t mode : {0444, 0400, 0}) {
    ScratchDir dir;
    const std::string path = dir.File("data.dat");
    WriteFileBytes(path, FileBytes(Sample(1)));
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    if (mode == 0 && geteuid() != 0) continue;  // unreadable: kept aside, not refused
    Ranking r = Sample(2);
    try {
      SaveRecords(path, r.Times, r.Levels);
      ADD_FAILURE() << "a write-protected ranking was replaced, mode " << std::oct << mode;
    } catch (const FileError& e) {
      EXPECT_EQ(e.Reason, ErrorReason::Denied);
      EXPECT_EQ(std::string(e.what()), "ファイルへのアクセスが拒否されました\n" + path +
                                           " は書き込みが禁止されています。記録を残すには書き込み"
                                           "を許可してください。");
    }
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(ReadFileBytes(path), FileBytes(Sample(1)));
    EXPECT_EQ(Entries(dir.Path), (std::vector<std::string>{"data.dat", "data.dat.lock"}));
  }
}

// Files as players may have them, and what loading makes of each.
TEST(RecordsFile, LoadEdgeCases) {
  const Ranking sample = Sample(2);
  const std::string whole = FileBytes(sample);
  Ranking empty;
  for (int32_t& l : empty.Levels) l = -1;
  Ranking shortOne;  // 86 bytes: 20 times, one level, half of the next
  std::copy(sample.Times, sample.Times + 20, shortOne.Times);
  shortOne.Levels[0] = sample.Levels[0];
  shortOne.Levels[1] = sample.Levels[1] & 0xFFFF;
  struct Case {
    const char* Name;
    std::string Bytes;
    Ranking Expected;
    Outcome Reason;
  } cases[] = {
      {"all levels negative", FileBytes(empty), empty, kOk},
      {"all zeros", std::string(160, '\0'), Ranking{}, kOk},
      {"longer than 160 bytes", whole + "trailing bytes that are never read", sample, kOk},
      {"shorter than 160 bytes", whole.substr(0, 86), shortOne, kPastEnd},
      {"empty", "", Ranking{}, kPastEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir dir;
    WriteFileBytes(dir.File("data.dat"), c.Bytes);
    Ranking r = Junk();
    EXPECT_EQ(Load(dir.File("data.dat"), r), c.Reason);
    EXPECT_TRUE(r == c.Expected);
    EXPECT_EQ(ReadFileBytes(dir.File("data.dat")), c.Bytes) << "loading changed the file";
  }
}

TEST(RecordsFile, SaveCutsALongerFileTo160Bytes) {
  ScratchDir dir;
  WriteFileBytes(dir.File("data.dat"), FileBytes(Sample(1)) + std::string(500, 'x'));
  ASSERT_EQ(Save(dir.File("data.dat"), Sample(2)), kOk);
  EXPECT_EQ(ReadFileBytes(dir.File("data.dat")), FileBytes(Sample(2)));
}

// Paths the real calls refuse, each with the message chosen from the real error.
TEST(RecordsFile, LoadRefusals) {
  struct Case {
    const char* Name;
    std::function<std::string(const ScratchDir&)> Prepare;  // returns the path to load
    Outcome Reason;
  } cases[] = {
      {"missing file", [](const ScratchDir& d) { return d.File("data.dat"); }, kNotFound},
      {"directory of the path missing", [](const ScratchDir& d) { return d.File("gone/data.dat"); },
       kInvalidName},
      {"a file where a directory should be",
       [](const ScratchDir& d) {
         WriteFileBytes(d.File("plain"), "x");
         return d.File("plain/data.dat");
       },
       kInvalidName},
      {"name too long", [](const ScratchDir& d) { return d.File(std::string(300, 'n')); },
       kInvalidName},
      {"a directory named data.dat",
       [](const ScratchDir& d) {
         std::filesystem::create_directory(d.File("data.dat"));
         return d.File("data.dat");
       },
       kDenied},
      {"a link that leads to itself",
       [](const ScratchDir& d) {
         std::filesystem::create_symlink("data.dat", d.File("data.dat"));
         return d.File("data.dat");
       },
       ErrorReason::LinkLoop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir dir;
    const std::string path = c.Prepare(dir);
    Ranking r = Junk();
    EXPECT_EQ(Load(path, r), c.Reason);
    EXPECT_TRUE(r == Ranking{}) << "a failed load leaves zeros";
  }
}

TEST(RecordsFile, LoadReportsTheErrorNumber) {
  ScratchDir dir;
  try {
    int32_t t[20], l[20];
    LoadRecords(dir.File("data.dat"), t, l);
    FAIL() << "a missing file loaded";
  } catch (const FileError& e) {
    EXPECT_EQ(e.ErrorCode, ENOENT);
  }
}

TEST(RecordsFile, SaveRefusalsKeepTheOldFile) {
  ScratchDir dir;
  EXPECT_EQ(Save(dir.File("gone/data.dat"), Sample(1)), kInvalidName);
  EXPECT_FALSE(std::filesystem::exists(dir.File("gone")));
}

// The descriptor limit lowered so that the next open is refused by the system.
class DescriptorLimit {
 public:
  DescriptorLimit() {
    getrlimit(RLIMIT_NOFILE, &saved_);
    const int lowest = dup(0);
    close(lowest);
    rlimit low = saved_;
    low.rlim_cur = static_cast<rlim_t>(lowest);
    setrlimit(RLIMIT_NOFILE, &low);
  }
  ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }

 private:
  rlimit saved_{};
};

TEST(RecordsFile, TooManyOpenFiles) {
  ScratchDir dir;
  const std::string path = dir.File("data.dat");
  WriteFileBytes(path, FileBytes(Sample(1)));
  Ranking r = Junk();
  // A first error outside the limit: the sanitizer's type check takes a descriptor the first
  // time it meets a thrown type.
  EXPECT_EQ(Load(dir.File("missing"), r), kNotFound);
  Outcome load, save;
  {
    DescriptorLimit limit;
    load = Load(path, r);
    save = Save(path, Sample(2));
  }
  EXPECT_EQ(load, kTooMany);
  EXPECT_EQ(save, kTooMany);
  EXPECT_EQ(ReadFileBytes(path), FileBytes(Sample(1)));
}

// A read-only bind mount of a directory that holds a ranking: it loads, but a save is refused
// by the file system itself and the old file stays.
TEST(RecordsFile, ReadOnlyLocation) {
  std::string why;
  if (!OwnMounts(why)) GTEST_SKIP() << why;
  ScratchDir dir;
  std::filesystem::create_directory(dir.File("src"));
  std::filesystem::create_directory(dir.File("ro"));
  WriteFileBytes(dir.File("src/data.dat"), FileBytes(Sample(1)));
  const std::string ro = dir.File("ro");
  ASSERT_EQ(mount(dir.File("src").c_str(), ro.c_str(), nullptr, MS_BIND, nullptr), 0);
  Mounted guard(ro);
  ASSERT_EQ(mount(nullptr, ro.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);

  Ranking r;
  EXPECT_EQ(Load(ro + "/data.dat", r), kOk);
  EXPECT_TRUE(r == Sample(1));
  EXPECT_EQ(Save(ro + "/data.dat", Sample(2)), kDenied);
  EXPECT_EQ(ReadFileBytes(ro + "/data.dat"), FileBytes(Sample(1)));
  EXPECT_EQ(Entries(ro), std::vector<std::string>{"data.dat"});
}

// A tmpfs of one page, filled up: the new file cannot take its bytes, the old one stays.
TEST(RecordsFile, FullDisk) {
  std::string why;
  if (!OwnMounts(why)) GTEST_SKIP() << why;
  ScratchDir dir;
  const std::string disk = dir.File("disk");
  std::filesystem::create_directory(disk);
  ASSERT_EQ(mount("kyu-test", disk.c_str(), "tmpfs", 0, "size=8k"), 0);
  Mounted guard(disk);
  const std::string path = disk + "/data.dat";
  WriteFileBytes(path, FileBytes(Sample(1)));
  WriteFileBytes(disk + "/filler", std::string(64 * 1024, 'f'));  // takes what is left
  ASSERT_GE(std::filesystem::file_size(disk + "/filler"), 1u);

  EXPECT_EQ(Save(path, Sample(2)), kDiskFull);
  EXPECT_EQ(ReadFileBytes(path), FileBytes(Sample(1)));
  EXPECT_EQ(Entries(disk), (std::vector<std::string>{"data.dat", "data.dat.lock", "filler"}));
}

// Permission bits refuse only a user without root's override, so the check runs as nobody.
TEST(RecordsFile, AccessRefusedByPermissions) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  ScratchDir dir;
  const std::string path = dir.File("data.dat");
  WriteFileBytes(path, FileBytes(Sample(1)));
  chmod(path.c_str(), 0);
  chmod(dir.Path.c_str(), 0755);
  const std::string load = AsUnprivileged([&] {
    Ranking r = Junk();
    const std::string loaded = Name(Load(path, r));
    return loaded + (r == Ranking{} ? "" : " and the arrays are not zero");
  });
  const std::string save = AsUnprivileged([&] { return Name(Save(path, Sample(2))); });
  if (load == "cannot drop privileges") GTEST_SKIP() << load;
  EXPECT_EQ(load, Name(kDenied));
  EXPECT_EQ(save, Name(kDenied));
  EXPECT_EQ(ReadFileBytes(path), FileBytes(Sample(1)));
  EXPECT_EQ(Entries(dir.Path), std::vector<std::string>{"data.dat"});
}

// Another user's private ranking in the player's own folder (root's, mode 0600): the player's
// save cannot read it, so it is kept aside whole, and the player's new ranking takes its place.
TEST(RecordsFile, AnotherUsersPrivateRankingIsKeptAside) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  ScratchDir dir;
  const std::string path = dir.File("data.dat");
  WriteFileBytes(path, FileBytes(Sample(1)));
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  ASSERT_EQ(chown(dir.Path.c_str(), 65534, 65534), 0);
  const std::string result = AsUnprivileged([&] {
    Ranking r;
    const std::string loaded = Name(Load(path, r));
    const Saved saved = SaveKeeping(path, Sample(2));
    return loaded + "|" + Name(saved.Reason) + "|" + saved.Kept;
  });
  if (result == "cannot drop privileges") GTEST_SKIP() << result;
  const std::string prefix = Name(kDenied) + "|ok|";
  ASSERT_TRUE(result.starts_with(prefix)) << result;
  const std::string kept = result.substr(prefix.size());
  EXPECT_TRUE(kept.starts_with(path + ".unreadable-")) << kept;
  EXPECT_EQ(ReadFileBytes(kept), FileBytes(Sample(1)));
  EXPECT_EQ(ReadFileBytes(path), FileBytes(Sample(2)));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
}

using Install = void (*)(RecordsCalls&);

// The first flush is the new file's, the second the directory's after the rename.
void FailSecondFsync(RecordsCalls& s) {
  s.Fsync = [](int fd) {
    if (++FaultyCalls::Count == 2) return errno = FaultyCalls::Err, -1;
    return ::fsync(fd);
  };
}

// The calls no honest set-up makes fail: each step of a save failing, and what is left.
TEST(RecordsFile, EveryFailingStepOfASaveLeavesTheOldFileAndNoNewOne) {
  struct Case {
    const char* Name;
    Install Fault;
    int Err;
    Outcome Reason;
    bool Replaced;  // the step failed after the new file took the old one's place
  } cases[] = {
      {"the new file cannot be made",
       [](RecordsCalls& s) { s.MakeTemp = [](char*) { return errno = FaultyCalls::Err, -1; }; },
       ENFILE, kTooMany, false},
      {"the write fails",
       [](RecordsCalls& s) {
         s.Write = [](int, const void*, size_t) -> ssize_t { return errno = FaultyCalls::Err, -1; };
       },
       EDQUOT, kDiskFull, false},
      {"the write stops after 100 bytes",
       [](RecordsCalls& s) {
         s.Write = [](int fd, const void* b, size_t n) -> ssize_t {
           if (FaultyCalls::Count >= 100) return 0;
           const ssize_t done = ::write(fd, b, std::min<size_t>(n, 100));
           FaultyCalls::Count += static_cast<int>(done);
           return done;
         };
       },
       0, kDiskFull, false},
      {"the flush to disk fails",
       [](RecordsCalls& s) { s.Fsync = [](int) { return errno = FaultyCalls::Err, -1; }; }, EIO,
       kIo, false},
      {"the close fails",
       [](RecordsCalls& s) {
         s.Close = [](int fd) {
           ::close(fd);
           return errno = FaultyCalls::Err, -1;
         };
       },
       ENOSPC, kDiskFull, false},
      {"the rename fails",
       [](RecordsCalls& s) {
         s.Rename = [](const char*, const char*) { return errno = FaultyCalls::Err, -1; };
       },
       EPERM, kDenied, false},
      {"the directory cannot be opened",
       [](RecordsCalls& s) {
         s.Open = [](const char* p, int f, mode_t m) {
           if (f & O_DIRECTORY) return errno = FaultyCalls::Err, -1;
           return ::open(p, f, m);
         };
       },
       EACCES, kDenied, true},
      {"the directory's flush fails", FailSecondFsync, EIO, kIo, true},
      {"the file system cannot flush a directory", FailSecondFsync, EINVAL, kOk, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir dir;
    const std::string path = dir.File("data.dat");
    WriteFileBytes(path, FileBytes(Sample(1)));
    Outcome message;
    {
      FaultyCalls faulty;
      FaultyCalls::Err = c.Err;
      c.Fault(RecordsSystem);
      message = Save(path, Sample(2));
    }
    EXPECT_EQ(message, c.Reason);
    EXPECT_EQ(ReadFileBytes(path), FileBytes(c.Replaced ? Sample(2) : Sample(1)));
    EXPECT_EQ(Entries(dir.Path), (std::vector<std::string>{"data.dat", "data.dat.lock"}));
  }
}

// Every call through the seam, logged by its step; the call numbered FailAt fails with Err
// (a close or a closedir releases its descriptor first, as Linux does).
struct CallScript {
  static inline std::vector<std::string> Log;
  static inline size_t FailAt = SIZE_MAX;
  static inline int Err = 0;
  static inline int FileFd = -1, TempFd = -1, FolderFd = -1, LockFd = -1;

  static bool Fails(std::string step) {
    Log.push_back(std::move(step));
    if (Log.size() - 1 != FailAt) return false;
    errno = Err;
    return true;
  }
  static std::string Of(int fd) {
    return fd == TempFd ? "temp" : fd == FolderFd ? "folder" : fd == LockFd ? "lock" : "file";
  }
  static void Forget(int fd) {
    for (int* known : {&FileFd, &TempFd, &FolderFd, &LockFd})
      if (*known == fd) *known = -1;
  }
  static void Install(size_t failAt, int err) {
    Log.clear();
    FailAt = failAt;
    Err = err;
    FileFd = TempFd = FolderFd = LockFd = -1;
    RecordsCalls& s = RecordsSystem;
    s.Open = [](const char* p, int f, mode_t m) {
      const bool folder = f & O_DIRECTORY, lock = f & O_CREAT;
      if (Fails(folder ? "open folder" : lock ? "open lock" : "open")) return -1;
      const int fd = ::open(p, f, m);
      (folder ? FolderFd : lock ? LockFd : FileFd) = fd;
      return fd;
    };
    s.Read = [](int fd, void* b, size_t n) -> ssize_t {
      return Fails("read") ? -1 : ::read(fd, b, n);
    };
    s.Write = [](int fd, const void* b, size_t n) -> ssize_t {
      return Fails("write") ? -1 : ::write(fd, b, n);
    };
    s.Fsync = [](int fd) { return Fails("fsync " + Of(fd)) ? -1 : ::fsync(fd); };
    s.Close = [](int fd) {
      const bool fails = Fails("close " + Of(fd));
      Forget(fd);
      const int r = ::close(fd);
      return fails ? (errno = Err, -1) : r;
    };
    s.Rename = [](const char* a, const char* b) { return Fails("rename") ? -1 : ::rename(a, b); };
    s.MakeTemp = [](char* p) {
      if (Fails("mkstemp")) return -1;
      return TempFd = ::mkostemp(p, O_CLOEXEC);
    };
    s.Fchmod = [](int fd, mode_t m) { return Fails("fchmod") ? -1 : ::fchmod(fd, m); };
    s.Fstat = [](int fd, struct stat* st) {
      return Fails("fstat " + Of(fd)) ? -1 : ::fstat(fd, st);
    };
    s.Stat = [](const char* p, struct stat* st) { return Fails("stat") ? -1 : ::stat(p, st); };
    s.Lstat = [](const char* p, struct stat* st) { return Fails("lstat") ? -1 : ::lstat(p, st); };
    s.ReadLink = [](const char* p, char* b, size_t n) -> ssize_t {
      return Fails("readlink") ? -1 : ::readlink(p, b, n);
    };
    s.RenameNoReplace = [](const char* a, const char* b) {
      return Fails("rename aside") ? -1 : ::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_NOREPLACE);
    };
    s.Unlink = [](const char* p) { return Fails("unlink") ? -1 : ::unlink(p); };
    s.Flock = [](int fd, int op) { return Fails("flock") ? -1 : ::flock(fd, op); };
    s.OpenDir = [](const char* p) { return Fails("opendir") ? nullptr : ::opendir(p); };
    s.ReadDir = [](DIR* d) { return Fails("readdir") ? nullptr : ::readdir(d); };
    s.DirFd = [](DIR* d) { return Fails("dirfd") ? -1 : ::dirfd(d); };
    s.UnlinkAt = [](int fd, const char* n, int f) {
      return Fails("unlinkat") ? -1 : ::unlinkat(fd, n, f);
    };
    s.CloseDir = [](DIR* d) {
      const bool fails = Fails("closedir");
      const int r = ::closedir(d);
      return fails ? (errno = Err, -1) : r;
    };
  }
};

// Each call of a save failing in turn, in a folder that holds the ranking, its lock and a
// killed save's file: the steps before the new file are best effort and the save succeeds (a
// ranking that cannot be read again is kept aside); after it, the reason is reported, the old
// file stays whole until the rename, and no new file is left.
TEST(RecordsFile, EachCallOfASaveFailingInTurn) {
  const std::string killed = "data.dat.saving-" + std::to_string(GonePid()) + "-AbC123";
  enum Left { Cleaned, KilledStays, Either };
  struct Step {
    int Err;
    Outcome Reason;
    bool Replaced;  // the old file has already given way to the new one
    Left Killed;
    bool Aside = false;  // the old file is kept under another name
  };
  const std::map<std::string, Step> steps = {
      {"open lock", {EACCES, kOk, true, Cleaned}},
      {"fstat lock", {EIO, kOk, true, Cleaned}},
      {"flock", {ENOLCK, kOk, true, Cleaned}},
      {"open", {EACCES, kOk, true, Cleaned, true}},
      {"fstat file", {EIO, kOk, true, Cleaned, true}},
      {"read", {EIO, kOk, true, Cleaned, true}},
      {"close file", {EIO, kOk, true, Cleaned, true}},
      // What cannot be looked at may be the ranking, or a link to it: nothing is replaced.
      {"lstat", {EIO, kIo, false, KilledStays}},
      {"stat", {EIO, kIo, false, KilledStays}},
      {"opendir", {EMFILE, kOk, true, KilledStays}},
      {"readdir", {EIO, kOk, true, Either}},  // the killed file may come before the failure
      {"dirfd", {EINVAL, kOk, true, KilledStays}},
      {"unlinkat", {EBUSY, kOk, true, KilledStays}},
      {"closedir", {EIO, kOk, true, Cleaned}},
      {"mkstemp", {ENFILE, kTooMany, false, Cleaned}},
      {"fchmod", {EPERM, kDenied, false, Cleaned}},
      {"write", {ENOSPC, kDiskFull, false, Cleaned}},
      {"fsync temp", {EIO, kIo, false, Cleaned}},
      {"close temp", {EDQUOT, kDiskFull, false, Cleaned}},
      {"rename", {EACCES, kDenied, false, Cleaned}},
      {"open folder", {EMFILE, kTooMany, true, Cleaned}},
      {"fsync folder", {EIO, kIo, true, Cleaned}},
      {"close folder", {EROFS, kDenied, true, Cleaned}},
      {"close lock", {EIO, kOk, true, Cleaned}},
  };
  auto prepare = [&](const ScratchDir& dir) {
    WriteFileBytes(dir.File("data.dat"), FileBytes(Sample(1)));
    WriteFileBytes(dir.File("data.dat.lock"), "");
    WriteFileBytes(dir.File(killed), "half a ranking");
  };

  std::vector<std::string> calls;
  {
    ScratchDir dir;
    prepare(dir);
    FaultyCalls faulty;
    CallScript::Install(SIZE_MAX, 0);
    ASSERT_EQ(Save(dir.File("data.dat"), Sample(2)), kOk);
    calls = CallScript::Log;
  }
  // Every call a save makes goes through the seam; the folder's entries are read in the
  // file system's order, so the reads are counted apart.
  std::vector<std::string> inOrder;
  std::copy_if(calls.begin(), calls.end(), std::back_inserter(inOrder),
               [](const std::string& c) { return c != "readdir"; });
  EXPECT_EQ(inOrder, (std::vector<std::string>{
                         "open lock",    "fstat lock",   "flock",      "open",    "fstat file",
                         "read",         "close file",   "lstat",      "stat",    "opendir",
                         "dirfd",        "unlinkat",     "closedir",   "mkstemp", "fchmod",
                         "write",        "fsync temp",   "close temp", "rename",  "open folder",
                         "fsync folder", "close folder", "close lock"}));
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "readdir"), 6) << "five entries and the end";

  for (size_t k = 0; k < calls.size(); ++k) {
    SCOPED_TRACE("call " + std::to_string(k) + ", " + calls[k] + ", fails");
    const auto found = steps.find(calls[k]);
    ASSERT_NE(found, steps.end()) << "no expectation for this step";
    const Step& step = found->second;
    ScratchDir dir;
    prepare(dir);
    Outcome outcome;
    int code = 0;
    {
      FaultyCalls faulty;
      CallScript::Install(k, step.Err);
      try {
        Ranking r = Sample(2);
        SaveRecords(dir.File("data.dat"), r.Times, r.Levels);
      } catch (const FileError& e) {
        outcome = e.Reason;
        code = e.ErrorCode;
      }
    }
    EXPECT_EQ(outcome, step.Reason);
    if (outcome) {
      EXPECT_EQ(code, step.Err);
    }
    EXPECT_EQ(ReadFileBytes(dir.File("data.dat")),
              FileBytes(step.Replaced ? Sample(2) : Sample(1)));
    std::vector<std::string> left = Entries(dir.Path);
    const bool killedLeft = std::erase(left, killed) > 0;
    const size_t aside = std::erase_if(
        left, [](const std::string& name) { return name.starts_with("data.dat.unreadable-"); });
    EXPECT_EQ(left, (std::vector<std::string>{"data.dat", "data.dat.lock"})) << "a new file stayed";
    EXPECT_EQ(aside, step.Aside ? 1u : 0u);
    if (step.Killed != Either) {
      EXPECT_EQ(killedLeft, step.Killed == KilledStays);
    }
  }
}

// Failures of the process itself when the file is read again are no sign of a damaged file:
// the save is refused, and the file stays where it is.
TEST(RecordsFile, ARereadFailingForWantOfDescriptorsLeavesTheFile) {
  for (int err : {EMFILE, ENFILE, ENOMEM}) {
    ScratchDir dir;
    WriteFileBytes(dir.File("data.dat"), FileBytes(Sample(1)));
    FaultyCalls faulty;
    FaultyCalls::Err = err;
    RecordsSystem.Open = [](const char* p, int f, mode_t m) {
      if (!(f & (O_CREAT | O_DIRECTORY))) return errno = FaultyCalls::Err, -1;
      return ::open(p, f, m);
    };
    Ranking r = Sample(2);
    bool entered = false;
    try {
      SaveRecords(dir.File("data.dat"), r.Times, r.Levels, [&](bool reloaded) {
        EXPECT_FALSE(reloaded);
        entered = true;
      });
      ADD_FAILURE() << "saved with errno " << err;
    } catch (const FileError& e) {
      EXPECT_EQ(e.ErrorCode, err);
    }
    EXPECT_TRUE(entered) << "the run is entered before the failure";
    EXPECT_EQ(ReadFileBytes(dir.File("data.dat")), FileBytes(Sample(1)));
    EXPECT_EQ(Entries(dir.Path), (std::vector<std::string>{"data.dat", "data.dat.lock"}));
  }
}

// A failed save's message: the fixed text of its reason, then what the player can do, naming
// the folder ("@" in a case) or the ranking ("#").
TEST(RecordsFile, AFailedSaveSaysWhatToDo) {
  const auto makeTemp = [](RecordsCalls& s) {
    s.MakeTemp = [](char*) { return errno = FaultyCalls::Err, -1; };
  };
  const struct {
    Install Fault;
    int Err;
    const char* Message;
  } cases[] = {
      {makeTemp, EACCES,
       "ファイルへのアクセスが拒否されました\nフォルダ @ "
       "に書き込めません。権限を確かめてください。"},
      {makeTemp, EROFS,
       "ファイルへのアクセスが拒否されました\nフォルダ @ は読み取り専用です。書き込める場所を "
       "XDG_DATA_HOME に指定してください。"},
      {makeTemp, EDQUOT,
       "ディスクがいっぱいです\nフォルダ @ のあるディスクに空きを作ってください。"},
      {makeTemp, ENFILE, "オープンしたファイルが多すぎます\nほかのプログラムを終了してください。"},
      {makeTemp, ENOENT, "不正なファイル名です\nフォルダ @ がありません。作り直してください。"},
      {makeTemp, EIO, "I/O エラー (5)\nフォルダ @ のあるディスクを確かめてください。"},
      {makeTemp, EINTR, "I/O エラー (4)"},  // the next goal's save is all it takes
      {[](RecordsCalls& s) {
         s.Lstat = [](const char*, struct stat*) { return errno = FaultyCalls::Err, -1; };
       },
       ELOOP, "シンボリックリンクが循環しています\n# のシンボリックリンクの先を直してください。"},
      // The file read again for want of descriptors: the process's failure, not the file's.
      {[](RecordsCalls& s) {
         s.Open = [](const char* p, int f, mode_t m) {
           if (!(f & (O_CREAT | O_DIRECTORY))) return errno = FaultyCalls::Err, -1;
           return ::open(p, f, m);
         };
       },
       EMFILE, "オープンしたファイルが多すぎます\nほかのプログラムを終了してください。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    ScratchDir dir;
    const std::string path = dir.File("data.dat");
    WriteFileBytes(path, FileBytes(Sample(1)));
    std::string expected = c.Message;
    for (const auto& [mark, text] : {std::pair{'@', dir.Path}, {'#', path}})
      if (const size_t at = expected.find(mark); at != std::string::npos)
        expected.replace(at, 1, text);
    FaultyCalls faulty;
    FaultyCalls::Err = c.Err;
    c.Fault(RecordsSystem);
    Ranking r = Sample(2);
    try {
      SaveRecords(path, r.Times, r.Levels);
      ADD_FAILURE() << "saved";
    } catch (const FileError& e) {
      EXPECT_EQ(e.what(), expected);
    }
  }
  // A rename that fails after an unreadable file was kept aside, which cannot go back: what to
  // do, then where the file is.
  ScratchDir dir;
  const std::string path = dir.File("data.dat");
  WriteFileBytes(path, "short");
  FaultyCalls faulty;
  RecordsSystem.Rename = [](const char*, const char*) { return errno = EACCES, -1; };
  RecordsSystem.RenameNoReplace = [](const char* a, const char* b) {
    if (FaultyCalls::Count++ > 0) return errno = EACCES, -1;
    return ::rename(a, b);
  };
  Ranking r = Sample(2);
  try {
    SaveRecords(path, r.Times, r.Levels);
    ADD_FAILURE() << "saved";
  } catch (const FileError& e) {
    const std::string what = e.what();
    const std::string head = "ファイルへのアクセスが拒否されました\nフォルダ " + dir.Path +
                             " に書き込めません。権限を確かめてください。\n"
                             "読めなかった記録のファイルは " +
                             path + ".unreadable-";
    EXPECT_TRUE(what.starts_with(head)) << what;
    EXPECT_TRUE(what.ends_with(" として残しました。")) << what;
  }
}

// Each call of a load failing in turn: the reason, and the arrays holding what was read.
TEST(RecordsFile, EachCallOfALoadFailingInTurn) {
  const struct {
    bool Present;  // the file is there; else its folder is, but not it
    std::vector<std::string> Calls;
    size_t Fails;
    int Err;
    Outcome Reason;
    bool Read;  // the arrays hold the ranking
  } cases[] = {
      {true, {"open", "fstat file", "read", "close file"}, SIZE_MAX, 0, kOk, true},
      {true, {"open"}, 0, EACCES, kDenied, false},
      {true, {"open", "fstat file", "close file"}, 1, EIO, kIo, false},
      {true, {"open", "fstat file", "read", "close file"}, 2, EIO, kIo, false},
      {true, {"open", "fstat file", "read", "close file"}, 3, EIO, kIo, true},
      {false, {"open", "stat"}, SIZE_MAX, 0, kNotFound, false},
      // Where the folder cannot be looked at, the path is taken as one that leads nowhere.
      {false, {"open", "stat"}, 1, EACCES, kInvalidName, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Calls[std::min(c.Fails, c.Calls.size() - 1)] + " fails");
    ScratchDir dir;
    if (c.Present) WriteFileBytes(dir.File("data.dat"), FileBytes(Sample(1)));
    Ranking r = Junk();
    Outcome outcome;
    {
      FaultyCalls faulty;
      CallScript::Install(c.Fails, c.Err);
      outcome = Load(dir.File("data.dat"), r);
      EXPECT_EQ(CallScript::Log, c.Calls);
    }
    EXPECT_EQ(outcome, c.Reason);
    EXPECT_TRUE(r == (c.Read ? Sample(1) : Ranking{}));
  }
}

// Interrupted and partial transfers are carried on until all 160 bytes have moved.
TEST(RecordsFile, InterruptedAndShortTransfersComplete) {
  ScratchDir dir;
  const std::string path = dir.File("data.dat");
  FaultyCalls faulty;
  RecordsSystem.Write = [](int fd, const void* b, size_t n) -> ssize_t {
    if (++FaultyCalls::Count % 2) return errno = EINTR, -1;
    return ::write(fd, b, std::min<size_t>(n, 7));
  };
  RecordsSystem.Read = [](int fd, void* b, size_t n) -> ssize_t {
    if (++FaultyCalls::Count % 2) return errno = EINTR, -1;
    return ::read(fd, b, std::min<size_t>(n, 7));
  };
  ASSERT_EQ(Save(path, Sample(4)), kOk);
  EXPECT_EQ(ReadFileBytes(path), FileBytes(Sample(4)));
  Ranking r;
  EXPECT_EQ(Load(path, r), kOk);
  EXPECT_TRUE(r == Sample(4));
}

// The message for each error number a load can meet, as the system would report it.
TEST(RecordsFile, MessageForEachErrorNumber) {
  const struct {
    int Err;
    Outcome Reason;
  } cases[] = {
      {ENOTDIR, kInvalidName},
      {ENAMETOOLONG, kInvalidName},
      {EINVAL, kInvalidName},
      {EACCES, kDenied},
      {EPERM, kDenied},
      {EROFS, kDenied},
      {EISDIR, kDenied},
      {ENOSPC, kDiskFull},
      {EDQUOT, kDiskFull},
      {EMFILE, kTooMany},
      {ENFILE, kTooMany},
      {EIO, kIo},
      {ENXIO, kIo},
  };
  ScratchDir dir;
  WriteFileBytes(dir.File("data.dat"), FileBytes(Sample(1)));
  FaultyCalls faulty;
  RecordsSystem.Open = [](const char*, int, mode_t) { return errno = FaultyCalls::Err, -1; };
  for (const auto& c : cases) {
    FaultyCalls::Err = c.Err;
    Ranking r;
    try {
      LoadRecords(dir.File("data.dat"), r.Times, r.Levels);
      ADD_FAILURE() << "errno " << c.Err << " loaded";
    } catch (const FileError& e) {
      EXPECT_EQ(e.Reason, c.Reason) << "errno " << c.Err;
      EXPECT_EQ(e.ErrorCode, c.Err);
    }
  }
}

TEST(RecordsFile, ReadFailingPartWayKeepsWhatWasRead) {
  ScratchDir dir;
  WriteFileBytes(dir.File("data.dat"), FileBytes(Sample(1)));
  FaultyCalls faulty;
  RecordsSystem.Read = [](int fd, void* b, size_t n) -> ssize_t {
    if (FaultyCalls::Count++ > 0) return errno = EIO, -1;
    return ::read(fd, b, std::min<size_t>(n, 80));
  };
  Ranking r = Junk();
  EXPECT_EQ(Load(dir.File("data.dat"), r), kIo);
  const Ranking whole = Sample(1);
  Ranking expected;
  std::copy(whole.Times, whole.Times + 20, expected.Times);
  EXPECT_TRUE(r == expected);
}

// A process killed at any moment of a save leaves data.dat whole: the old ranking or the new.
TEST(RecordsCrash, KilledWhileSavingLeavesOldOrNewRanking) {
  ScratchDir dir;
  const std::string path = dir.File("data.dat");
  const Ranking a = Sample(1), b = Sample(2);
  const std::string bytesA = FileBytes(a), bytesB = FileBytes(b);
  ASSERT_EQ(Save(path, a), kOk);
  WriteFileBytes(dir.File("data.dat.backup"), "a player's own file");

  const auto start = std::chrono::steady_clock::now();
  for (int n = 0; n < 20; ++n) Save(path, n % 2 ? a : b);
  const auto perSave = (std::chrono::steady_clock::now() - start) / 20;

  std::mt19937 rng(20240601);
  int sawA = 0, sawB = 0, leftovers = 0;
  for (int k = 0; k < 300; ++k) {
    // Somewhere within the first few saves, at a different point of one each time.
    ASSERT_TRUE(KilledMidway([&] { return Save(path, b) == kOk && Save(path, a) == kOk; },
                             4 * perSave, rng))
        << "the saving child stopped by itself";

    const std::string now = ReadFileBytes(path);
    ASSERT_EQ(now.size(), 160u) << "after kill " << k;
    ASSERT_TRUE(now == bytesA || now == bytesB) << "after kill " << k;
    (now == bytesA ? sawA : sawB) += 1;
    leftovers = std::max(leftovers, static_cast<int>(Entries(dir.Path).size()) - 3);
  }
  RecordProperty("old_ranking", sawA);
  RecordProperty("new_ranking", sawB);
  RecordProperty("most_files_left_by_kills", leftovers);
  // What killed saves left behind goes with the next save that finishes.
  ASSERT_EQ(Save(path, a), kOk);
  EXPECT_EQ(Entries(dir.Path),
            (std::vector<std::string>{"data.dat", "data.dat.backup", "data.dat.lock"}));
}

// A listening UNIX socket at `path`, closed with the object; the name stays.
class SocketFile {
 public:
  explicit SocketFile(const std::string& path) : fd_(socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    EXPECT_LT(path.size(), sizeof a.sun_path);
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << strerror(errno);
    listen(fd_, 1);
  }
  ~SocketFile() { close(fd_); }

 private:
  int fd_;
};

// Whatever stands in the ranking's place that is not a plain file is refused at once, as a
// file the game may not read; a link to a plain file is followed.
TEST(RecordsFile, LoadRefusesWhatIsNotAPlainFileAtOnce) {
  struct Case {
    const char* Name;
    std::function<std::string(const ScratchDir&)> Prepare;  // returns the path to load
    Outcome Reason;
  } cases[] = {
      {"a FIFO",
       [](const ScratchDir& d) {
         EXPECT_EQ(mkfifo(d.File("data.dat").c_str(), 0644), 0);
         return d.File("data.dat");
       },
       kDenied},
      {"a directory",
       [](const ScratchDir& d) {
         std::filesystem::create_directory(d.File("data.dat"));
         return d.File("data.dat");
       },
       kDenied},
      {"a character device", [](const ScratchDir&) { return std::string("/dev/null"); }, kDenied},
      {"a link to a FIFO",
       [](const ScratchDir& d) {
         EXPECT_EQ(mkfifo(d.File("fifo").c_str(), 0644), 0);
         std::filesystem::create_symlink("fifo", d.File("data.dat"));
         return d.File("data.dat");
       },
       kDenied},
      {"a link to a plain file",
       [](const ScratchDir& d) {
         WriteFileBytes(d.File("kept.dat"), FileBytes(Sample(3)));
         std::filesystem::create_symlink("kept.dat", d.File("data.dat"));
         return d.File("data.dat");
       },
       kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir dir;
    const std::string path = c.Prepare(dir);
    Ranking r = Junk();
    Watchdog dog(std::string("loading ") + c.Name);
    EXPECT_EQ(Load(path, r), c.Reason);
    EXPECT_TRUE(r == (c.Reason ? Ranking{} : Sample(3)));
  }
  ScratchDir dir;
  SocketFile socketFile(dir.File("data.dat"));
  Ranking r = Junk();
  Watchdog dog("loading a socket");
  EXPECT_EQ(Load(dir.File("data.dat"), r), kDenied) << "a socket";
  EXPECT_TRUE(r == Ranking{});
}

// Whatever stands in the ranking's place but cannot be read is kept as it is under a name that
// says so, never opened for writing; the new ranking takes its place.
TEST(RecordsFile, WhatCannotBeReadIsKeptAsideAndNeverReplaced) {
  struct Case {
    const char* Name;
    std::function<void(const std::string& path)> Prepare;
  } cases[] = {
      {"a FIFO", [](const std::string& p) { EXPECT_EQ(mkfifo(p.c_str(), 0644), 0); }},
      {"a folder",
       [](const std::string& p) {
         std::filesystem::create_directory(p);
         WriteFileBytes(p + "/inside", "a player's file");
       }},
      {"a file of 86 bytes", [](const std::string& p) { WriteFileBytes(p, std::string(86, 'x')); }},
      {"a link that leads to itself",
       [](const std::string& p) { std::filesystem::create_symlink("data.dat", p); }},
      {"a link to a device",
       [](const std::string& p) { std::filesystem::create_symlink("/dev/null", p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir dir;
    const std::string path = dir.File("data.dat");
    c.Prepare(path);
    const mode_t kind = KindAt(path);
    Saved saved;
    {
      Watchdog dog(std::string("saving over ") + c.Name);
      saved = SaveKeeping(path, Sample(2));
    }
    ASSERT_EQ(saved.Reason, kOk);
    EXPECT_TRUE(saved.Kept.starts_with(path + ".unreadable-")) << saved.Kept;
    EXPECT_EQ(KindAt(saved.Kept), kind) << "kept as it was";
    EXPECT_EQ(KindAt(path), static_cast<mode_t>(S_IFREG));
    EXPECT_EQ(ReadFileBytes(path), FileBytes(Sample(2)));
    EXPECT_EQ(Entries(dir.Path),
              (std::vector<std::string>{"data.dat", "data.dat.lock",
                                        saved.Kept.substr(dir.Path.size() + 1)}));
  }
  // Kept twice within a second: the second under a name of its own.
  ScratchDir dir;
  const std::string path = dir.File("data.dat");
  WriteFileBytes(path, "short");
  const Saved first = SaveKeeping(path, Sample(1));
  WriteFileBytes(path, "short again");
  const Saved second = SaveKeeping(path, Sample(1));
  ASSERT_FALSE(first.Kept.empty());
  ASSERT_FALSE(second.Kept.empty());
  EXPECT_NE(first.Kept, second.Kept);
  EXPECT_EQ(ReadFileBytes(first.Kept), "short");
  EXPECT_EQ(ReadFileBytes(second.Kept), "short again");
  EXPECT_EQ(ReadFileBytes("/dev/null"), "");
}

// A ranking that is a symbolic link stays one: the new file is made beside the file the link
// leads to and replaces it there, with its permissions.
TEST(RecordsFile, SaveWritesThroughALink) {
  struct Case {
    const char* Name;
    bool Absolute;
    bool Chain;    // data.dat -> hop -> the file
    bool Missing;  // the file the link names is not there yet
  } cases[] = {
      {"a relative link", false, false, false},
      {"an absolute link", true, false, false},
      {"a link to a link", false, true, false},
      {"a link to a file not made yet", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir dir;
    std::filesystem::create_directory(dir.File("kept"));
    const std::string real = dir.File("kept/real.dat");
    if (!c.Missing) {
      WriteFileBytes(real, FileBytes(Sample(1)));
      ASSERT_EQ(chmod(real.c_str(), 0600), 0);
    }
    const std::string to = c.Absolute ? real : "kept/real.dat";
    if (c.Chain) {
      std::filesystem::create_symlink(to, dir.File("hop"));
      std::filesystem::create_symlink("hop", dir.File("data.dat"));
    } else {
      std::filesystem::create_symlink(to, dir.File("data.dat"));
    }
    Ranking r = Junk();
    if (!c.Missing) {
      ASSERT_EQ(Load(dir.File("data.dat"), r), kOk);
      EXPECT_TRUE(r == Sample(1));
    }
    const Saved saved = SaveKeeping(dir.File("data.dat"), Sample(2));
    ASSERT_EQ(saved.Reason, kOk);
    EXPECT_EQ(saved.Kept, "");
    EXPECT_EQ(KindAt(dir.File("data.dat")), static_cast<mode_t>(S_IFLNK));
    EXPECT_EQ(ReadFileBytes(real), FileBytes(Sample(2)));
    struct stat st;
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    if (!c.Missing) {
      EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
    EXPECT_EQ(Entries(dir.File("kept")), std::vector<std::string>{"real.dat"});
  }
}

// The lock file: made beside the ranking for its owner alone, and left there; a lock that
// cannot be had (not a plain file, or a link, never followed) lets the save go on all the same.
TEST(RecordsFile, SaveLock) {
  struct Case {
    const char* Name;
    std::function<void(const ScratchDir&)> Prepare;
    mode_t LockMode = 0;  // the lock file's permissions after the save, when it is plain
  } cases[] = {
      {"no lock file yet", [](const ScratchDir&) {}, 0600},
      {"the lock file of an earlier save",
       [](const ScratchDir& d) {
         WriteFileBytes(d.File("data.dat.lock"), "");
         chmod(d.File("data.dat.lock").c_str(), 0640);
       },
       0640},
      {"a directory in the lock's place",
       [](const ScratchDir& d) { std::filesystem::create_directory(d.File("data.dat.lock")); }},
      {"a FIFO in the lock's place",
       [](const ScratchDir& d) { EXPECT_EQ(mkfifo(d.File("data.dat.lock").c_str(), 0644), 0); }},
      {"a link in the lock's place",
       [](const ScratchDir& d) {
         WriteFileBytes(d.File("target"), "untouched");
         std::filesystem::create_symlink("target", d.File("data.dat.lock"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir dir;
    c.Prepare(dir);
    const mode_t old = umask(0);
    Outcome message;
    {
      Watchdog dog(std::string("saving with ") + c.Name);
      message = Save(dir.File("data.dat"), Sample(1));
    }
    umask(old);
    EXPECT_EQ(message, kOk);
    EXPECT_EQ(ReadFileBytes(dir.File("data.dat")), FileBytes(Sample(1)));
    struct stat st;
    ASSERT_EQ(lstat(dir.File("data.dat.lock").c_str(), &st), 0) << "the lock file went";
    if (c.LockMode) {
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_mode & 07777, c.LockMode);
      EXPECT_EQ(st.st_size, 0);
    }
  }
  ScratchDir dir;
  WriteFileBytes(dir.File("target"), "untouched");
  std::filesystem::create_symlink("target", dir.File("data.dat.lock"));
  ASSERT_EQ(Save(dir.File("data.dat"), Sample(1)), kOk);
  EXPECT_EQ(ReadFileBytes(dir.File("target")), "untouched");
}

// What follows a save runs once the new ranking is in place and before another copy may save,
// and nothing it throws undoes the save; a save that fails does not run it.
TEST(RecordsFile, WhatFollowsASaveRunsOnceTheRankingIsInPlace) {
  ScratchDir dir;
  const std::string path = dir.File("data.dat");
  WriteFileBytes(path, FileBytes(Sample(1)));
  Ranking r = Sample(2);
  std::string seen;
  int lockErr = 0;
  EXPECT_NO_THROW(SaveRecords(path, r.Times, r.Levels, {}, {}, [&] {
    seen = ReadFileBytes(path);
    const int fd = open((path + ".lock").c_str(), O_RDONLY | O_CLOEXEC);
    lockErr = flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    close(fd);
    throw std::runtime_error("a step after the save that failed");
  }));
  EXPECT_EQ(seen, FileBytes(Sample(2)));
  EXPECT_EQ(lockErr, EWOULDBLOCK);
  EXPECT_EQ(ReadFileBytes(path), FileBytes(Sample(2)));

  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  bool ran = false;
  Ranking s = Sample(3);
  EXPECT_THROW(SaveRecords(path, s.Times, s.Levels, {}, {}, [&] { ran = true; }), FileError);
  EXPECT_FALSE(ran);
}

// A save's new file is taken for a killed save's only when no live save can be writing it:
// its process is gone, or it is older than a minute.
TEST(RecordsFile, OnlyTheFilesOfKilledSavesAreRemoved) {
  const std::string gone = std::to_string(GonePid());
  const std::string live = std::to_string(getppid());
  const struct {
    std::string Name;
    bool Old;  // last written two minutes ago
    bool Removed;
  } cases[] = {
      {"data.dat.saving-" + gone + "-AbC123", false, true},
      {"data.dat.saving-" + live + "-AbC123", false, false},
      {"data.dat.saving-" + live + "-AbC124", true, true},
      {"data.dat.saving-AbC123", false, false},  // an older version's name, with no process
      {"data.dat.saving-AbC124", true, true},
      {"data.dat.saving-" + gone + "-AbC12", false, false},  // not a name saves make
      {"other.dat.saving-" + gone + "-AbC123", true, false},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    WriteFileBytes(dir.File(c.Name), "half a ranking");
    if (c.Old) {
      const timeval past[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
      ASSERT_EQ(utimes(dir.File(c.Name).c_str(), past), 0);
    }
  }
  ASSERT_EQ(Save(dir.File("data.dat"), Sample(1)), kOk);
  for (const auto& c : cases)
    EXPECT_EQ(std::filesystem::exists(dir.File(c.Name)), !c.Removed) << c.Name;
}

// Another process holding the lock: the save waits for it through the back end's wait, at most
// about two seconds in all, or not at all once the wait says the program is to end, and then
// saves without it.
TEST(RecordsFile, ALockHeldElsewhereIsWaitedForAtMostTwoSeconds) {
  ScratchDir dir;
  const std::string path = dir.File("data.dat");
  WriteFileBytes(path, FileBytes(Sample(1)));
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const int fd = open((path + ".lock").c_str(), O_RDONLY | O_CREAT, 0600);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
    [[maybe_unused]] ssize_t w = write(ready[1], "r", 1);
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  for (bool ending : {false, true}) {
    SCOPED_TRACE(ending ? "the program is to end" : "waiting it out");
    int waits = 0, waitedMs = 0;
    Ranking r = Sample(2);
    std::string kept;
    {
      Watchdog dog("saving beside a held lock");
      kept = SaveRecords(path, r.Times, r.Levels, {}, [&](int ms) {
        ++waits;
        waitedMs += ms;
        usleep(static_cast<useconds_t>(ms) * 1000);
        return !ending;
      });
    }
    EXPECT_EQ(kept, "");
    EXPECT_EQ(ReadFileBytes(path), FileBytes(Sample(2)));
    if (ending) {
      EXPECT_EQ(waits, 1);
    } else {
      EXPECT_GT(waits, 1);
      EXPECT_LE(waitedMs, kSaveLockWaitMs);
    }
  }
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
}

// Copies of the game saving in one folder at once, with the lock and with one that no copy can
// have: every save succeeds, and a reader finds the file whole at every moment, always one of
// the rankings written.
TEST(RecordsConcurrency, SavesOfSeveralCopiesAllSucceedAndLeaveOneWholeRanking) {
  constexpr int kCopies = 3;
  constexpr int kSaves = 2000;
  for (bool lockable : {true, false}) {
    SCOPED_TRACE(lockable ? "with the lock" : "with a folder in the lock's place");
    MemoryDir dir;
    const std::string path = dir.Path + "/data.dat";
    if (!lockable) std::filesystem::create_directory(path + ".lock");
    std::vector<std::string> written;
    for (int k = 0; k < kCopies; ++k) written.push_back(FileBytes(Sample(k + 1)));
    ASSERT_EQ(Save(path, Sample(1)), kOk);

    pid_t pids[kCopies];
    for (int k = 0; k < kCopies; ++k) {
      pids[k] = fork();
      ASSERT_GE(pids[k], 0);
      if (pids[k] == 0) {
        int failed = 0;
        std::string first;
        for (int n = 0; n < kSaves; ++n) {
          const Outcome m = Save(path, Sample(k + 1));
          if (m && failed++ == 0) first = Name(m);
        }
        if (failed)
          std::fprintf(stderr, "copy %d: %d saves failed: %s\n", k, failed, first.c_str());
        _exit(failed ? 1 : 0);
      }
    }
    // Started once the copies are, as a thread alive at a fork can leave the child a lock it
    // never releases (the sanitizer's allocator).
    Watchdog dog("the saving copies");
    int reads = 0, running = kCopies;
    bool torn = false;
    int exitCodes[kCopies] = {};
    while (running > 0 && !torn) {
      const std::string now = ReadFileBytes(path);
      torn = std::find(written.begin(), written.end(), now) == written.end();
      ++reads;
      for (int k = 0; k < kCopies; ++k) {
        int status = 0;
        if (pids[k] > 0 && waitpid(pids[k], &status, WNOHANG) == pids[k]) {
          exitCodes[k] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
          pids[k] = 0;
          --running;
        }
      }
    }
    for (int k = 0; k < kCopies; ++k)
      if (pids[k] > 0) {
        kill(pids[k], SIGKILL);
        waitpid(pids[k], nullptr, 0);
      }
    EXPECT_FALSE(torn) << "a reader found a file that is no ranking written, after " << reads
                       << " reads";
    for (int k = 0; k < kCopies; ++k) EXPECT_EQ(exitCodes[k], 0) << "copy " << k;
    EXPECT_NE(std::find(written.begin(), written.end(), ReadFileBytes(path)), written.end());
    std::vector<std::string> left = Entries(dir.Path);
    EXPECT_EQ(left, (std::vector<std::string>{"data.dat", "data.dat.lock"}));
  }
}

// Copies of the game reaching goals at once, each entering its run into the ranking the save
// finds: no goal is lost, and the file ends with the best twenty of all of them.
TEST(RecordsConcurrency, EveryCopysGoalsSurvive) {
  constexpr int kCopies = 4;
  constexpr int kGoals = 1000;
  MemoryDir dir;
  const std::string path = dir.Path + "/data.dat";
  Ranking empty;
  for (int32_t& l : empty.Levels) l = -1;
  ASSERT_EQ(Save(path, empty), kOk);
  // Each copy's runs: levels that come round, times no other run has.
  auto level = [](int k, int n) { return 1 + (n * 7 + k * 3) % 10; };
  auto time = [](int k, int n) { return 100000 - (n * kCopies + k); };

  std::vector<pid_t> pids;
  for (int k = 0; k < kCopies; ++k) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Ranking held = empty;
      int failed = 0;
      for (int n = 0; n < kGoals; ++n) {
        try {
          SaveRecords(path, held.Times, held.Levels,
                      [&](bool) { Enter(held, level(k, n), time(k, n)); });
        } catch (const FileError&) {
          ++failed;
        }
      }
      _exit(failed ? 1 : 0);
    }
    pids.push_back(pid);
  }
  Watchdog dog("the copies reaching goals");  // after the forks, as above
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  Ranking best = empty;
  for (int k = 0; k < kCopies; ++k)
    for (int n = 0; n < kGoals; ++n) Enter(best, level(k, n), time(k, n));
  Ranking found;
  ASSERT_EQ(Load(path, found), kOk);
  EXPECT_TRUE(found == best);
}

}  // namespace

namespace {

// A sheet that cannot be read: the box's second line says what the player can do, for a sheet
// of the player's own and for the link to the installed one.
TEST(SystemFilesSheet, ABrokenSheetsBoxSaysWhatToDo) {
  ScratchDir dir;
  WriteFileBytes(dir.File("broken.bmp"), "BM not a picture");
  enum Kind { Own, Link, Dangling, Missing };
  struct Case {
    const char* Name;
    Kind Sheet;
    std::string Hint;
  } const cases[] = {
      {"the player's own", Own, dir.File("gra.bmp") + " を削除すると元の絵に戻ります。"},
      {"a link to the installed one", Link,
       dir.File("gra.bmp") +
           " はインストールされた絵へのリンクです。パッケージを入れ直してください。"},
      {"a link whose installed sheet is gone", Dangling,
       dir.File("gra.bmp") +
           " はインストールされた絵へのリンクです。パッケージを入れ直してください。"},
      {"no sheet", Missing,
       "フォルダ " + dir.Path +
           " に gra.bmp を用意するには、キューをメニューか kyu コマンドで起動してください。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove(dir.File("gra.bmp"));
    if (c.Sheet == Link)
      std::filesystem::create_symlink(dir.File("broken.bmp"), dir.File("gra.bmp"));
    else if (c.Sheet == Dangling)
      std::filesystem::create_symlink(dir.File("gone.bmp"), dir.File("gra.bmp"));
    else if (c.Sheet == Own)
      std::filesystem::copy_file(dir.File("broken.bmp"), dir.File("gra.bmp"));
    SystemFiles files;
    TBitmap sheet(0, 0, nullptr);
    try {
      files.LoadBmp(dir.File("gra.bmp"), "gra.bmp", sheet);
      ADD_FAILURE() << "a broken sheet loaded";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()),
                ErrorMessage(e.Reason, e.ErrorCode, "gra.bmp") + "\n" + c.Hint);
    }
  }
  // A process out of descriptors: nothing is wrong with the sheet.
  std::string what;
  {
    DescriptorLimit limit;
    SystemFiles files;
    TBitmap sheet(0, 0, nullptr);
    try {
      files.LoadBmp(dir.File("broken.bmp"), "gra.bmp", sheet);
    } catch (const FileError& e) {
      what = e.what();
    }
  }
  EXPECT_EQ(what,
            "gra.bmp を読み込めません: 開いているファイルが多すぎます\n"
            "ほかのプログラムを終了してから、もう一度起動してください。");
}

}  // namespace
