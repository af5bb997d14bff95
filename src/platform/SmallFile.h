#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

// The system calls the small-file helpers make, each the real one unless a test puts a failing
// one in its place to show what a sick disk does to a read or a write.
struct FileCalls {
  int (*Open)(const char* path, int flags, mode_t mode);
  ssize_t (*Read)(int fd, void* buf, size_t count);
  ssize_t (*Write)(int fd, const void* buf, size_t count);
  int (*Fsync)(int fd);
  int (*Close)(int fd);
  int (*Rename)(const char* from, const char* to);
  int (*MakeTemp)(char* pattern);  // a new file named by replacing the pattern's XXXXXX
  int (*Fchmod)(int fd, mode_t mode);
  int (*Fstat)(int fd, struct stat* st);
  int (*Stat)(const char* path, struct stat* st);
  int (*Unlink)(const char* path);
};

extern const FileCalls SystemFileCalls;

// The folder a path lies in: "." for a bare name, "/" for a name at the root.
std::string FolderOf(const std::string& path);

// What a bounded read of a small file found.
struct SmallRead {
  std::string Bytes;      // what was read, kept when a later call failed
  int Error = 0;          // the errno of the open, fstat or read that failed; 0 when none did
  int CloseError = 0;     // the errno of a failed close (an interrupted one lost nothing)
  mode_t NotPlain = 0;    // the kind of what stands there when it is no plain file (S_IFDIR...)
  bool TooLarge = false;  // more than the limit: refused unread, or read only in part
};

// What a read does with a file longer than its limit.
enum class PastLimit {
  TooLarge,  // refuses it, so that a larger file is never taken for a whole one
  Unread,    // reads its first `limit` bytes: the file may hold more than the reader wants
};

// Reads the plain file at `path`, at most `limit` bytes and one more to know a larger one. The
// open does not block, so a FIFO or a device in the file's place is refused (NotPlain) instead of
// waited on, and so is a socket; interrupted reads are carried on.
SmallRead ReadSmallFile(const std::string& path, size_t limit, PastLimit past = PastLimit::TooLarge,
                        const FileCalls& calls = SystemFileCalls);

// A file written beside the one it is to replace and renamed over it once whole, so a reader finds
// the old file or the new one, never a part of either. Until the rename a failure takes the new
// file away and leaves the old one as it was; so does the end of the object.
class FileReplacement {
 public:
  explicit FileReplacement(const FileCalls& calls = SystemFileCalls) : calls_(calls) {}
  ~FileReplacement() { Drop(); }
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Makes the new file from `pattern` (a path beside the file to replace, ending in XXXXXX), gives
  // it `mode`, writes `bytes` and flushes them to the disk. 0, or the errno of the call that failed
  // (ENOSPC for a write that took nothing), the new file then gone.
  int Write(std::string pattern, mode_t mode, std::string_view bytes);
  // Renames the written file over `target`: 0, or the errno of the rename. A new file that could
  // not take the old one's place stays until Drop, so the caller can first undo what it did.
  int Rename(const std::string& target);
  // Removes the new file where it was made and not renamed.
  void Drop();

 private:
  const FileCalls& calls_;
  std::string path_;  // the new file, while it is there under its own name
};

// Flushes the folder `file` lies in, so that a rename there reaches the disk: 0, or the errno of
// the call that failed. A file system that cannot flush a folder (EINVAL) has nothing to flush.
int SyncFolderOf(const std::string& file, const FileCalls& calls = SystemFileCalls);

// How a whole replacement ended.
struct Replaced {
  int Error = 0;  // the errno of the call that failed; 0 when none did
  bool Renamed =
      false;  // the new file took the old one's place (the folder's flush may still fail)
};

// Replaces the file at `path` with `bytes`: FileReplacement's Write and Rename, then the folder's
// flush. The new file is named from `pattern`, as Write names it.
Replaced ReplaceFile(const std::string& path, std::string pattern, mode_t mode,
                     std::string_view bytes, const FileCalls& calls = SystemFileCalls);
