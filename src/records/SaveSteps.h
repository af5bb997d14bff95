#pragma once
#include <sys/types.h>

#include <string>

#include "platform/Errors.h"
#include "records/Records.h"

// What the ranking's save and the files kept beside it (the replays, today's strip's records)
// share: the turn-taking, their messages, the setting aside of what cannot be read and the
// clearing-up of what writers killed midway left.

// The lock beside the ranking at `path` that keeps saves of several copies of the game one at a
// time; the file stays, so every copy locks the same one, and only its owner may open it.
// Another copy's lock is waited for (through `wait`) at most kSaveLockWaitMs: a lock held for
// longer (a hung copy, another user's process) must not keep the run from being saved, and
// neither must a lock that cannot be made. Held until the object goes.
class SaveLock {
 public:
  SaveLock(const std::string& path, const SaveWait& wait);
  ~SaveLock();
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;

 private:
  static constexpr long long kLockTryMs = 20;
  int fd_ = -1;
};

// Keeps what stands at `path` under a new name beside it that says it could not be read,
// "<path>.unreadable-<date and time>": the new name, or a FileError when it cannot be moved.
std::string KeepUnreadable(const std::string& path);

// The records file's reading of an error number where it differs from every file's; its
// messages are the fixed texts of the original platform.
ErrorReason RecordsReason(int err);

// The reason and what the player can do for a kept file `name` in `dir` that could not be read
// with `err`; the hint is empty for an interrupted call.
ErrorReason ReadReason(int err);
std::string ReadHint(int err, const std::string& dir, const std::string& name);

// What the player can do about a write that failed with `err` in the folder `dir`, for the line
// after the reason; `path` is the file whose links may go round. Empty for an interrupted call:
// the next try is all it takes.
std::string WhatToDo(int err, const std::string& dir, const std::string& path);

// The permissions a newly created file gets, as open(path, O_CREAT, 0644) would give them.
mode_t NewFileMode();

// Removes from `dir` the new files of writers killed before their rename: names of `prefix`
// followed by a process id, a dash and six characters, whose process is gone or which are older
// than any write takes. Other names, and files a live writer may still be writing, stay.
void RemoveKilledSaves(const std::string& dir, const std::string& prefix);
