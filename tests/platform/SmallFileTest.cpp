#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/SmallFile.h"
#include "support/Watchdog.h"

namespace {

// A fresh folder for one test, removed with what is in it.
class Folder {
 public:
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kyu-small-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a folder";
    Path = pattern;
  }
  ~Folder() { std::filesystem::remove_all(Path); }
  std::string File(const std::string& name) const { return Path + "/" + name; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Path))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Path;
};

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The system's calls with the ones a test changes; Step counts the changed calls made.
struct Calls {
  static inline FileCalls Now = SystemFileCalls;
  static inline int Step = 0;
  static inline int Err = 0;
  Calls() {
    Now = SystemFileCalls;
    Step = 0;
    Err = 0;
  }
};

// Files about the limit of 10 bytes, read as a file to refuse when larger and as one whose start
// alone is wanted.
TEST(ReadSmallFile, ReadsUpToTheLimitAndKnowsALargerFile) {
  const struct {
    size_t Size;
    PastLimit Past;
    size_t Read;
    bool TooLarge;
  } cases[] = {
      {0, PastLimit::TooLarge, 0, false},    {9, PastLimit::TooLarge, 9, false},
      {10, PastLimit::TooLarge, 10, false},  {11, PastLimit::TooLarge, 10, true},
      {5000, PastLimit::TooLarge, 10, true}, {9, PastLimit::Unread, 9, false},
      {10, PastLimit::Unread, 10, false},    {5000, PastLimit::Unread, 10, false},
  };
  Folder dir;
  std::string bytes(5000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Size) +
                 (c.Past == PastLimit::Unread ? " bytes, its start" : " bytes"));
    Write(dir.File("f"), bytes.substr(0, c.Size));
    const SmallRead r = ReadSmallFile(dir.File("f"), 10, c.Past);
    EXPECT_EQ(r.Error, 0);
    EXPECT_EQ(r.NotPlain, 0u);
    EXPECT_EQ(r.TooLarge, c.TooLarge);
    if (!c.TooLarge) {
      EXPECT_EQ(r.Bytes, bytes.substr(0, c.Read));
    }
  }
  // /proc tells no size: read on until the limit says more.
  const SmallRead proc = ReadSmallFile("/proc/self/status", 10);
  EXPECT_EQ(proc.Error, 0);
  EXPECT_TRUE(proc.TooLarge);
}

// What is not a plain file is told by its kind, at once; a missing file by its error number.
TEST(ReadSmallFile, TellsWhatIsNotAPlainFileWithoutWaiting) {
  Folder dir;
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);
  std::filesystem::create_directory(dir.File("folder"));
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  ASSERT_LT(dir.File("socket").size(), sizeof a.sun_path);
  std::strncpy(a.sun_path, dir.File("socket").c_str(), sizeof a.sun_path - 1);
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << strerror(errno);
  listen(sock, 1);
  const struct {
    std::string Path;
    mode_t NotPlain;
    int Error;
  } cases[] = {
      {dir.File("fifo"), S_IFIFO, 0},
      {dir.File("folder"), S_IFDIR, 0},
      {"/dev/null", S_IFCHR, 0},
      {dir.File("socket"), S_IFSOCK, 0},
      {dir.File("missing"), 0, ENOENT},
      {dir.File("missing/f"), 0, ENOENT},
      {dir.File(std::string(300, 'n')), 0, ENAMETOOLONG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    Watchdog dog("reading " + c.Path);
    const SmallRead r = ReadSmallFile(c.Path, 100);
    EXPECT_EQ(r.NotPlain, c.NotPlain);
    EXPECT_EQ(r.Error, c.Error);
    EXPECT_EQ(r.Bytes, "");
  }
  close(sock);
}

// Reads that are interrupted or do part of their count are carried on; a read failing part way
// keeps what came before it; a failed close is told apart, the bytes all there.
TEST(ReadSmallFile, CarriesOnInterruptedReadsAndKeepsWhatCameBeforeAFailure) {
  Folder dir;
  Write(dir.File("f"), "0123456789");
  Calls calls;
  Calls::Now.Read = [](int fd, void* b, size_t n) -> ssize_t {
    if (++Calls::Step % 2) return errno = EINTR, -1;
    return ::read(fd, b, std::min<size_t>(n, 3));
  };
  SmallRead r = ReadSmallFile(dir.File("f"), 100, PastLimit::TooLarge, Calls::Now);
  EXPECT_EQ(r.Bytes, "0123456789");
  EXPECT_EQ(r.Error, 0);

  Calls::Step = 0;
  Calls::Now.Read = [](int fd, void* b, size_t n) -> ssize_t {
    if (Calls::Step++ == 2) return errno = EIO, -1;
    return ::read(fd, b, std::min<size_t>(n, 4));
  };
  r = ReadSmallFile(dir.File("f"), 100, PastLimit::TooLarge, Calls::Now);
  EXPECT_EQ(r.Bytes, "01234567");
  EXPECT_EQ(r.Error, EIO);

  Calls::Now = SystemFileCalls;
  Calls::Now.Close = [](int fd) {
    ::close(fd);
    return errno = Calls::Err, -1;
  };
  for (int err : {EIO, EINTR}) {
    Calls::Err = err;
    r = ReadSmallFile(dir.File("f"), 100, PastLimit::TooLarge, Calls::Now);
    EXPECT_EQ(r.Bytes, "0123456789");
    EXPECT_EQ(r.Error, 0);
    EXPECT_EQ(r.CloseError, err == EINTR ? 0 : err) << "an interrupted close lost nothing";
  }
}

// A replacement failing at each of its steps: before the rename the old file stays whole and the
// new one goes; after it the new file is in place and the error is still told.
TEST(ReplaceFile, EachFailingStepLeavesTheOldFileOrTheNewOneAndNoOther) {
  using Install = void (*)(FileCalls&);
  const struct {
    const char* Name;
    Install Fault;
    int Error;
    bool Renamed;
  } cases[] = {
      {"nothing fails", [](FileCalls&) {}, 0, true},
      {"the new file cannot be made",
       [](FileCalls& s) { s.MakeTemp = [](char*) { return errno = EACCES, -1; }; }, EACCES, false},
      {"its permissions cannot be set",
       [](FileCalls& s) { s.Fchmod = [](int, mode_t) { return errno = EPERM, -1; }; }, EPERM,
       false},
      {"a write fails after part of the bytes",
       [](FileCalls& s) {
         s.Write = [](int fd, const void* b, size_t n) -> ssize_t {
           if (Calls::Step++ > 0) return errno = EDQUOT, -1;
           return ::write(fd, b, std::min<size_t>(n, 3));
         };
       },
       EDQUOT, false},
      {"a write takes nothing",
       [](FileCalls& s) { s.Write = [](int, const void*, size_t) -> ssize_t { return 0; }; },
       ENOSPC, false},
      {"interrupted and short writes",
       [](FileCalls& s) {
         s.Write = [](int fd, const void* b, size_t n) -> ssize_t {
           if (++Calls::Step % 2) return errno = EINTR, -1;
           return ::write(fd, b, std::min<size_t>(n, 2));
         };
       },
       0, true},
      {"the flush fails", [](FileCalls& s) { s.Fsync = [](int) { return errno = EIO, -1; }; }, EIO,
       false},
      {"the close fails",
       [](FileCalls& s) {
         s.Close = [](int fd) {
           ::close(fd);
           return errno = ENOSPC, -1;
         };
       },
       ENOSPC, false},
      {"the rename fails",
       [](FileCalls& s) { s.Rename = [](const char*, const char*) { return errno = EXDEV, -1; }; },
       EXDEV, false},
      {"the folder cannot be opened",
       [](FileCalls& s) {
         s.Open = [](const char* p, int f, mode_t m) {
           if (f & O_DIRECTORY) return errno = EMFILE, -1;
           return ::open(p, f, m);
         };
       },
       EMFILE, true},
      {"the folder's flush fails",
       [](FileCalls& s) {
         s.Fsync = [](int fd) { return Calls::Step++ == 1 ? (errno = EIO, -1) : ::fsync(fd); };
       },
       EIO, true},
      {"the folder cannot be flushed on this file system",
       [](FileCalls& s) {
         s.Fsync = [](int fd) { return Calls::Step++ == 1 ? (errno = EINVAL, -1) : ::fsync(fd); };
       },
       0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Folder dir;
    Write(dir.File("settings"), "old");
    chmod(dir.File("settings").c_str(), 0644);
    Calls calls;
    c.Fault(Calls::Now);
    const Replaced r = ReplaceFile(dir.File("settings"), dir.File("settings.XXXXXX"), 0640,
                                   "the new text", Calls::Now);
    EXPECT_EQ(r.Error, c.Error);
    EXPECT_EQ(r.Renamed, c.Renamed);
    EXPECT_EQ(Read(dir.File("settings")), c.Renamed ? "the new text" : "old");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"settings"}) << "a new file stayed";
    struct stat st;
    ASSERT_EQ(stat(dir.File("settings").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.Renamed ? 0640u : 0644u);
  }
}

// A new file that could not take the old one's place stays until it is dropped, so that what
// the caller moved aside can go back first; the end of the object drops it too.
TEST(FileReplacement, ANewFileThatWasNotRenamedStaysUntilDropped) {
  Folder dir;
  Write(dir.File("data"), "old");
  Calls calls;
  Calls::Now.Rename = [](const char*, const char*) { return errno = EACCES, -1; };
  {
    FileReplacement file(Calls::Now);
    ASSERT_EQ(file.Write(dir.File("data.new-XXXXXX"), 0600, "new"), 0);
    EXPECT_EQ(dir.Names().size(), 2u);
    EXPECT_EQ(file.Rename(dir.File("data")), EACCES);
    EXPECT_EQ(dir.Names().size(), 2u) << "the new file went before the caller could undo";
    file.Drop();
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"data"});
  }
  {
    FileReplacement file(Calls::Now);
    ASSERT_EQ(file.Write(dir.File("data.new-XXXXXX"), 0600, "new"), 0);
  }
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"data"});
  EXPECT_EQ(Read(dir.File("data")), "old");
}

}  // namespace
