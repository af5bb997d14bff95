#pragma once
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "records/RecordsCalls.h"

// Fixtures the tests of the ranking file and of the replays beside it share.

// The ranking file's two arrays.
struct Ranking {
  int32_t Times[20] = {};
  int32_t Levels[20] = {};
  bool operator==(const Ranking& o) const {
    return std::equal(Times, Times + 20, o.Times) && std::equal(Levels, Levels + 20, o.Levels);
  }
};

// The names in `dir`, sorted.
inline std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Mounts this process makes stay its own: a private mount namespace, gone when it ends.
inline bool OwnMounts(std::string& why) {
  static int err = [] {
    if (unshare(CLONE_NEWNS) != 0) return errno;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return errno;
    return 0;
  }();
  why = std::string("cannot make mounts here: ") + strerror(err);
  return err == 0;
}

// A mount, taken away with the object.
class Mounted {
 public:
  explicit Mounted(std::string target) : target_(std::move(target)) {}
  ~Mounted() { umount2(target_.c_str(), MNT_DETACH); }

 private:
  std::string target_;
};

// Runs `work` over and over in a forked child until SIGKILL stops it, after a wait drawn from
// `rng` of up to `most` once the child has begun; false where the child stopped by itself
// (`work` failed).
inline bool KilledMidway(const std::function<bool()>& work,
                         std::chrono::steady_clock::duration most, std::mt19937& rng) {
  int ready[2];
  if (pipe(ready) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    close(ready[0]);
    [[maybe_unused]] ssize_t w = write(ready[1], "r", 1);
    for (;;)
      if (!work()) _exit(1);
  }
  close(ready[1]);
  char c;
  [[maybe_unused]] ssize_t r = read(ready[0], &c, 1);
  close(ready[0]);
  std::uniform_int_distribution<long long> delay(0, most.count());
  std::this_thread::sleep_for(std::chrono::steady_clock::duration(delay(rng)));
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status);
}

// Runs `work` in a child process that has given up root, and returns what it wrote back.
inline std::string AsUnprivileged(const std::function<std::string()>& work) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    std::string out = "cannot drop privileges";
    if (setgid(65534) == 0 && setuid(65534) == 0) out = work();
    [[maybe_unused]] ssize_t n = write(pipeFds[1], out.data(), out.size());
    _exit(0);
  }
  close(pipeFds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  close(pipeFds[0]);
  waitpid(pid, nullptr, 0);
  return out;
}

// Swaps system calls for the life of the object; the real ones come back afterwards.
class FaultyCalls {
 public:
  FaultyCalls() : saved_(RecordsSystem) {
    Err = 0;
    Count = 0;
  }
  ~FaultyCalls() { RecordsSystem = saved_; }
  static inline int Err = 0;
  static inline int Count = 0;

 private:
  RecordsCalls saved_;
};

// Every call through the seam counted; the one numbered FailAt fails with EIO (a close or a
// closedir after releasing what it closes, as Linux does).
struct FailingCall {
  static inline std::vector<std::string> Steps;
  static inline size_t FailAt = SIZE_MAX;
  static bool Fails(const char* step) {
    Steps.push_back(step);
    if (Steps.size() - 1 != FailAt) return false;
    errno = EIO;
    return true;
  }
  static void Install(size_t failAt) {
    Steps.clear();
    FailAt = failAt;
    RecordsCalls& s = RecordsSystem;
    s.Open = [](const char* p, int f, mode_t m) { return Fails("open") ? -1 : ::open(p, f, m); };
    s.Read = [](int fd, void* b, size_t n) -> ssize_t {
      return Fails("read") ? -1 : ::read(fd, b, n);
    };
    s.Write = [](int fd, const void* b, size_t n) -> ssize_t {
      return Fails("write") ? -1 : ::write(fd, b, n);
    };
    s.Fsync = [](int fd) { return Fails("fsync") ? -1 : ::fsync(fd); };
    s.Close = [](int fd) {
      const bool fails = Fails("close");
      const int r = ::close(fd);
      return fails ? (errno = EIO, -1) : r;
    };
    s.Rename = [](const char* a, const char* b) { return Fails("rename") ? -1 : ::rename(a, b); };
    s.MakeTemp = [](char* p) { return Fails("mkstemp") ? -1 : ::mkostemp(p, O_CLOEXEC); };
    s.Fchmod = [](int fd, mode_t m) { return Fails("fchmod") ? -1 : ::fchmod(fd, m); };
    s.Fstat = [](int fd, struct stat* st) { return Fails("fstat") ? -1 : ::fstat(fd, st); };
    s.Stat = [](const char* p, struct stat* st) { return Fails("stat") ? -1 : ::stat(p, st); };
    s.Unlink = [](const char* p) { return Fails("unlink") ? -1 : ::unlink(p); };
    s.RenameNoReplace = [](const char* a, const char* b) {
      return Fails("rename aside") ? -1 : ::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_NOREPLACE);
    };
    s.Lstat = [](const char* p, struct stat* st) { return Fails("lstat") ? -1 : ::lstat(p, st); };
    s.OpenDir = [](const char* p) { return Fails("opendir") ? nullptr : ::opendir(p); };
    s.ReadDir = [](DIR* d) { return Fails("readdir") ? nullptr : ::readdir(d); };
    s.DirFd = [](DIR* d) { return Fails("dirfd") ? -1 : ::dirfd(d); };
    s.UnlinkAt = [](int fd, const char* n, int f) {
      return Fails("unlinkat") ? -1 : ::unlinkat(fd, n, f);
    };
    s.CloseDir = [](DIR* d) {
      const bool fails = Fails("closedir");
      const int r = ::closedir(d);
      return fails ? (errno = EIO, -1) : r;
    };
    s.MakeDir = [](const char* p, mode_t m) { return Fails("mkdir") ? -1 : ::mkdir(p, m); };
  }
};

// The pid of a process that has ended, for the name of a killed save's file.
inline long GonePid() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

// A folder in shared memory where there is one, so that thousands of saves take little time.
class MemoryDir {
 public:
  MemoryDir() {
    struct stat st;
    const bool shm = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode);
    std::string pattern =
        (shm ? std::string("/dev/shm") : std::filesystem::temp_directory_path().string()) +
        "/kyu-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a folder";
    Path = pattern;
  }
  ~MemoryDir() {
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
  std::string Path;
};

// A run entered into a ranking in ranking order: after every entry of a higher level, and of
// the same level with a shorter time.
inline void Enter(Ranking& r, int32_t level, int32_t time) {
  int at = 0;
  while (at < 20 && (r.Levels[at] > level || (r.Levels[at] == level && r.Times[at] < time))) ++at;
  if (at == 20) return;
  for (int k = 19; k > at; --k) {
    r.Levels[k] = r.Levels[k - 1];
    r.Times[k] = r.Times[k - 1];
  }
  r.Levels[at] = level;
  r.Times[at] = time;
}
