#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

// The ranking file: 20 times then 20 levels, signed 32-bit little-endian, 160 bytes, nothing
// else. Both throw FileError with the fixed Japanese message of the failure.
constexpr int kRecordsFileSize = 160;

// Reads the first 160 bytes of `path` into the arrays; anything but a plain file (a folder, a
// FIFO, a device, a socket) is refused at once as a file it may not read. On a failure the
// arrays hold what was read before it followed by zeros (a short file: its bytes) and the
// error is thrown after.
void LoadRecords(const std::string& path, int32_t (&times)[20], int32_t (&levels)[20]);

// How a save waits for the lock that another copy of the game holds: sleeps about `ms` while
// the window is still answered; false once the program is to end, and the save goes on at once.
using SaveWait = std::function<bool(int ms)>;

// How long a save waits for another copy's lock before it saves as it would without one.
constexpr int kSaveLockWaitMs = 2000;

// A goal's save, which loses nothing another copy or the player put in the file. Copies of the
// game saving in one folder take turns through `path` + ".lock" (made 0600 and left in place),
// waited for through `wait` (a plain sleep where there is none). The file is read again: where
// it is whole the arrays take its ranking and `enter(true)` puts the run into it; else the arrays
// stay as they are and `enter(false)` (nothing: the arrays are written as given). `enter` runs
// before any failure is thrown. Then the arrays are written so that the old file stays whole until
// the new one is complete: a new file beside it, flushed, renamed over it, the folder flushed.
// - Whatever stands in the ranking's place but could not be read (refused, damaged, not a plain
//   file) is first kept under "<name>.unreadable-<date and time>": that path is returned, else "".
// - A symbolic link is written through: the new file is made beside its target and replaces it.
// - The new file keeps the old one's permissions; a ranking no one may write to stays as it is
//   and the save is refused.
// - `saved` runs once the new file is in place and its folder flushed, the lock still held; what
//   it throws is swallowed, as the ranking is saved all the same.
std::string SaveRecords(const std::string& path, int32_t (&times)[20], int32_t (&levels)[20],
                        const std::function<void(bool reloaded)>& enter = {},
                        const SaveWait& wait = {}, const std::function<void()>& saved = {});

// Fills the arrays from the first 160 bytes of `bytes`, zeros past its end; true when it
// held all 160.
bool DecodeRecords(std::span<const uint8_t> bytes, int32_t (&times)[20], int32_t (&levels)[20]);

// The file's 160 bytes for the arrays.
std::array<uint8_t, kRecordsFileSize> EncodeRecords(const int32_t (&times)[20],
                                                    const int32_t (&levels)[20]);
