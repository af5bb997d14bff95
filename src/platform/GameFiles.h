#pragma once
#include <cstdint>
#include <string>

class TBitmap;

// The files the game reads and writes, as the platform keeps them: the current directory, the
// sheet read at start-up, the ranking read then and written after every goal. On the desktop
// they are the file system's (SystemFiles); the browser holds them in the page. A failure throws
// FileError with the message the player is shown.
class GameFiles {
 public:
  virtual ~GameFiles() = default;
  // The directory current at start-up (GetCurrentDir), perhaps without its final '/'.
  virtual std::string CurrentDir() = 0;
  // Decodes the BMP file at `path` into `bitmap`; `name` is how the messages call it.
  virtual void LoadBmp(const std::string& path, const std::string& name, TBitmap& bitmap) = 0;
  // The ranking file at `path` into the arrays, and the arrays into it (records/Records.h).
  virtual void LoadRecords(const std::string& path, int32_t (&times)[20],
                           int32_t (&levels)[20]) = 0;
  virtual void SaveRecords(const std::string& path, const int32_t (&times)[20],
                           const int32_t (&levels)[20]) = 0;
};
