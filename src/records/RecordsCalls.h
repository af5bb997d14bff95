#pragma once
#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "platform/SmallFile.h"

// Every system call a load or a save of the records file makes, and the keeping of the replays
// beside it, each the real call unless a test puts a failing one in its place to show what a
// sick disk does to a save. The files' own reads and replacements go through the small-file
// helpers, handed this same object.
struct RecordsCalls : FileCalls {
  int (*RenameNoReplace)(const char* from, const char* to);  // EEXIST where `to` is taken
  int (*Lstat)(const char* path, struct stat* st);
  ssize_t (*ReadLink)(const char* path, char* buf, size_t size);
  int (*Flock)(int fd, int operation);
  DIR* (*OpenDir)(const char* path);
  dirent* (*ReadDir)(DIR* dir);
  int (*DirFd)(DIR* dir);
  int (*UnlinkAt)(int dirFd, const char* name, int flags);
  int (*CloseDir)(DIR* dir);
  int (*MakeDir)(const char* path, mode_t mode);
};

extern RecordsCalls RecordsSystem;
