#pragma once
#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "records/RecordsCalls.h"

// The bytes of an input read in turn; zeros past its end, so that any input has a meaning.
class InputBytes {
 public:
  InputBytes(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  uint8_t Next() { return p_ < end_ ? *p_++ : 0; }
  uint64_t Next(int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t{Next()} << (8 * i);
    return v;
  }
  const uint8_t* Here() const { return p_; }
  size_t Left() const { return static_cast<size_t>(end_ - p_); }
  void Skip(size_t n) { p_ += n < Left() ? n : Left(); }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

// Which records calls of one load or save fail: bit n of Calls fails the n-th call through the
// seam since the schedule began (calls past the 64th never fail); the k-th failure does what
// nibble k % 8 of Kinds picks from kFaultKinds. Twelve bytes of an input, little-endian.
struct FaultSchedule {
  uint64_t Calls = 0;
  uint32_t Kinds = 0;
  static FaultSchedule From(InputBytes& in) {
    FaultSchedule s;
    s.Calls = in.Next(8);
    s.Kinds = static_cast<uint32_t>(in.Next(4));
    return s;
  }
};

// A read or write that does part of its count; any other call fails with EIO.
constexpr int kFaultPart = -1;
// A read or write that does nothing and returns 0 (the file's end, a full disk), a listing that
// ends; any other call fails with EIO.
constexpr int kFaultNothing = -2;
// What a failing call does: the error numbers a sick disk, a full one, a remount, a busy lock,
// a signal or a process out of descriptors give. ENOENT and ENOTDIR are not among them: a path
// that is there reported missing is another program racing the save, not a failure of its calls.
constexpr int kFaultKinds[16] = {EIO,    ENOSPC, EDQUOT,      EACCES,       EPERM,  EROFS,
                                 EEXIST, EINTR,  EWOULDBLOCK, EMFILE,       ENFILE, ENOMEM,
                                 EINVAL, ELOOP,  kFaultPart,  kFaultNothing};

// What the calls since the schedule began did, for the checks after a load or a save.
struct FaultLog {
  int Calls = 0;
  int Failed = 0;
  size_t BytesRead = 0;       // what the reads returned, faults and all
  bool RemoveFailed = false;  // an unlink was made to fail, so a save file may stay behind
};

// Puts the counting, failing calls in the seam for the life of the object and the real ones
// back after it. Between schedules no call fails.
class RecordsFaults {
 public:
  RecordsFaults();
  ~RecordsFaults() { RecordsSystem = real_; }
  RecordsFaults(const RecordsFaults&) = delete;
  RecordsFaults& operator=(const RecordsFaults&) = delete;

  static void Begin(const FaultSchedule& s) {
    schedule_ = s;
    log_ = {};
  }
  static void End() { schedule_ = {}; }
  static const FaultLog& Log() { return log_; }

 private:
  // The kind of the failure this call is to have, or 0 when it is to succeed.
  static int Fails() {
    const int n = log_.Calls++;
    if (n >= 64 || ((schedule_.Calls >> n) & 1) == 0) return 0;
    const int kind = kFaultKinds[(schedule_.Kinds >> (4 * (log_.Failed % 8))) & 15];
    ++log_.Failed;
    return kind;
  }
  // The error number of a failure of any call but a read or a write.
  static int ErrorOf(int kind) { return kind == kFaultPart || kind == kFaultNothing ? EIO : kind; }
  static int Fail(int kind) { return errno = ErrorOf(kind), -1; }

  static inline RecordsCalls real_;
  static inline FaultSchedule schedule_;
  static inline FaultLog log_;
};

inline RecordsFaults::RecordsFaults() {
  real_ = RecordsSystem;
  schedule_ = {};
  log_ = {};
  RecordsCalls& s = RecordsSystem;
  s.Open = [](const char* path, int flags, mode_t mode) {
    const int k = Fails();
    return k ? Fail(k) : real_.Open(path, flags, mode);
  };
  s.Read = [](int fd, void* buf, size_t count) -> ssize_t {
    const int k = Fails();
    if (k == kFaultNothing) return 0;
    if (k && k != kFaultPart) return Fail(k);
    const ssize_t n = real_.Read(fd, buf, k ? (count + 1) / 2 : count);
    if (n > 0) log_.BytesRead += static_cast<size_t>(n);
    return n;
  };
  s.Write = [](int fd, const void* buf, size_t count) -> ssize_t {
    const int k = Fails();
    if (k == kFaultNothing) return 0;
    if (k && k != kFaultPart) return Fail(k);
    return real_.Write(fd, buf, k ? (count + 1) / 2 : count);
  };
  s.Fsync = [](int fd) {
    const int k = Fails();
    return k ? Fail(k) : real_.Fsync(fd);
  };
  // Linux releases the descriptor even when close reports an error.
  s.Close = [](int fd) {
    const int k = Fails();
    const int r = real_.Close(fd);
    return k ? Fail(k) : r;
  };
  s.Rename = [](const char* from, const char* to) {
    const int k = Fails();
    return k ? Fail(k) : real_.Rename(from, to);
  };
  s.RenameNoReplace = [](const char* from, const char* to) {
    const int k = Fails();
    return k ? Fail(k) : real_.RenameNoReplace(from, to);
  };
  s.MakeTemp = [](char* pattern) {
    const int k = Fails();
    return k ? Fail(k) : real_.MakeTemp(pattern);
  };
  s.Fchmod = [](int fd, mode_t mode) {
    const int k = Fails();
    return k ? Fail(k) : real_.Fchmod(fd, mode);
  };
  s.Fstat = [](int fd, struct stat* st) {
    const int k = Fails();
    return k ? Fail(k) : real_.Fstat(fd, st);
  };
  s.Stat = [](const char* path, struct stat* st) {
    const int k = Fails();
    return k ? Fail(k) : real_.Stat(path, st);
  };
  s.Lstat = [](const char* path, struct stat* st) {
    const int k = Fails();
    return k ? Fail(k) : real_.Lstat(path, st);
  };
  s.ReadLink = [](const char* path, char* buf, size_t size) -> ssize_t {
    const int k = Fails();
    return k ? Fail(k) : real_.ReadLink(path, buf, size);
  };
  s.Unlink = [](const char* path) {
    const int k = Fails();
    if (k) log_.RemoveFailed = true;
    return k ? Fail(k) : real_.Unlink(path);
  };
  s.Flock = [](int fd, int operation) {
    const int k = Fails();
    return k ? Fail(k) : real_.Flock(fd, operation);
  };
  s.OpenDir = [](const char* path) -> DIR* {
    const int k = Fails();
    return k ? (Fail(k), nullptr) : real_.OpenDir(path);
  };
  s.ReadDir = [](DIR* dir) -> dirent* {
    const int k = Fails();
    if (k == kFaultNothing) return nullptr;
    return k ? (Fail(k), nullptr) : real_.ReadDir(dir);
  };
  s.DirFd = [](DIR* dir) {
    const int k = Fails();
    return k ? Fail(k) : real_.DirFd(dir);
  };
  s.UnlinkAt = [](int dirFd, const char* name, int flags) {
    const int k = Fails();
    if (k) log_.RemoveFailed = true;
    return k ? Fail(k) : real_.UnlinkAt(dirFd, name, flags);
  };
  s.CloseDir = [](DIR* dir) {
    const int k = Fails();
    const int r = real_.CloseDir(dir);
    return k ? Fail(k) : r;
  };
}
