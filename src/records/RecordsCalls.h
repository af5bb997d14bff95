#pragma once
#include <sys/types.h>

// The system calls the records file goes through, each the real call unless a test puts a
// failing one in its place to show what a sick disk does to a save.
struct RecordsCalls {
  int (*Open)(const char* path, int flags, mode_t mode);
  ssize_t (*Read)(int fd, void* buf, size_t count);
  ssize_t (*Write)(int fd, const void* buf, size_t count);
  int (*Fsync)(int fd);
  int (*Close)(int fd);
  int (*Rename)(const char* from, const char* to);
  int (*MakeTemp)(char* pattern);  // a new file named by replacing the pattern's XXXXXX
};

extern RecordsCalls RecordsSystem;
