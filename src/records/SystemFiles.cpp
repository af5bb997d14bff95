#include "records/SystemFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "platform/BmpFile.h"
#include "platform/FileError.h"
#include "records/Records.h"

std::string SystemFiles::CurrentDir() {
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf) == nullptr) return ".";
  return buf;
}

void SystemFiles::LoadBmp(const std::string& path, const std::string& name, TBitmap& bitmap) {
  try {
    LoadBmpFile(path, name, bitmap);
  } catch (const FileError& e) {
    // What the player can do: a sheet of their own in the folder goes, and the launcher links
    // the installed one again; the installed one is the package's to mend.
    struct stat st;
    if (e.Reason == ErrorReason::NotFound || lstat(path.c_str(), &st) != 0) throw;
    throw FileError(
        e.Reason, e.ErrorCode, e.File,
        S_ISLNK(st.st_mode)
            ? path + " はインストールされた絵へのリンクです。パッケージを入れ直してください。"
            : path + " を削除すると元の絵に戻ります。");
  }
}

void SystemFiles::LoadRecords(const std::string& path, int32_t (&times)[20],
                              int32_t (&levels)[20]) {
  try {
    ::LoadRecords(path, times, levels);
  } catch (const FileError& e) {
    // A missing ranking is made by the first goal; any other stays, and the player is told.
    if (e.Reason == ErrorReason::NotFound) throw;
    throw FileError(e.Reason, e.ErrorCode, e.File,
                    path +
                        " を読めません。記録を保存するとき、このファイルは消さずに別の名前で"
                        "残します。");
  }
}

std::string SystemFiles::SaveRecords(const std::string& path, int32_t (&times)[20],
                                     int32_t (&levels)[20],
                                     const std::function<void(bool reloaded)>& enter) {
  return ::SaveRecords(path, times, levels, enter, wait_);
}
