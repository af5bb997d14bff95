#pragma once
#include <functional>
#include <string>
#include <vector>

#include "records/Records.h"

// Today's strip's records the desktop keeps beside the ranking: files in a folder "today" next to
// it, made at the first change. A day's record is 2026-12-19.kyu-day, an attempt's replay
// 2026-12-19-3.kyu-replay, and a record that could not be read is set aside beside them as
// 2026-12-19.kyu-day.unreadable-<date and time>. Each is written as the ranking is: a new file
// beside it, flushed, renamed into place, the folder flushed. Changes take turns through the
// ranking's lock. Names that are not a day's or its attempt's are refused (InvalidName).

// The folder of the day's records beside the ranking at `rankingPath`.
std::string TodayFolder(const std::string& rankingPath);

// The day's record, "" where there is none. What stands there but is no record (not a plain
// file, larger than kDayFileMaxBytes, not ASCII, not begun "kyu-day ") is set aside under the
// ranking's lock, taken through `wait`, and a FileError names its new name; any other failure to
// read is a FileError with what to do. A FIFO is not waited on.
std::string ReadDayFile(const std::string& rankingPath, const std::string& day,
                        const SaveWait& wait);

// GameFiles::UpdateDay under the ranking's lock: the day's record read as ReadDayFile reads it
// (what is no record set aside and named in `setAside`, or overwritten where it cannot be), then
// `replayName`'s replay and the changed record each written whole, the replay first, so that a
// record never names an ended attempt whose replay is missing. Then the files of the days before
// `keepFrom` go, and what killed writers left. A failure throws FileError with what to do, the
// record as it was.
void UpdateDayFile(const std::string& rankingPath, const std::string& day,
                   const std::function<std::string(const std::string& now)>& change,
                   const std::string& replayName, const std::string& replayText,
                   const std::string& keepFrom, std::string& setAside, const SaveWait& wait);

// The days with a record, newest first; nothing where the folder cannot be read.
std::vector<std::string> ListDayFiles(const std::string& rankingPath);

// An attempt's replay (its name as ReplayName gives it), read as a kept replay is.
std::string ReadDayReplayFile(const std::string& rankingPath, const std::string& name);
