#include "records/TodayShelf.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <optional>
#include <string_view>

#include "platform/FileError.h"
#include "platform/GameFiles.h"
#include "platform/SmallFile.h"
#include "records/RecordsCalls.h"
#include "records/ReplayShelf.h"
#include "records/SaveSteps.h"

namespace {

constexpr std::string_view kRecordEnd = ".kyu-day";
constexpr std::string_view kReplayEnd = ".kyu-replay";
constexpr std::string_view kSetAsideInfix = ".unreadable-";
constexpr std::string_view kRecordHead = "kyu-day ";
// A change's new file before its rename: this, the writing process's id, a dash, six characters.
constexpr const char* kWritingPrefix = ".saving-";

// What became of a day's record that could not be read, and of a change that could not be made.
constexpr const char* kSetAsideBefore = "読めなかった今日の道の記録は ";
constexpr const char* kSetAsideAfter = " として残しました。";
constexpr const char* kNotSaved = "今日の道の記録を保存できません。";

// Whether `s` is a day of the calendar as "2026-12-19" writes it.
bool IsDate(std::string_view s) {
  constexpr std::string_view kShape = "0000-00-00";
  if (s.size() != kShape.size()) return false;
  for (size_t k = 0; k < s.size(); ++k)
    if (kShape[k] == '-' ? s[k] != '-' : (s[k] < '0' || s[k] > '9')) return false;
  const auto number = [&](size_t from, size_t to) {
    unsigned n = 0;
    std::from_chars(s.data() + from, s.data() + to, n);
    return n;
  };
  using namespace std::chrono;
  return year_month_day(year(static_cast<int>(number(0, 4))), month(number(5, 7)),
                        day(number(8, 10)))
      .ok();
}

// An attempt's number as its replay's name gives it: digits, no leading zero, at most nine.
bool IsAttempt(std::string_view s) {
  return !s.empty() && s.size() <= 9 && s[0] != '0' &&
         s.find_first_not_of("0123456789") == std::string_view::npos;
}

// What a name in the folder stands for; each begins with its day's date.
enum class DayFile { None, Record, Replay, SetAside };

DayFile KindOf(std::string_view name) {
  if (name.size() < 10 || !IsDate(name.substr(0, 10))) return DayFile::None;
  const std::string_view rest = name.substr(10);
  if (rest == kRecordEnd) return DayFile::Record;
  if (rest.starts_with(kRecordEnd)) {
    const std::string_view stamp = rest.substr(kRecordEnd.size());
    return stamp.starts_with(kSetAsideInfix) && stamp.size() > kSetAsideInfix.size() &&
                   stamp.find_first_not_of("0123456789-", kSetAsideInfix.size()) ==
                       std::string_view::npos
               ? DayFile::SetAside
               : DayFile::None;
  }
  if (rest.size() > kReplayEnd.size() && rest[0] == '-' && rest.ends_with(kReplayEnd) &&
      IsAttempt(rest.substr(1, rest.size() - 1 - kReplayEnd.size())))
    return DayFile::Replay;
  return DayFile::None;
}

void CheckDay(const std::string& day) {
  if (!IsDate(day)) throw FileError(ErrorReason::InvalidName, EINVAL);
}

// The file of the attempt's replay `name`, which must be one of `day` where one is given.
std::string ReplayFile(const std::string& name, const std::string& day = {}) {
  const std::string file = name + std::string(kReplayEnd);
  if (KindOf(file) != DayFile::Replay || (!day.empty() && name.compare(0, 11, day + "-") != 0))
    throw FileError(ErrorReason::InvalidName, EINVAL, file,
                    name + " は今日の道のリプレイの名前ではありません。");
  return file;
}

// Reads the record `name` in `dir` into `text` ("" where there is none); why what stands there
// is no record, for it to be set aside. A failure of the read itself is thrown: what could not be
// read for it may well be a record.
std::optional<ErrorReason> ReadRecord(const std::string& dir, const std::string& name,
                                      std::string& text) {
  SmallRead file =
      ReadSmallFile(dir + "/" + name, kDayFileMaxBytes, PastLimit::TooLarge, RecordsSystem);
  text.clear();
  if (file.NotPlain != 0)
    return file.NotPlain == S_IFDIR ? ErrorReason::IsFolder : ErrorReason::NotPlain;
  if (file.TooLarge) return ErrorReason::FileTooLarge;
  if (file.Error == ENOENT || file.Error == ENOTDIR) return std::nullopt;
  if (const int err = file.Error != 0 ? file.Error : file.CloseError)
    throw FileError(ReadReason(err), err, name, ReadHint(err, dir, name));
  if (!file.Bytes.starts_with(kRecordHead) ||
      std::any_of(file.Bytes.begin(), file.Bytes.end(),
                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return ErrorReason::Corrupt;
  text = std::move(file.Bytes);
  return std::nullopt;
}

// Writes `bytes` whole in place of `dir`/`name`, or throws with what to do.
void WriteWhole(const std::string& dir, const std::string& name, std::string_view bytes) {
  const std::string pattern =
      dir + "/" + kWritingPrefix + std::to_string(static_cast<long>(::getpid())) + "-XXXXXX";
  const Replaced r = ReplaceFile(dir + "/" + name, pattern, NewFileMode(), bytes, RecordsSystem);
  if (r.Error == 0) return;
  const std::string todo = WhatToDo(r.Error, dir, dir);
  throw FileError(RecordsReason(r.Error), r.Error, {},
                  todo.empty() ? kNotSaved : kNotSaved + ("\n" + todo));
}

// Takes away the files of the days before `keepFrom`: records, replays, records set aside. What
// cannot be taken stays for the next change.
void DropDaysBefore(const std::string& dir, const std::string& keepFrom) {
  DIR* d = RecordsSystem.OpenDir(dir.c_str());
  if (d == nullptr) return;
  const int fd = RecordsSystem.DirFd(d);
  while (const dirent* e = RecordsSystem.ReadDir(d)) {
    const std::string_view name = e->d_name;
    if (fd >= 0 && KindOf(name) != DayFile::None && name.substr(0, 10) < keepFrom)
      RecordsSystem.UnlinkAt(fd, e->d_name, 0);
  }
  RecordsSystem.CloseDir(d);
}

}  // namespace

std::string TodayFolder(const std::string& rankingPath) { return FolderOf(rankingPath) + "/today"; }

std::string ReadDayFile(const std::string& rankingPath, const std::string& day,
                        const SaveWait& wait) {
  CheckDay(day);
  const std::string dir = TodayFolder(rankingPath);
  const std::string name = day + std::string(kRecordEnd);
  std::string text;
  if (!ReadRecord(dir, name, text)) return text;
  // Another copy may be replacing it: only what is still no record once it is done is set aside.
  const SaveLock lock(rankingPath, wait);
  const std::optional<ErrorReason> why = ReadRecord(dir, name, text);
  if (!why) return text;
  std::string hint;
  try {
    hint = kSetAsideBefore + KeepUnreadable(dir + "/" + name) + kSetAsideAfter;
  } catch (const FileError& e) {
    hint = e.Hint;
  }
  throw FileError(*why, 0, name, hint);
}

void UpdateDayFile(const std::string& rankingPath, const std::string& day,
                   const std::function<std::string(const std::string& now)>& change,
                   const std::string& replayName, const std::string& replayText,
                   const std::string& keepFrom, std::string& setAside, const SaveWait& wait) {
  setAside.clear();
  CheckDay(day);
  const std::string replay = replayName.empty() ? std::string() : ReplayFile(replayName, day);
  const std::string dir = TodayFolder(rankingPath);
  const std::string name = day + std::string(kRecordEnd);
  const SaveLock lock(rankingPath, wait);
  MakeShelfFolder(dir, "今日の道の記録");
  std::string now;
  // One that cannot be moved is replaced: the day goes on without it.
  const auto setItAside = [&] {
    try {
      setAside = KeepUnreadable(dir + "/" + name);
    } catch (const FileError&) {
    }
    now.clear();
  };
  if (ReadRecord(dir, name, now)) setItAside();
  std::string text = change(now);
  if (text.empty() && !now.empty()) {
    setItAside();
    text = change(now);
  }
  if (text.size() > kDayFileMaxBytes)
    throw FileError(ErrorReason::FileTooLarge, EFBIG, name, kNotSaved);
  if (!replay.empty()) {
    if (replayText.size() > kReplayFileMaxBytes)
      throw FileError(ErrorReason::FileTooLarge, EFBIG, replay, kNotSaved);
    WriteWhole(dir, replay, replayText);
  }
  WriteWhole(dir, name, text);
  RemoveKilledSaves(dir, kWritingPrefix);
  DropDaysBefore(dir, keepFrom);
}

std::vector<std::string> ListDayFiles(const std::string& rankingPath) {
  std::vector<std::string> days;
  DIR* d = RecordsSystem.OpenDir(TodayFolder(rankingPath).c_str());
  if (d == nullptr) return days;
  while (const dirent* e = RecordsSystem.ReadDir(d))
    if (KindOf(e->d_name) == DayFile::Record) days.emplace_back(e->d_name, 10);
  RecordsSystem.CloseDir(d);
  std::sort(days.begin(), days.end(), std::greater<>());
  return days;
}

std::string ReadDayReplayFile(const std::string& rankingPath, const std::string& name) {
  return ReadShelvedReplay(TodayFolder(rankingPath), ReplayFile(name));
}
