#include "records/SystemFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/BmpFile.h"
#include "platform/FileError.h"
#include "platform/SmallFile.h"
#include "records/Records.h"
#include "records/ReplayShelf.h"
#include "records/TodayShelf.h"

std::string SystemFiles::CurrentDir() {
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf) == nullptr) return ".";
  return buf;
}

namespace {

// What the player can do about a sheet that cannot be used, for the line after the reason: a
// process out of descriptors or memory is helped by fewer programs; a sheet of the player's own in
// the folder goes, and the launcher links the installed one again; the installed one is the
// package's to mend; a folder without a sheet gets one from the launcher.
std::string SheetHint(ErrorReason reason, const std::string& path) {
  if (reason == ErrorReason::TooManyOpen || reason == ErrorReason::NoMemory)
    return "ほかのプログラムを終了してから、もう一度起動してください。";
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    if (errno == EACCES)
      return "フォルダ " + FolderOf(path) + " を開けません。権限を確かめてください。";
    return "フォルダ " + FolderOf(path) +
           " に gra.bmp を用意するには、キューをメニューか kyu コマンドで起動してください。";
  }
  if (S_ISLNK(st.st_mode))
    return path + " はインストールされた絵へのリンクです。パッケージを入れ直してください。";
  return path + " を削除すると元の絵に戻ります。";
}

}  // namespace

void SystemFiles::LoadBmp(const std::string& path, const std::string& name, TBitmap& bitmap) {
  try {
    LoadBmpFile(path, name, bitmap);
  } catch (const FileError& e) {
    throw FileError(e.Reason, e.ErrorCode, e.File, SheetHint(e.Reason, path));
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
  // The arrays are the ranking as written when the trim runs, still under the save's lock.
  return ::SaveRecords(path, times, levels, enter, wait_,
                       [&] { TrimRankedReplays(path, times, levels); });
}

void SystemFiles::KeepReplay(const std::string& path, KeptReplay& which, const std::string& text) {
  KeepReplayFile(path, which, text);
}

std::vector<KeptReplay> SystemFiles::ListReplays(const std::string& path) {
  return ListReplayFiles(path);
}

std::string SystemFiles::ReadReplay(const std::string& path, const KeptReplay& which) {
  return ReadReplayFile(path, which);
}

std::string SystemFiles::ReadDay(const std::string& path, const std::string& day) {
  return ReadDayFile(path, day, wait_);
}

void SystemFiles::UpdateDay(const std::string& path, const std::string& day,
                            const std::function<std::string(const std::string& now)>& change,
                            const std::string& replayName, const std::string& replayText,
                            const std::string& keepFrom, std::string& setAside) {
  UpdateDayFile(path, day, change, replayName, replayText, keepFrom, setAside, wait_);
}

std::vector<std::string> SystemFiles::ListDays(const std::string& path) {
  return ListDayFiles(path);
}

std::string SystemFiles::ReadDayReplay(const std::string& path, const std::string& name) {
  return ReadDayReplayFile(path, name);
}
