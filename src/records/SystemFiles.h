#pragma once
#include "platform/GameFiles.h"

// The game's files in the file system: the process's current directory, gra.bmp read by the
// BMP loader, data.dat by the ranking's load and save.
class SystemFiles : public GameFiles {
 public:
  std::string CurrentDir() override;
  void LoadBmp(const std::string& path, const std::string& name, TBitmap& bitmap) override;
  void LoadRecords(const std::string& path, int32_t (&times)[20], int32_t (&levels)[20]) override;
  void SaveRecords(const std::string& path, const int32_t (&times)[20],
                   const int32_t (&levels)[20]) override;
};
