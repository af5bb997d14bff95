#pragma once
#include <sys/types.h>

#include <string>

#include "platform/Errors.h"

// What the ranking's save and the replays kept beside it share: their messages and the
// clearing-up of what writers killed midway left.

// The records file's reading of an error number where it differs from every file's; its
// messages are the fixed texts of the original platform.
ErrorReason RecordsReason(int err);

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
