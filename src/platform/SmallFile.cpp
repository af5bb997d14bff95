#include "platform/SmallFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

constinit const FileCalls SystemFileCalls = {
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
};

namespace {

// The first read's room where the file's size does not say less: a small file is read in one.
constexpr size_t kFirstRead = size_t{64} << 10;

}  // namespace

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

SmallRead ReadSmallFile(const std::string& path, size_t limit, PastLimit past,
                        const FileCalls& calls) {
  SmallRead r;
  const int fd = calls.Open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0);
  if (fd < 0) {
    r.Error = errno;
    // A socket cannot be opened at all (ENXIO): it is told as what it is.
    struct stat st;
    if (r.Error == ENXIO && calls.Stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
      r.Error = 0;
      r.NotPlain = S_IFSOCK;
    }
    return r;
  }
  struct stat st;
  if (calls.Fstat(fd, &st) != 0) {
    r.Error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    // Linux opens a folder, a FIFO or a device for reading; none is a file to read.
    r.NotPlain = st.st_mode & S_IFMT;
  } else if (past == PastLimit::TooLarge && st.st_size > 0 &&
             static_cast<uint64_t>(st.st_size) > limit) {
    r.TooLarge = true;
  } else {
    const size_t want = past == PastLimit::TooLarge ? limit + 1 : limit;
    const size_t sized = st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 0;
    std::string& b = r.Bytes;
    b.resize(std::min(want, std::max(sized, kFirstRead)));
    size_t got = 0;
    while (got < want) {
      // A file that grew since it was looked at is read on, up to the limit.
      if (got == b.size()) b.resize(std::min(want, 2 * b.size()));
      const ssize_t n = calls.Read(fd, b.data() + got, b.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) r.Error = errno;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    b.resize(got);
    if (past == PastLimit::TooLarge && got > limit) {
      r.TooLarge = true;
      b.resize(limit);
    }
  }
  // Linux releases the descriptor even when close is interrupted.
  if (calls.Close(fd) != 0 && errno != EINTR) r.CloseError = errno;
  return r;
}

int FileReplacement::Write(std::string pattern, mode_t mode, std::string_view bytes) {
  Drop();
  int fd = calls_.MakeTemp(pattern.data());
  if (fd < 0) return errno;
  path_ = std::move(pattern);
  auto fail = [&](int err) {
    if (fd >= 0) calls_.Close(fd);
    Drop();
    return err;
  };
  if (calls_.Fchmod(fd, mode) != 0) return fail(errno);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = calls_.Write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno);
    if (n == 0) return fail(ENOSPC);
    done += static_cast<size_t>(n);
  }
  if (calls_.Fsync(fd) != 0) return fail(errno);
  const int closed = calls_.Close(fd);
  fd = -1;
  // Linux releases the descriptor even when close is interrupted, and the data is synced.
  if (closed != 0 && errno != EINTR) return fail(errno);
  return 0;
}

int FileReplacement::Rename(const std::string& target) {
  if (path_.empty()) return EINVAL;
  if (calls_.Rename(path_.c_str(), target.c_str()) != 0) return errno;
  path_.clear();
  return 0;
}

void FileReplacement::Drop() {
  if (path_.empty()) return;
  const int err = errno;
  calls_.Unlink(path_.c_str());
  path_.clear();
  errno = err;
}

int SyncFolderOf(const std::string& file, const FileCalls& calls) {
  const int fd = calls.Open(FolderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return errno;
  if (calls.Fsync(fd) != 0 && errno != EINVAL) {
    const int err = errno;
    calls.Close(fd);
    return err;
  }
  if (calls.Close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

Replaced ReplaceFile(const std::string& path, std::string pattern, mode_t mode,
                     std::string_view bytes, const FileCalls& calls) {
  FileReplacement file(calls);
  Replaced r;
  r.Error = file.Write(std::move(pattern), mode, bytes);
  if (r.Error == 0) r.Error = file.Rename(path);
  if (r.Error != 0) return r;
  r.Renamed = true;
  r.Error = SyncFolderOf(path, calls);
  return r;
}
