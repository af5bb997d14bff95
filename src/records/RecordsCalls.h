#pragma once
#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

// Every system call a load or a save of the records file makes, each the real call unless a
// test puts a failing one in its place to show what a sick disk does to a save.
struct RecordsCalls {
  int (*Open)(const char* path, int flags, mode_t mode);
  ssize_t (*Read)(int fd, void* buf, size_t count);
  ssize_t (*Write)(int fd, const void* buf, size_t count);
  int (*Fsync)(int fd);
  int (*Close)(int fd);
  int (*Rename)(const char* from, const char* to);
  int (*RenameNoReplace)(const char* from, const char* to);  // EEXIST where `to` is taken
  int (*MakeTemp)(char* pattern);  // a new file named by replacing the pattern's XXXXXX
  int (*Fchmod)(int fd, mode_t mode);
  int (*Fstat)(int fd, struct stat* st);
  int (*Stat)(const char* path, struct stat* st);
  int (*Lstat)(const char* path, struct stat* st);
  ssize_t (*ReadLink)(const char* path, char* buf, size_t size);
  int (*Unlink)(const char* path);
  int (*Flock)(int fd, int operation);
  DIR* (*OpenDir)(const char* path);
  dirent* (*ReadDir)(DIR* dir);
  int (*DirFd)(DIR* dir);
  int (*UnlinkAt)(int dirFd, const char* name, int flags);
  int (*CloseDir)(DIR* dir);
};

extern RecordsCalls RecordsSystem;
