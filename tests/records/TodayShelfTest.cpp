#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/TodaysStrip.h"
#include "platform/FileError.h"
#include "platform/GameFiles.h"
#include "records/RecordsCalls.h"
#include "records/RecordsFixtures.h"
#include "records/SystemFiles.h"
#include "records/TodayShelf.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

void PrintTo(ErrorReason r, std::ostream* os);

namespace {

using Outcome = std::optional<ErrorReason>;
constexpr Outcome kOk = std::nullopt;

constexpr const char* kDay = "2026-12-19";
constexpr StripDay kStripDay = {2026, 12, 19};
constexpr const char* kRecord = "2026-12-19.kyu-day";

// The day's record with `begun` attempts, the first `ended` of them ended at the goal.
std::string RecordText(int begun, int ended = 0) {
  DayRecord r;
  r.Day = kStripDay;
  r.Level = 7;
  for (int n = 1; n <= begun; ++n) {
    DayAttempt a;
    a.Number = n;
    a.StartedMs = 1797606000000 + 60000LL * n;
    if (n <= ended) {
      a.Result = 0;
      a.TimeCs = 5000 + n;
    }
    r.Attempts.push_back(a);
  }
  return ToText(r);
}

// The replay of attempt `n`, of a size that varies with it.
std::string AttemptReplay(int n) {
  return "kyu-replay 1\nattempt " + std::to_string(n) + "\n" + std::string(n * 37 % 3000, 'k');
}

// The record as it is now, as the host reads it in `change`: a new one where there is none.
DayRecord Parsed(const std::string& now) {
  DayRecord r;
  r.Day = kStripDay;
  r.Level = 7;
  std::string why;
  if (!now.empty() && !FromText(now, r, why)) ADD_FAILURE() << why << "\n" << now;
  return r;
}

// What a change of the day was given and ended in.
struct DayChange {
  std::string Now = "(not called)";
  std::string SetAside;
  Outcome Error;
  std::string What;
};

DayChange Update(GameFiles& files, const std::string& path, const std::string& text,
                 const std::string& replayName = {}, const std::string& replayText = {},
                 const std::string& keepFrom = {}, const std::string& day = kDay) {
  DayChange c;
  try {
    files.UpdateDay(
        path, day,
        [&](const std::string& now) {
          c.Now = now;
          return text;
        },
        replayName, replayText, keepFrom, c.SetAside);
  } catch (const FileError& e) {
    c.Error = e.Reason;
    c.What = e.what();
  }
  return c;
}

// What a read of a day gives: its text, or the error and its hint.
struct DayRead {
  Outcome Error;
  std::string Text;
  std::string Hint;
};

DayRead Read(GameFiles& files, const std::string& path, const std::string& day = kDay) {
  try {
    return {kOk, files.ReadDay(path, day), {}};
  } catch (const FileError& e) {
    return {e.Reason, {}, e.Hint};
  }
}

Outcome ReplayRead(GameFiles& files, const std::string& path, const std::string& name,
                   std::string* text = nullptr) {
  try {
    const std::string t = files.ReadDayReplay(path, name);
    if (text) *text = t;
  } catch (const FileError& e) {
    return e.Reason;
  }
  return kOk;
}

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Every file of a folder with its bytes, a folder or FIFO by its kind.
std::map<std::string, std::string> Contents(const std::string& dir) {
  std::map<std::string, std::string> all;
  for (const std::string& name : Entries(dir)) {
    struct stat st;
    lstat((dir + "/" + name).c_str(), &st);
    all[name] = S_ISREG(st.st_mode)   ? ReadFileBytes(dir + "/" + name)
                : S_ISDIR(st.st_mode) ? "(folder)"
                                      : "(other)";
  }
  return all;
}

// The start and the end of an attempt as the host writes them, the end with its replay.
TEST(TodayShelf, ADaysRecordAndItsReplaysReadBackAsWritten) {
  ScratchDir dir;
  const std::string path = dir.File("data.dat");
  WriteEmptyRanking(path);
  SystemFiles files;
  const DayRead none = Read(files, path);
  EXPECT_EQ(none.Error, kOk);
  EXPECT_EQ(none.Text, "");
  EXPECT_TRUE(files.ListDays(path).empty());
  EXPECT_EQ(Entries(dir.Path), std::vector<std::string>{"data.dat"}) << "a read makes nothing";

  const mode_t mask = umask(027);
  const DayChange begun = Update(files, path, RecordText(1));
  umask(mask);
  EXPECT_EQ(begun.Error, kOk) << begun.What;
  EXPECT_EQ(begun.Now, "");
  EXPECT_EQ(begun.SetAside, "");
  EXPECT_EQ(ModeOf(dir.File("today")), 0750u);
  EXPECT_EQ(ModeOf(dir.File("today/") + kRecord), 0640u);
  EXPECT_EQ(Read(files, path).Text, RecordText(1));

  const std::string replay = ReplayName(kStripDay, 1);
  const DayChange ended = Update(files, path, RecordText(1, 1), replay, AttemptReplay(1));
  EXPECT_EQ(ended.Error, kOk) << ended.What;
  EXPECT_EQ(ended.Now, RecordText(1));
  EXPECT_EQ(Read(files, path).Text, RecordText(1, 1));
  std::string text;
  EXPECT_EQ(ReplayRead(files, path, replay, &text), kOk);
  EXPECT_EQ(text, AttemptReplay(1));
  EXPECT_EQ(Entries(dir.File("today")),
            (std::vector<std::string>{"2026-12-19-1.kyu-replay", kRecord}));
  EXPECT_EQ(Entries(dir.Path), (std::vector<std::string>{"data.dat", "data.dat.lock", "today"}));
  EXPECT_EQ(files.ListDays(path), std::vector<std::string>{kDay});

  // A record or replay larger than a read takes is refused before anything is written; one of
  // the largest size is not.
  const std::map<std::string, std::string> before = Contents(dir.File("today"));
  const std::string largest = "kyu-day 1\n" + std::string(kDayFileMaxBytes - 10, 'x');
  const DayChange tooLong =
      Update(files, path, largest + "x", ReplayName(kStripDay, 2), AttemptReplay(2));
  EXPECT_EQ(tooLong.Error, ErrorReason::FileTooLarge);
  const DayChange replayTooLong = Update(files, path, RecordText(2, 2), ReplayName(kStripDay, 2),
                                         std::string(kReplayFileMaxBytes + 1, 'r'));
  EXPECT_EQ(replayTooLong.Error, ErrorReason::FileTooLarge);
  EXPECT_EQ(Contents(dir.File("today")), before);
  EXPECT_EQ(Update(files, path, largest).Error, kOk);
  EXPECT_EQ(Read(files, path).Text, largest);
}

// Names that are not a day's, or a replay of another day, are refused before anything is read
// or written; nothing outside the folder is read for a replay.
TEST(TodayShelf, OnlyTheDaysOwnNamesAreTaken) {
  ScratchDir dir;
  const std::string path = dir.File("data.dat");
  WriteEmptyRanking(path);
  WriteFileBytes(dir.File("2026-12-19.kyu-day"), RecordText(1));
  SystemFiles files;
  for (const char* day : {"2026-02-30", "2026-12-19-1", "2026-1-19", "2026-12-19.kyu-day",
                          "../2026-12-19", "", "2026-12-1x", "+026-12-19"}) {
    SCOPED_TRACE(day);
    EXPECT_EQ(Read(files, path, day).Error, ErrorReason::InvalidName);
    EXPECT_EQ(Update(files, path, RecordText(1), {}, {}, {}, day).Error, ErrorReason::InvalidName);
  }
  for (const char* replay : {"2026-12-18-1", "2026-12-19", "2026-12-19-01", "2026-12-19-0",
                             "2026-12-19-x", "2026-12-19-1234567890", "2026-12-19-1/../../x"}) {
    SCOPED_TRACE(replay);
    const DayChange c = Update(files, path, RecordText(1), replay, "r");
    EXPECT_EQ(c.Error, ErrorReason::InvalidName);
    EXPECT_EQ(c.Now, "(not called)");
  }
  for (const char* replay : {"2026-12-19", "../2026-12-19", "2026-12-19-1.kyu-replay",
                             "../today/2026-12-19-1", "2026-12-19-01"}) {
    SCOPED_TRACE(replay);
    EXPECT_EQ(ReplayRead(files, path, replay), ErrorReason::InvalidName);
  }
  EXPECT_EQ(Entries(dir.Path), (std::vector<std::string>{"2026-12-19.kyu-day", "data.dat"}));
  EXPECT_EQ(ReplayRead(files, path, "2026-12-19-1"), ErrorReason::NotFound);
  EXPECT_EQ(ReplayRead(files, path, "2026-12-19-123456789"), ErrorReason::NotFound);
}

// What stands in the record's place but is no record is renamed aside and named, at a read and
// at a change, which then goes on from none; a FIFO is never waited on.
TEST(TodayShelf, WhatIsNoRecordIsSetAsideAndNamed) {
  enum Kind { Plain, Fifo, Folder };
  const struct {
    const char* What;
    Kind Stands;
    std::string Bytes;
    ErrorReason Reason;
  } cases[] = {
      {"not ASCII", Plain, "kyu-day 1\nday 2026-12-19 caf\xc3\xa9\n", ErrorReason::Corrupt},
      {"larger than a record", Plain, "kyu-day 1\n" + std::string(kDayFileMaxBytes, 'x'),
       ErrorReason::FileTooLarge},
      {"not begun as a record", Plain, "kyu-dayx 1\n", ErrorReason::Corrupt},
      {"empty", Plain, "", ErrorReason::Corrupt},
      {"a FIFO", Fifo, "", ErrorReason::NotPlain},
      {"a folder", Folder, "", ErrorReason::IsFolder},
  };
  const std::string before = "読めなかった今日の道の記録は ";
  const std::string after = " として残しました。";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    ScratchDir dir;
    const std::string path = dir.File("data.dat");
    const std::string today = dir.File("today");
    const std::string record = today + "/" + kRecord;
    std::filesystem::create_directory(today);
    // What stands there, made again after each setting aside.
    auto put = [&] {
      if (c.Stands == Plain) WriteFileBytes(record, c.Bytes);
      if (c.Stands == Fifo) mkfifo(record.c_str(), 0644);
      if (c.Stands == Folder) {
        std::filesystem::create_directory(record);
        WriteFileBytes(record + "/inside", "the player's");
      }
    };
    // Whether `aside` holds what stood there.
    auto holds = [&](const std::string& aside) {
      struct stat st;
      if (lstat(aside.c_str(), &st) != 0) return false;
      if (c.Stands == Fifo) return S_ISFIFO(st.st_mode);
      if (c.Stands == Folder) return ReadFileBytes(aside + "/inside") == "the player's";
      return ReadFileBytes(aside) == c.Bytes;
    };
    Watchdog dog("a read of what is no record");
    SystemFiles files;
    put();
    const DayRead read = Read(files, path);
    EXPECT_EQ(read.Error, c.Reason);
    const size_t from = read.Hint.find(before), to = read.Hint.find(after);
    ASSERT_EQ(from, 0u) << read.Hint;
    ASSERT_NE(to, std::string::npos) << read.Hint;
    const std::string aside = read.Hint.substr(before.size(), to - before.size());
    EXPECT_EQ(aside.rfind(record + ".unreadable-", 0), 0u) << aside;
    EXPECT_TRUE(holds(aside));
    EXPECT_EQ(Read(files, path).Text, "") << "the day goes on without it";

    put();
    const DayChange changed = Update(files, path, RecordText(1));
    EXPECT_EQ(changed.Error, kOk) << changed.What;
    EXPECT_EQ(changed.Now, "");
    EXPECT_NE(changed.SetAside, aside);
    EXPECT_EQ(changed.SetAside.rfind(record + ".unreadable-", 0), 0u) << changed.SetAside;
    EXPECT_TRUE(holds(changed.SetAside));
    EXPECT_TRUE(holds(aside));
    EXPECT_EQ(Read(files, path).Text, RecordText(1));
    EXPECT_EQ(files.ListDays(path), std::vector<std::string>{kDay});
  }
}

// A record that begins as one but that the change cannot read: the change says so by giving
// nothing back, and it is set aside like any other and the change asked again with nothing.
TEST(TodayShelf, ARecordTheChangeCannotReadIsSetAsideAndTheChangeAskedAgain) {
  ScratchDir dir;
  const std::string path = dir.File("data.dat");
  SystemFiles files;
  ASSERT_EQ(Update(files, path, "kyu-day 1\nbroken\n").Error, kOk);
  std::vector<std::string> seen;
  std::string aside;
  files.UpdateDay(
      path, kDay,
      [&](const std::string& now) {
        seen.push_back(now);
        return now.empty() ? RecordText(1) : std::string();
      },
      {}, {}, {}, aside);
  EXPECT_EQ(seen, (std::vector<std::string>{"kyu-day 1\nbroken\n", ""}));
  EXPECT_EQ(ReadFileBytes(aside), "kyu-day 1\nbroken\n");
  EXPECT_EQ(Read(files, path).Text, RecordText(1));
}

// A today/ folder no file can be written in: the change throws with what to do and changes
// nothing (a record it cannot set aside stays, the old days stay); reads go on.
TEST(TodayShelf, AReadOnlyFolderFailsTheChangeAndChangesNothing) {
  ScratchDir dir;
  const std::string path = dir.File("data.dat");
  const std::string today = dir.File("today");
  WriteEmptyRanking(path);
  SystemFiles files;
  ASSERT_EQ(Update(files, path, RecordText(1)).Error, kOk);
  ASSERT_EQ(Update(files, path, RecordText(1, 1), ReplayName(kStripDay, 1), AttemptReplay(1)).Error,
            kOk);
  WriteFileBytes(today + "/2026-12-01.kyu-day", RecordText(1));
  WriteFileBytes(today + "/2026-12-01-1.kyu-replay", AttemptReplay(1));
  WriteFileBytes(today + "/2026-12-18.kyu-day", "damaged");
  const std::map<std::string, std::string> inFolder = Contents(today);
  const std::vector<std::string> beside = Entries(dir.Path);

  std::optional<Mounted> mounted;
  if (geteuid() == 0) {
    std::string why;
    if (!OwnMounts(why)) GTEST_SKIP() << why;
    ASSERT_EQ(mount(today.c_str(), today.c_str(), nullptr, MS_BIND, nullptr), 0);
    mounted.emplace(today);
    ASSERT_EQ(mount(nullptr, today.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
  } else {
    ASSERT_EQ(chmod(today.c_str(), 0555), 0);
  }
  const DayChange ended = Update(files, path, RecordText(2, 2), ReplayName(kStripDay, 2),
                                 AttemptReplay(2), "2026-12-12");
  EXPECT_EQ(ended.Error, ErrorReason::Denied);
  EXPECT_NE(ended.What.find("今日の道の記録を保存できません。"), std::string::npos) << ended.What;
  EXPECT_NE(ended.What.find("フォルダ " + today + " "), std::string::npos) << ended.What;
  const DayChange damaged = Update(files, path, RecordText(1), {}, {}, {}, "2026-12-18");
  EXPECT_EQ(damaged.Error, ErrorReason::Denied);
  EXPECT_EQ(damaged.Now, "");
  EXPECT_EQ(damaged.SetAside, "");
  const DayRead unreadable = Read(files, path, "2026-12-18");
  EXPECT_EQ(unreadable.Error, ErrorReason::Corrupt);
  EXPECT_NE(unreadable.Hint.find("上書きせずにそのまま残しました"), std::string::npos)
      << unreadable.Hint;
  EXPECT_EQ(Read(files, path).Text, RecordText(1, 1));
  std::string replay;
  EXPECT_EQ(ReplayRead(files, path, ReplayName(kStripDay, 1), &replay), kOk);
  EXPECT_EQ(replay, AttemptReplay(1));
  EXPECT_EQ(Contents(today), inFolder);
  EXPECT_EQ(Entries(dir.Path), beside);
  chmod(today.c_str(), 0755);
}

// A change takes away the days before keepFrom with their replays and records set aside, and
// what killed writers left; names not of the days' shapes, and what cannot be taken, stay.
TEST(TodayShelf, DaysBeforeKeepFromGoWithTheirReplays) {
  ScratchDir dir;
  const std::string path = dir.File("data.dat");
  const std::string today = dir.File("today");
  std::filesystem::create_directory(today);
  const std::vector<std::string> old = {
      "2026-12-11.kyu-day",
      "2026-12-11-1.kyu-replay",
      "2026-12-11-12.kyu-replay",
      "2026-12-11.kyu-day.unreadable-20261211-093000",
      "2026-12-11.kyu-day.unreadable-20261211-093000-2",
      "2025-12-25.kyu-day",
      ".saving-" + std::to_string(GonePid()) + "-AbC123",
  };
  std::vector<std::string> stay = {
      "2026-12-12.kyu-day",
      "2026-12-12-1.kyu-replay",
      "2026-12-18.kyu-day.unreadable-20261218-000000",
      "notes.txt",
      "2026-12-11x.kyu-day",
      "2026-12-11-01.kyu-replay",
      "2026-12-11-1.kyu-replay~",
      "2026-02-30.kyu-day",
      "2026-12-11.kyu-day.unreadable-",
      "2026-12-11.kyu-day~",
      ".saving-" + std::to_string(getpid()) + "-AbC123",  // a writer still at work
  };
  for (const auto& name : old) WriteFileBytes(today + "/" + name, RecordText(1));
  for (const auto& name : stay) WriteFileBytes(today + "/" + name, RecordText(1));
  // An old day's name that a folder of the player's stands under is not a file to take away.
  std::filesystem::create_directories(today + "/2026-12-10.kyu-day/inside");
  stay.push_back("2026-12-10.kyu-day");

  SystemFiles files;
  const DayChange c = Update(files, path, RecordText(1, 1), ReplayName(kStripDay, 1),
                             AttemptReplay(1), "2026-12-12");
  EXPECT_EQ(c.Error, kOk) << c.What;
  stay.push_back(kRecord);
  stay.push_back("2026-12-19-1.kyu-replay");
  std::sort(stay.begin(), stay.end());
  EXPECT_EQ(Entries(today), stay);
  // The days with a record, newest first; what is set aside, replays and other names left out.
  EXPECT_EQ(files.ListDays(path), (std::vector<std::string>{kDay, "2026-12-12", "2026-12-10"}));
}

// Each call of a change failing in turn, into a folder that holds the day's record, an old day
// and a killed writer's file: the change succeeds or throws a FileError, the record reads whole,
// old or new, the new one only with its replay, and no new file of its own stays (but where
// taking it away was the call that failed).
TEST(TodayShelf, EachCallOfAChangeFailingInTurn) {
  const std::string killed = ".saving-" + std::to_string(GonePid()) + "-AbC123";
  const std::string mine = ".saving-" + std::to_string(getpid()) + "-";
  bool reached = false;
  for (size_t at = 0; !reached && at < 200; ++at) {
    MemoryDir dir;
    const std::string path = dir.Path + "/data.dat";
    const std::string today = dir.Path + "/today";
    SystemFiles files;
    ASSERT_EQ(Update(files, path, RecordText(1)).Error, kOk);
    WriteFileBytes(today + "/" + killed, "half a record");
    WriteFileBytes(today + "/2026-12-01.kyu-day", RecordText(1));
    DayChange c;
    std::string failed;
    {
      FaultyCalls faulty;
      FailingCall::Install(at);
      try {
        c = Update(files, path, RecordText(1, 1), ReplayName(kStripDay, 1), AttemptReplay(1),
                   "2026-12-12");
      } catch (...) {
        ADD_FAILURE() << "something other than a FileError was thrown";
      }
      reached = FailingCall::Steps.size() <= at;
      if (!reached) failed = FailingCall::Steps[at];
    }
    SCOPED_TRACE("call " + std::to_string(at) + " failing: " + failed);
    if (reached) {
      EXPECT_EQ(c.Error, kOk) << c.What;
    }
    const DayRead now = Read(files, path);
    EXPECT_EQ(now.Error, kOk);
    if (now.Text == RecordText(1, 1)) {
      std::string replay;
      EXPECT_EQ(ReplayRead(files, path, ReplayName(kStripDay, 1), &replay), kOk);
      EXPECT_EQ(replay, AttemptReplay(1));
    } else {
      EXPECT_EQ(now.Text, RecordText(1));
      EXPECT_NE(c.Error, kOk) << "a change that did not change the record succeeded";
    }
    if (failed != "unlink") {
      for (const std::string& name : Entries(today)) EXPECT_NE(name.rfind(mine, 0), 0u) << name;
    }
  }
  EXPECT_TRUE(reached) << "the change makes more than 200 calls";
}

// A copy of the game killed at any moment of its attempts, each begun in the record and then
// ended in it with its replay: the record reads whole, old or new, never losing an attempt, and
// every attempt it names as ended has its replay, whole; the next change takes away what the kill
// left.
TEST(TodayCrash, AKilledChangeLeavesTheRecordWholeAndItsReplays) {
  MemoryDir dir;
  const std::string path = dir.Path + "/data.dat";
  const std::string today = dir.Path + "/today";
  WriteEmptyRanking(path);
  // An attempt as the host makes it; false where a change failed.
  auto attempt = [&](SystemFiles& files) {
    std::string setAside;
    int32_t n = 0;
    try {
      files.UpdateDay(
          path, kDay,
          [&](const std::string& now) {
            DayRecord r = Parsed(now);
            n = static_cast<int32_t>(r.Attempts.size()) + 1;
            r.Attempts.push_back({n, 1797606000000 + n, DayAttempt::kStarted, 0, false});
            return ToText(r);
          },
          {}, {}, kDay, setAside);
      files.UpdateDay(
          path, kDay,
          [&](const std::string& now) {
            DayRecord r = Parsed(now);
            r.Attempts.at(static_cast<size_t>(n - 1)).Result = 0;
            r.Attempts.at(static_cast<size_t>(n - 1)).TimeCs = n;
            return ToText(r);
          },
          ReplayName(kStripDay, n), AttemptReplay(n), kDay, setAside);
    } catch (const std::exception&) {
      return false;
    }
    return true;
  };

  SystemFiles files;
  const auto start = std::chrono::steady_clock::now();
  for (int n = 0; n < 10; ++n) ASSERT_TRUE(attempt(files));
  const auto perAttempt = (std::chrono::steady_clock::now() - start) / 10;

  // Every ended attempt has its replay, whole: each read once, as none is written again.
  std::vector<bool> checked;
  auto check = [&](const DayRecord& record, const std::string& when) {
    checked.resize(record.Attempts.size());
    for (const DayAttempt& a : record.Attempts) {
      if (a.Result == DayAttempt::kStarted || checked[static_cast<size_t>(a.Number - 1)]) continue;
      std::string replay;
      ASSERT_EQ(ReplayRead(files, path, ReplayName(kStripDay, a.Number), &replay), kOk)
          << when << ", attempt " << a.Number;
      ASSERT_EQ(replay, AttemptReplay(a.Number)) << when << ", attempt " << a.Number;
      checked[static_cast<size_t>(a.Number - 1)] = true;
    }
  };

  std::mt19937 rng(20261219);
  size_t attempts = 10;
  int temps = 0;
  for (int round = 1; round <= 150; ++round) {
    SystemFiles own;
    ASSERT_TRUE(KilledMidway([&] { return attempt(own); }, 2 * perAttempt, rng))
        << "the child's attempts stopped by themselves";

    const std::string when = "after kill " + std::to_string(round);
    const DayRead now = Read(files, path);
    ASSERT_EQ(now.Error, kOk) << when << ": " << now.Hint;
    const DayRecord record = Parsed(now.Text);
    EXPECT_GE(record.Attempts.size(), attempts) << when;
    attempts = record.Attempts.size();
    check(record, when);
    for (const std::string& name : Entries(today)) temps += name[0] == '.';

    ASSERT_TRUE(attempt(files)) << when;
    for (const std::string& name : Entries(today)) EXPECT_NE(name[0], '.') << when;
  }
  // None went since: all read again.
  checked.assign(checked.size(), false);
  check(Parsed(Read(files, path).Text), "at the end");
  RecordProperty("attempts", static_cast<int>(attempts));
  RecordProperty("new_files_left_by_kills", temps);
}

// Two copies of the game changing the same day at once take turns: each adds its attempts
// through `change`, and all of them are there, numbered on without a gap.
TEST(TodayShelf, TwoCopiesChangingTheDayAtOnceLoseNoAttempt) {
  MemoryDir dir;
  const std::string path = dir.Path + "/data.dat";
  WriteEmptyRanking(path);
  constexpr int kEach = 40;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  pid_t copies[2];
  for (int copy = 0; copy < 2; ++copy) {
    copies[copy] = fork();
    ASSERT_GE(copies[copy], 0);
    if (copies[copy] != 0) continue;
    close(go[1]);
    char c;
    [[maybe_unused]] ssize_t r = read(go[0], &c, 1);
    SystemFiles files;
    for (int k = 0; k < kEach; ++k) {
      std::string setAside;
      try {
        files.UpdateDay(
            path, kDay,
            [&](const std::string& now) {
              DayRecord rec = Parsed(now);
              const int32_t n = static_cast<int32_t>(rec.Attempts.size()) + 1;
              // Long enough between the read and the write for the other copy to come between.
              std::this_thread::sleep_for(std::chrono::microseconds(200));
              rec.Attempts.push_back(
                  {n, 1000000LL * (copy + 1) + k, DayAttempt::kStarted, 0, false});
              return ToText(rec);
            },
            {}, {}, {}, setAside);
      } catch (const FileError&) {
        _exit(1);
      }
    }
    _exit(0);
  }
  close(go[0]);
  close(go[1]);  // both start
  for (const pid_t pid : copies) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  SystemFiles files;
  const DayRead now = Read(files, path);
  ASSERT_EQ(now.Error, kOk);
  const DayRecord record = Parsed(now.Text);
  ASSERT_EQ(record.Attempts.size(), size_t{2 * kEach});
  std::vector<int64_t> seen[2];
  for (size_t k = 0; k < record.Attempts.size(); ++k) {
    const DayAttempt& a = record.Attempts[k];
    EXPECT_EQ(a.Number, static_cast<int32_t>(k + 1));
    seen[a.StartedMs / 1000000 - 1].push_back(a.StartedMs % 1000000);
  }
  for (const std::vector<int64_t>& one : seen) {
    ASSERT_EQ(one.size(), size_t{kEach});
    for (int k = 0; k < kEach; ++k) EXPECT_EQ(one[k], k);
  }
}

}  // namespace
