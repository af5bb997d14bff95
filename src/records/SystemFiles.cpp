#include "records/SystemFiles.h"

#include <unistd.h>

#include <climits>

#include "platform/BmpFile.h"
#include "records/Records.h"

std::string SystemFiles::CurrentDir() {
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf) == nullptr) return ".";
  return buf;
}

void SystemFiles::LoadBmp(const std::string& path, const std::string& name, TBitmap& bitmap) {
  LoadBmpFile(path, name, bitmap);
}

void SystemFiles::LoadRecords(const std::string& path, int32_t (&times)[20],
                              int32_t (&levels)[20]) {
  ::LoadRecords(path, times, levels);
}

void SystemFiles::SaveRecords(const std::string& path, const int32_t (&times)[20],
                              const int32_t (&levels)[20]) {
  ::SaveRecords(path, times, levels);
}
