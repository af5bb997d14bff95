#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

#include "core/Replay.h"
#include "platform/FileError.h"
#include "platform/GameFiles.h"
#include "platform/VirtualKeys.h"
#include "records/Records.h"
#include "records/RecordsCalls.h"
#include "records/RecordsFixtures.h"
#include "records/ReplayShelf.h"
#include "records/SystemFiles.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

// The files keep the replay's limit without seeing the replay; here both are seen.
static_assert(kReplayFileMaxBytes == Replay::kMaxBytes);

void PrintTo(ErrorReason r, std::ostream* os);

namespace {

using Outcome = std::optional<ErrorReason>;
constexpr Outcome kOk = std::nullopt;

// The text the game keeps for a goal of `level` in `time` hundredths: F1, then `ticks` ticks.
std::string RunText(int32_t level, int32_t time, int ticks = 3) {
  Replay r;
  r.GameVersion = "0.1.0";
  r.Level = level;
  r.Seed = 0x9e3779b97f4a7c15ULL * static_cast<uint64_t>(time + 1);
  r.Result = ReplayResult::Goal;
  r.TimeCs = time;
  r.Place = 1;
  ReplayEvent f1;
  f1.Key = VK::F1;
  r.Events.push_back(f1);
  for (int n = 1; n <= ticks; ++n) {
    ReplayEvent tick;
    tick.What = ReplayEvent::Kind::Ticks;
    tick.Ms = 33 * n;
    r.Events.push_back(tick);
  }
  return ToText(r);
}

KeptReplay Ranked(int32_t level, int32_t time, std::string name = {}) {
  KeptReplay k;
  k.Kind = KeptReplay::Shelf::Ranked;
  k.Level = level;
  k.TimeCs = time;
  k.Name = std::move(name);
  return k;
}

KeptReplay Last(std::string name = {}) {
  KeptReplay k;
  k.Name = std::move(name);
  return k;
}

// A listed replay as a line: its shelf, for a ranked one its level and time, and its name.
std::vector<std::string> Lines(const std::vector<KeptReplay>& list) {
  std::vector<std::string> lines;
  for (const KeptReplay& k : list)
    lines.push_back(k.Kind == KeptReplay::Shelf::Ranked
                        ? "ranked " + std::to_string(k.Level) + " " + std::to_string(k.TimeCs) +
                              " " + k.Name
                        : "last " + k.Name);
  return lines;
}

// The names of the ranked replays listed, sorted.
std::vector<std::string> RankedNames(SystemFiles& files, const std::string& path) {
  std::vector<std::string> names;
  for (const KeptReplay& k : files.ListReplays(path))
    if (k.Kind == KeptReplay::Shelf::Ranked) names.push_back(k.Name);
  std::sort(names.begin(), names.end());
  return names;
}

// What a read gives: the text, or the error.
struct Read {
  Outcome Reason;
  std::string Text;
  std::string What;
};
Read ReadBack(SystemFiles& files, const std::string& path, const KeptReplay& which) {
  try {
    return {kOk, files.ReadReplay(path, which), {}};
  } catch (const FileError& e) {
    return {e.Reason, {}, e.what()};
  }
}

// What a goal's save and its replay's keep end in.
struct GoalEnd {
  Outcome Save;
  Outcome Keep;
  std::string Name;
};

// A goal as the game saves it: the ranking the file holds takes the run (and `unsaved` runs, as
// the game enters again those a failed save lost), and the run's replay is kept ranked from inside
// the save, before the ranking is written; a keep that fails leaves the save to go on.
GoalEnd Goal(SystemFiles& files, const std::string& path, int32_t level, int32_t time,
             const std::string& text,
             const std::vector<std::pair<int32_t, int32_t>>& unsaved = {}) {
  GoalEnd end;
  Ranking r;
  try {
    files.SaveRecords(path, r.Times, r.Levels, [&](bool) {
      for (auto [l, t] : unsaved) Enter(r, l, t);
      Enter(r, level, time);
      KeptReplay which = Ranked(level, time);
      try {
        files.KeepReplay(path, which, text);
        end.Name = which.Name;
      } catch (const FileError& e) {
        end.Keep = e.Reason;
      }
    });
  } catch (const FileError& e) {
    end.Save = e.Reason;
  }
  return end;
}

Ranking Loaded(const std::string& path) {
  Ranking r;
  LoadRecords(path, r.Times, r.Levels);
  return r;
}

// Sets a file's change time `seconds` from now.
void Touch(const std::string& path, int seconds) {
  timespec when[2];
  clock_gettime(CLOCK_REALTIME, &when[0]);
  when[0].tv_sec += seconds;
  when[1] = when[0];
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), when, AT_SYMLINK_NOFOLLOW), 0);
}

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(ReplayShelf, KeptReplaysListInTheirOrderAndReadBackWhole) {
  ScratchDir dir;
  const std::string path = dir.File("data.dat");
  WriteEmptyRanking(path);
  SystemFiles files;
  struct Kept {
    KeptReplay Which;
    std::string Text;
  } kept[] = {
      {Ranked(5, 4523), "foobar"},  // its FNV-1a 64 is 85944171f73967e8
      {Ranked(10, 12), RunText(10, 12)},   {Last(), RunText(3, 0, 40)},
      {Ranked(5, 4000), RunText(5, 4000)}, {Last(), RunText(4, 0, 41)},
      {Ranked(5, 4523), RunText(5, 4523)},  // a second place of the same level and time
  };
  const mode_t mask = umask(027);
  for (Kept& k : kept) ASSERT_NO_THROW(files.KeepReplay(path, k.Which, k.Text));
  umask(mask);
  EXPECT_EQ(kept[0].Which.Name, "rank-05-0000004523-85944171f73967e8.kyu-replay");
  EXPECT_EQ(kept[2].Which.Name, "last-00000001.kyu-replay");
  EXPECT_EQ(kept[4].Which.Name, "last-00000002.kyu-replay");
  EXPECT_EQ(ModeOf(dir.File("replays")), 0750u);
  EXPECT_EQ(ModeOf(dir.File("replays/") + kept[1].Which.Name), 0640u);
  // The keeps leave nothing but the replays, and touch the ranking not at all.
  EXPECT_EQ(Entries(dir.Path), (std::vector<std::string>{"data.dat", "replays"}));
  EXPECT_EQ(Entries(dir.File("replays")).size(), 6u);

  // The ranking's order, the newest first among runs of one level and time.
  Touch(dir.File("replays/") + kept[0].Which.Name, -3600);
  const std::vector<std::string> listed = {
      "ranked 10 12 " + kept[1].Which.Name,  "ranked 5 4000 " + kept[3].Which.Name,
      "ranked 5 4523 " + kept[5].Which.Name, "ranked 5 4523 " + kept[0].Which.Name,
      "last last-00000002.kyu-replay",       "last last-00000001.kyu-replay",
  };
  EXPECT_EQ(Lines(files.ListReplays(path)), listed);
  for (const Kept& k : kept) EXPECT_EQ(ReadBack(files, path, k.Which).Text, k.Text);

  // The same text kept again takes its name again, and is now the newer of its two.
  Touch(dir.File("replays/") + kept[5].Which.Name, -1800);
  KeptReplay again = Ranked(5, 4523);
  files.KeepReplay(path, again, "foobar");
  EXPECT_EQ(again.Name, kept[0].Which.Name);
  const std::vector<std::string> now = Lines(files.ListReplays(path));
  ASSERT_EQ(now.size(), 6u);
  EXPECT_EQ(now[2], listed[3]);
}

// A save's ranking keeps the ranked replays of its runs, one for each place: a run pushed out of
// the twenty, one that never made them, and copies beyond a level and time's places go with it.
TEST(ReplayShelf, TheSaveLeavesTheRankedReplaysOfItsPlacesAlone) {
  ScratchDir dir;
  const std::string path = dir.File("data.dat");
  WriteEmptyRanking(path);
  SystemFiles files;
  std::vector<std::string> held;
  for (int k = 0; k < 20; ++k) {
    const GoalEnd g = Goal(files, path, 3, 1000 + 10 * k, RunText(3, 1000 + 10 * k));
    ASSERT_EQ(g.Save, kOk);
    ASSERT_EQ(g.Keep, kOk);
    held.push_back(g.Name);
  }
  WriteFileBytes(dir.File("replays/notes.txt"), "the player's own");
  KeptReplay last;
  files.KeepReplay(path, last, RunText(1, 0));
  std::sort(held.begin(), held.end());
  EXPECT_EQ(RankedNames(files, path), held);

  // 5.00 at level 3 pushes 11.90 out of place 20.
  const GoalEnd faster = Goal(files, path, 3, 500, RunText(3, 500));
  ASSERT_EQ(faster.Save, kOk);
  const std::string out = RankedReplayName(3, 1190, RunText(3, 1190));
  ASSERT_NE(std::find(held.begin(), held.end(), out), held.end());
  held.erase(std::find(held.begin(), held.end(), out));
  held.push_back(faster.Name);
  std::sort(held.begin(), held.end());
  EXPECT_EQ(RankedNames(files, path), held);

  // A level 2 run never makes a ranking full of level 3's: kept, and gone at the same save.
  ASSERT_EQ(Goal(files, path, 2, 100, RunText(2, 100)).Save, kOk);
  EXPECT_EQ(RankedNames(files, path), held);

  // Two places of 7.00: both runs' replays stay, and an older copy kept before them goes.
  KeptReplay stray = Ranked(3, 700);
  files.KeepReplay(path, stray, RunText(3, 700, 9));
  Touch(dir.File("replays/") + stray.Name, -3600);
  const GoalEnd first = Goal(files, path, 3, 700, RunText(3, 700, 5));
  const GoalEnd second = Goal(files, path, 3, 700, RunText(3, 700, 6));
  ASSERT_EQ(first.Save, kOk);
  ASSERT_EQ(second.Save, kOk);
  const Ranking r = Loaded(path);
  EXPECT_EQ(std::count(r.Times, r.Times + 20, 700), 2);
  const std::vector<std::string> now = RankedNames(files, path);
  EXPECT_EQ(now.size(), 20u);
  for (const std::string& name : {first.Name, second.Name})
    EXPECT_NE(std::find(now.begin(), now.end(), name), now.end()) << name;
  EXPECT_EQ(std::find(now.begin(), now.end(), stray.Name), now.end());
  // The player's file and the last runs are not the save's to touch.
  EXPECT_EQ(ReadFileBytes(dir.File("replays/notes.txt")), "the player's own");
  EXPECT_EQ(ReadBack(files, path, Last("last-00000001.kyu-replay")).Text, RunText(1, 0));
  EXPECT_EQ(std::filesystem::file_size(path), 160u);
}

// A goal whose save fails keeps its replay all the same, as its run waits to be saved again; the
// next save that succeeds keeps it where its ranking holds the run, and takes it away elsewhere.
TEST(ReplayShelf, TheReplaysOfFailedSavesWaitForTheNextSave) {
  ScratchDir dir;
  const std::string path = dir.File("data.dat");
  WriteEmptyRanking(path);
  SystemFiles files;
  ASSERT_EQ(Goal(files, path, 4, 4000, RunText(4, 4000)).Save, kOk);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);  // no one may write it: the save is refused
  const GoalEnd waiting = Goal(files, path, 5, 300, RunText(5, 300));
  const GoalEnd lost = Goal(files, path, 5, 301, RunText(5, 301));
  ASSERT_EQ(waiting.Save, ErrorReason::Denied);
  ASSERT_EQ(lost.Save, ErrorReason::Denied);
  EXPECT_EQ(RankedNames(files, path).size(), 3u);
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);

  // The game enters 3.00 again with the next goal; 3.01 it no longer holds.
  const GoalEnd next = Goal(files, path, 6, 10, RunText(6, 10), {{5, 300}});
  ASSERT_EQ(next.Save, kOk);
  std::vector<std::string> expected = {RankedReplayName(4, 4000, RunText(4, 4000)), waiting.Name,
                                       next.Name};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(RankedNames(files, path), expected);
  EXPECT_EQ(ReadBack(files, path, Ranked(5, 300, waiting.Name)).Text, RunText(5, 300));
}

// The last runs: each keep takes the number after the highest there, past one another copy took
// at the same moment, and the newest ten stay.
TEST(ReplayShelf, TheLastRunsAreTheNewestTenNumberedOn) {
  ScratchDir dir;
  const std::string path = dir.File("data.dat");
  SystemFiles files;
  for (int n = 1; n <= 13; ++n) {
    KeptReplay k;
    files.KeepReplay(path, k, RunText(1, 0, n));
    EXPECT_EQ(k.Name, "last-" + std::string(n < 10 ? "0000000" : "000000") + std::to_string(n) +
                          ".kyu-replay");
  }
  std::vector<std::string> listed;
  for (int n = 13; n >= 4; --n) {
    listed.push_back("last last-000000" + std::string(n < 10 ? "0" : "") + std::to_string(n) +
                     ".kyu-replay");
    EXPECT_EQ(ReadBack(files, path, Last(listed.back().substr(5))).Text, RunText(1, 0, n));
  }
  EXPECT_EQ(Lines(files.ListReplays(path)), listed);

  // A higher number from elsewhere is carried on from; another copy's keep taking the next
  // number while this one renames leaves both.
  WriteFileBytes(dir.File("replays/last-00000100.kyu-replay"), RunText(2, 0));
  KeptReplay k;
  {
    FaultyCalls faulty;
    RecordsSystem.RenameNoReplace = [](const char* from, const char* to) {
      if (FaultyCalls::Count++ == 0) WriteFileBytes(to, "another copy's");
      return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
    };
    files.KeepReplay(path, k, RunText(3, 0));
  }
  EXPECT_EQ(k.Name, "last-00000102.kyu-replay");
  const std::vector<std::string> now = Lines(files.ListReplays(path));
  ASSERT_EQ(now.size(), 10u);
  EXPECT_EQ(now[0], "last last-00000102.kyu-replay");
  EXPECT_EQ(now[1], "last last-00000101.kyu-replay");
  EXPECT_EQ(now[2], "last last-00000100.kyu-replay");
  EXPECT_EQ(now[9], "last last-00000007.kyu-replay");
  EXPECT_EQ(ReadBack(files, path, Last("last-00000101.kyu-replay")).Text, "another copy's");
  EXPECT_EQ(ReadBack(files, path, Last("last-00000102.kyu-replay")).Text, RunText(3, 0));
}

// What stands in the folder: names the game does not give are left out (and never read); under
// its names, whatever stands there is listed, and a read refuses at once what is no replay
// file: a FIFO is never waited on.
TEST(ReplayShelf, WhatIsNoReplayIsLeftOutOrRefusedAtOnce) {
  ScratchDir dir;
  const std::string path = dir.File("data.dat");
  const std::string shelf = dir.File("replays");
  std::filesystem::create_directory(shelf);
  enum Kind { Plain, Fifo, Folder, LinkToFifo };
  const std::string damaged =
      std::string("kyu-replay 1\nrules 1\ngame 0.1", 29) + std::string(40, '\0');
  struct Case {
    const char* Name;
    Kind What;
    std::string Bytes;
    bool Listed;
    Outcome Refused;
  } const cases[] = {
      {"rank-03-0000001234-0123456789abcdef.kyu-replay", Plain, damaged, true, kOk},
      {"last-00000002.kyu-replay", Fifo, "", true, ErrorReason::NotPlain},
      {"last-00000003.kyu-replay", Folder, "", true, ErrorReason::IsFolder},
      {"last-00000004.kyu-replay", Plain, std::string(kReplayFileMaxBytes + 1, 'e'), true,
       ErrorReason::FileTooLarge},
      {"last-00000005.kyu-replay", Plain, std::string(kReplayFileMaxBytes, 'e'), true, kOk},
      {"last-00000006.kyu-replay", LinkToFifo, "", true, ErrorReason::NotPlain},
      {"notes.txt", Plain, "the player's", false, ErrorReason::InvalidName},
      {"notes.fifo", Fifo, "", false, ErrorReason::InvalidName},
      {"rank-3-1234-0123456789abcdef.kyu-replay", Plain, "x", false, ErrorReason::InvalidName},
      {"rank-03-0000001234-0123456789ABCDEF.kyu-replay", Plain, "x", false,
       ErrorReason::InvalidName},
      {"rank-03-4294967295-0123456789abcdef.kyu-replay", Plain, "x", false,
       ErrorReason::InvalidName},
      {"last-1.kyu-replay", Plain, "x", false, ErrorReason::InvalidName},
      {"last-00000007.kyu-replay~", Plain, "x", false, ErrorReason::InvalidName},
      {".saving-12345-AbC123", Plain, "x", false, ErrorReason::InvalidName},
  };
  for (const Case& c : cases) {
    const std::string at = shelf + "/" + c.Name;
    if (c.What == Plain) WriteFileBytes(at, c.Bytes);
    if (c.What == Fifo) {
      ASSERT_EQ(mkfifo(at.c_str(), 0644), 0);
    }
    if (c.What == Folder) std::filesystem::create_directory(at);
    if (c.What == LinkToFifo) std::filesystem::create_symlink("last-00000002.kyu-replay", at);
  }
  Watchdog dog("a read of what is no replay file");
  SystemFiles files;
  std::vector<std::string> listed;
  for (const KeptReplay& k : files.ListReplays(path)) listed.push_back(k.Name);
  EXPECT_EQ(listed,
            (std::vector<std::string>{"rank-03-0000001234-0123456789abcdef.kyu-replay",
                                      "last-00000006.kyu-replay", "last-00000005.kyu-replay",
                                      "last-00000004.kyu-replay", "last-00000003.kyu-replay",
                                      "last-00000002.kyu-replay"}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const Read r = ReadBack(files, path, Last(c.Name));
    EXPECT_EQ(r.Reason, c.Refused);
    if (c.Refused) {
      // The file by its name and the reason, then what to do.
      EXPECT_EQ(r.What.find(std::string(c.Name) + " を読み込めません: "), 0u) << r.What;
      EXPECT_NE(r.What.find('\n'), std::string::npos) << r.What;
    } else {
      EXPECT_EQ(r.Text, c.Bytes);
    }
  }
  // A damaged text reads as it is, and the replay's own reading refuses it.
  EXPECT_FALSE(FromText(damaged).Ok);
  // Nothing outside the folder is read for a replay.
  WriteFileBytes(path, "the ranking");
  EXPECT_EQ(ReadBack(files, path, Last("../data.dat")).Reason, ErrorReason::InvalidName);
  // One gone since the list was made.
  const Read gone = ReadBack(files, path, Last("last-00000009.kyu-replay"));
  EXPECT_EQ(gone.Reason, ErrorReason::NotFound);
  EXPECT_NE(gone.What.find("一覧を開き直してください"), std::string::npos) << gone.What;
}

// A replays folder the game cannot keep a replay in: the keep says why and what to do, naming the
// folder; the list shows what can be read of it; the ranking's save goes on regardless.
TEST(ReplayShelf, AFolderThatTakesNoReplayFailsTheKeepAndNotTheSave) {
  enum Kind { AFile, ALoop, ReadOnly };
  struct Case {
    const char* Name;
    Kind Folder;
    ErrorReason Reason;
  } const cases[] = {
      {"a file in its place", AFile, ErrorReason::InvalidName},
      {"a link to itself", ALoop, ErrorReason::LinkLoop},
      {"a read-only folder", ReadOnly, ErrorReason::Denied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir dir;
    const std::string path = dir.File("data.dat");
    const std::string shelf = dir.File("replays");
    WriteEmptyRanking(path);
    SystemFiles files;
    KeptReplay before = Ranked(2, 2000);
    std::optional<Mounted> mounted;
    if (c.Folder == AFile) WriteFileBytes(shelf, "a file");
    if (c.Folder == ALoop) std::filesystem::create_symlink("replays", shelf);
    if (c.Folder == ReadOnly) {
      files.KeepReplay(path, before, RunText(2, 2000));
      std::string why;
      if (geteuid() == 0 && !OwnMounts(why)) {
        std::printf("skipped: %s\n", why.c_str());
        continue;
      }
      if (geteuid() != 0) {
        ASSERT_EQ(chmod(shelf.c_str(), 0555), 0);
      } else {
        ASSERT_EQ(mount(shelf.c_str(), shelf.c_str(), nullptr, MS_BIND, nullptr), 0);
        mounted.emplace(shelf);
        ASSERT_EQ(mount(nullptr, shelf.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr),
                  0);
      }
    }
    for (KeptReplay which : {Ranked(3, 900), Last()}) {
      try {
        files.KeepReplay(path, which, RunText(3, 900));
        ADD_FAILURE() << "kept";
      } catch (const FileError& e) {
        EXPECT_EQ(e.Reason, c.Reason);
        EXPECT_NE(e.Hint.find(shelf), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()), ErrorMessage(e.Reason, e.ErrorCode, "") + "\n" + e.Hint);
      }
      EXPECT_TRUE(which.Name.empty());
    }
    const GoalEnd g = Goal(files, path, 3, 900, RunText(3, 900));
    EXPECT_EQ(g.Save, kOk);
    EXPECT_EQ(g.Keep, c.Reason);
    EXPECT_EQ(Loaded(path).Times[0], 900);
    if (c.Folder == ReadOnly) {
      EXPECT_EQ(Lines(files.ListReplays(path)),
                std::vector<std::string>{"ranked 2 2000 " + before.Name});
      EXPECT_EQ(ReadBack(files, path, before).Text, RunText(2, 2000));
      EXPECT_EQ(Entries(shelf), std::vector<std::string>{before.Name});
      chmod(shelf.c_str(), 0755);
    } else {
      EXPECT_TRUE(files.ListReplays(path).empty());
    }
  }
}

// Each call of a keep failing in turn, into a folder that holds a ranked replay, last runs and a
// killed keep's file: the keep succeeds or throws a FileError, the replays kept before read back
// whole, and its own new file is gone (but where taking it away was the call that failed).
TEST(ReplayShelf, EachCallOfAKeepFailingInTurn) {
  const std::string killed = ".saving-" + std::to_string(GonePid()) + "-AbC123";
  const std::string mine = ".saving-" + std::to_string(getpid()) + "-";
  for (const KeptReplay& which : {Ranked(7, 777), Last()}) {
    SCOPED_TRACE(which.Kind == KeptReplay::Shelf::Ranked ? "ranked" : "last");
    bool reached = false;
    for (size_t at = 0; !reached && at < 200; ++at) {
      MemoryDir dir;
      const std::string path = dir.Path + "/data.dat";
      SystemFiles files;
      KeptReplay ranked = Ranked(7, 700);
      files.KeepReplay(path, ranked, RunText(7, 700));
      for (int n = 0; n < kLastReplays; ++n) {
        KeptReplay last;
        files.KeepReplay(path, last, RunText(1, 0, n + 1));
      }
      WriteFileBytes(dir.Path + "/replays/" + killed, "half a replay");
      KeptReplay k = which;
      Outcome outcome = kOk;
      std::string failed;
      {
        FaultyCalls faulty;
        FailingCall::Install(at);
        try {
          files.KeepReplay(path, k, RunText(7, 777));
        } catch (const FileError& e) {
          outcome = e.Reason;
        }
        reached = FailingCall::Steps.size() <= at;
        if (!reached) failed = FailingCall::Steps[at];
      }
      SCOPED_TRACE("call " + std::to_string(at) + " failing: " + failed);
      if (reached) {
        EXPECT_EQ(outcome, kOk);
      }
      if (outcome == kOk) {
        EXPECT_EQ(ReadBack(files, path, k).Text, RunText(7, 777));
      } else {
        EXPECT_TRUE(k.Name.empty());
      }
      EXPECT_EQ(ReadBack(files, path, ranked).Text, RunText(7, 700));
      const std::vector<std::string> names = Entries(dir.Path + "/replays");
      if (failed != "unlink") {
        for (const std::string& name : names) EXPECT_NE(name.rfind(mine, 0), 0u) << name;
      }
      int lasts = 0;
      for (const KeptReplay& listed : files.ListReplays(path))
        if (listed.Kind == KeptReplay::Shelf::Last) {
          ++lasts;
          EXPECT_EQ(ReadBack(files, path, listed).Reason, kOk) << listed.Name;
        }
      EXPECT_LE(lasts, kLastReplays + 1);
    }
    EXPECT_TRUE(reached) << "the keep makes more than 200 calls";
  }
}

// A copy of the game killed at any moment of its goals, each keeping its run's replay from inside
// the save that writes the ranking and takes away the replays of runs pushed out: every run the
// ranking holds has its replay, whole; what the kill left goes with the next goal.
TEST(ReplayCrash, AKilledGoalLosesNoReplayOfTheRanking) {
  MemoryDir dir;
  const std::string path = dir.Path + "/data.dat";
  const std::string shelf = dir.Path + "/replays";
  WriteEmptyRanking(path);
  // Each run's level and time from its number, and its text, of a size that varies, from both.
  auto level = [](int n) { return 1 + (n * 7) % 10; };
  auto time = [](int n) { return 900000 - n; };
  std::map<std::pair<int32_t, int32_t>, std::string> texts;  // made once: the checks read many
  auto text = [&](int32_t l, int32_t t) -> const std::string& {
    std::string& made = texts[{l, t}];
    if (made.empty()) made = RunText(l, t, 1 + t % 2500);
    return made;
  };
  // Every third save keeps the first place's replay again instead, in place of the file the
  // ranking holds.
  auto goal = [&](SystemFiles& files, int n) -> Outcome {
    if (n % 3 != 1) return Goal(files, path, level(n), time(n), text(level(n), time(n))).Save;
    Ranking r;
    try {
      files.SaveRecords(path, r.Times, r.Levels, [&](bool) {
        KeptReplay again = Ranked(r.Levels[0], r.Times[0]);
        if (r.Levels[0] >= 1) files.KeepReplay(path, again, text(r.Levels[0], r.Times[0]));
      });
    } catch (const FileError& e) {
      return e.Reason;
    }
    return kOk;
  };
  // The names of the replays of the ranking's runs, each read back whole where `read` says so.
  auto check = [&](SystemFiles& files, const std::string& when, bool read) {
    const Ranking r = Loaded(path);
    std::vector<std::string> names;
    for (int k = 0; k < 20; ++k) {
      if (r.Levels[k] < 1) continue;
      const std::string& t = text(r.Levels[k], r.Times[k]);
      const KeptReplay which =
          Ranked(r.Levels[k], r.Times[k], RankedReplayName(r.Levels[k], r.Times[k], t));
      if (read) {
        EXPECT_EQ(ReadBack(files, path, which).Text, t) << when << ", place " << k + 1;
      }
      names.push_back(which.Name);
    }
    std::sort(names.begin(), names.end());
    return names;
  };

  SystemFiles files;
  const auto start = std::chrono::steady_clock::now();
  for (int n = 0; n < 30; ++n) ASSERT_EQ(goal(files, n), kOk);
  const auto perGoal = (std::chrono::steady_clock::now() - start) / 30;

  std::mt19937 rng(20261219);
  int most = 0, temps = 0;
  for (int round = 1; round <= 150; ++round) {
    SystemFiles own;
    int n = round * 3000;
    ASSERT_TRUE(KilledMidway([&] { return goal(own, n++) == kOk; }, 4 * perGoal, rng))
        << "the child's goals stopped by themselves";

    const std::string when = "after kill " + std::to_string(round);
    check(files, when, true);
    int ranked = 0;
    for (const KeptReplay& k : files.ListReplays(path)) {
      EXPECT_NE(k.Name[0], '.') << when;
      ranked += k.Kind == KeptReplay::Shelf::Ranked;
    }
    // Twenty, and one kept before a ranking that was not written or not yet trimmed.
    EXPECT_LE(ranked, 21) << when;
    most = std::max(most, ranked);
    for (const std::string& name : Entries(shelf)) temps += name[0] == '.';

    // The next goal takes away what the kill left.
    ASSERT_EQ(goal(files, 300000 + 3 * round), kOk);
    const std::vector<std::string> held = check(files, when + " and a goal", false);
    EXPECT_EQ(RankedNames(files, path), held) << when << " and a goal";
    EXPECT_EQ(Entries(shelf), held) << when << " and a goal";
  }
  RecordProperty("most_ranked_replays_after_a_kill", most);
  RecordProperty("new_files_left_by_kills", temps);
}

}  // namespace
