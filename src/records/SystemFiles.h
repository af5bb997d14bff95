#pragma once
#include <utility>

#include "platform/GameFiles.h"
#include "records/Records.h"

// The game's files in the file system: the process's current directory, gra.bmp read by the
// BMP loader, data.dat by the ranking's load and save. A save that finds another copy's lock
// waits through `wait`, which the back end gives to keep its window answering.
class SystemFiles : public GameFiles {
 public:
  explicit SystemFiles(SaveWait wait = {}) : wait_(std::move(wait)) {}
  std::string CurrentDir() override;
  void LoadBmp(const std::string& path, const std::string& name, TBitmap& bitmap) override;
  void LoadRecords(const std::string& path, int32_t (&times)[20], int32_t (&levels)[20]) override;
  std::string SaveRecords(const std::string& path, int32_t (&times)[20], int32_t (&levels)[20],
                          const std::function<void(bool reloaded)>& enter) override;

 private:
  SaveWait wait_;
};
