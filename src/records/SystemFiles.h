#pragma once
#include <utility>

#include "platform/GameFiles.h"
#include "records/Records.h"

// The game's files in the file system: the process's current directory, gra.bmp read by the
// BMP loader, data.dat by the ranking's load and save, the replays in the folder replays/ beside
// the ranking (records/ReplayShelf.h), today's strip's records in today/ (records/TodayShelf.h).
// A save or a day's change that finds another copy's lock waits through `wait`, which the back
// end gives to keep its window answering.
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
  std::string ReadDay(const std::string& path, const std::string& day) override;
  void UpdateDay(const std::string& path, const std::string& day,
                 const std::function<std::string(const std::string& now)>& change,
                 const std::string& replayName, const std::string& replayText,
                 const std::string& keepFrom, std::string& setAside) override;
  std::vector<std::string> ListDays(const std::string& path) override;
  std::string ReadDayReplay(const std::string& path, const std::string& name) override;

 private:
  SaveWait wait_;
};
