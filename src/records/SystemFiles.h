#pragma once
#include <utility>

#include "platform/GameFiles.h"
#include "records/Records.h"

// The game's files in the file system: the process's current directory, gra.bmp read by the
// BMP loader, data.dat by the ranking's load and save, the replays in the folder replays/ beside
// the ranking (records/ReplayShelf.h). A save that finds another copy's lock waits through
// `wait`, which the back end gives to keep its window answering.
class SystemFiles : public GameFiles {
 public:
  explicit SystemFiles(SaveWait wait = {}) : wait_(std::move(wait)) {}
  std::string CurrentDir() override;
  void LoadBmp(const std::string& path, const std::string& name, TBitmap& bitmap) override;
  void LoadRecords(const std::string& path, int32_t (&times)[20], int32_t (&levels)[20]) override;
  std::string SaveRecords(const std::string& path, int32_t (&times)[20], int32_t (&levels)[20],
                          const std::function<void(bool reloaded)>& enter) override;
  void KeepReplay(const std::string& path, KeptReplay& which, const std::string& text) override;
  std::vector<KeptReplay> ListReplays(const std::string& path) override;
  std::string ReadReplay(const std::string& path, const KeptReplay& which) override;

 private:
  SaveWait wait_;
};
