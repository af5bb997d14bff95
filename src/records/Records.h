#pragma once
#include <array>
#include <cstdint>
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

// Writes the arrays so that the old file stays whole until the new one is complete: a new
// file beside it, flushed, then renamed over it, the directory flushed. Copies of the game
// saving in one folder take turns through `path` + ".lock", a file left in place.
void SaveRecords(const std::string& path, const int32_t (&times)[20], const int32_t (&levels)[20]);

// Fills the arrays from the first 160 bytes of `bytes`, zeros past its end; true when it
// held all 160.
bool DecodeRecords(std::span<const uint8_t> bytes, int32_t (&times)[20], int32_t (&levels)[20]);

// The file's 160 bytes for the arrays.
std::array<uint8_t, kRecordsFileSize> EncodeRecords(const int32_t (&times)[20],
                                                    const int32_t (&levels)[20]);
