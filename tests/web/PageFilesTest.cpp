#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/web/PageFiles.h"
#include "core/EndOfRun.h"
#include "core/Replay.h"
#include "platform/Canvas.h"
#include "platform/FileError.h"
#include "records/SystemFiles.h"
#include "state/Game.h"
#include "support/TestSupport.h"

namespace {

using Read = PageStorage::Read;
using Write = PageStorage::Write;

static_assert(PageFiles::kReplayMaxBytes == Replay::kMaxBytes);

// The browser's storage under the ranking's key, shared by the pages given it, as a test sets
// it up: what a read finds, how writes are answered, and what was asked of it; and the values
// beside the ranking, by name.
struct FakeStorage : PageStorage {
  Read State = Read::Missing;
  std::string Bytes;           // the stored file, when State is Whole
  Write Answer = Write::Done;  // to every Keep and Store
  std::vector<std::string> Calls;
  std::map<std::string, std::string> Values;
  Write PutAnswer = Write::Done;  // to every Put of a value
  bool Unavailable = false;       // the values can be neither read nor written

  Read Get(const std::string& name, size_t limit, std::string& value) override {
    if (Unavailable) return Read::Unavailable;
    const auto v = Values.find(name);
    if (v == Values.end()) return Read::Missing;
    value = v->second.substr(0, limit + 1);
    return Read::Whole;
  }
  Write Put(const std::string& name, const std::string& value) override {
    if (Unavailable) return Write::Refused;
    if (PutAnswer == Write::Done) Values[name] = value;
    return PutAnswer;
  }
  Write Remove(const std::string& name) override {
    if (Unavailable) return Write::Refused;
    Values.erase(name);
    return Write::Done;
  }
  Write List(const std::string& prefix, std::vector<std::string>& names) override {
    if (Unavailable) return Write::Refused;
    for (const auto& [name, value] : Values)
      if (name.starts_with(prefix)) names.push_back(name);
    std::reverse(names.begin(), names.end());  // the browser promises no order
    return Write::Done;
  }

  Read Fetch(File& bytes) override {
    if (State == Read::Whole) std::copy(Bytes.begin(), Bytes.end(), bytes.begin());
    return State;
  }
  Write Keep(std::string& name) override {
    Calls.push_back("keep");
    if (Answer == Write::Done) name = "kyu/data.dat.unreadable-20261219-120000";
    return Answer;
  }
  Write Store(const File& bytes) override {
    Calls.push_back("store");
    if (Answer != Write::Done) return Answer;
    State = Read::Whole;
    Bytes.assign(bytes.begin(), bytes.end());
    return Answer;
  }
};

// A ranking file's bytes with `runs` ("level:time") in its first places, the rest empty.
std::string RankingOf(const std::vector<std::pair<int32_t, int32_t>>& runs) {
  int32_t times[20] = {}, levels[20];
  std::fill(levels, levels + 20, -1);
  for (size_t k = 0; k < runs.size(); ++k) {
    levels[k] = runs[k].first;
    times[k] = runs[k].second;
  }
  const auto bytes = EncodeRecords(times, levels);
  return {bytes.begin(), bytes.end()};
}

// The places of a ranking that hold a run, as "level:time".
std::vector<std::string> Places(const int32_t (&times)[20], const int32_t (&levels)[20]) {
  std::vector<std::string> places;
  for (int k = 0; k < 20; ++k)
    if (levels[k] >= 0)
      places.push_back(std::to_string(levels[k]) + ":" + std::to_string(times[k]));
  return places;
}

std::vector<std::string> Places(const std::string& bytes) {
  int32_t times[20], levels[20];
  DecodeRecords({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, times, levels);
  return Places(times, levels);
}

// One page with its game's ranking, read at start from `start`; a goal enters its run into the
// ranking as the game's goal does.
struct Page {
  Page(FakeStorage& storage, const std::string& start) : Files(storage) {
    Files.Put("data.dat", start);
    Files.LoadRecords("/data.dat", G->RankTimes, G->RankLevels);
  }
  std::string Goal(int32_t level, int32_t time) {
    return Files.SaveRecords("/data.dat", G->RankTimes, G->RankLevels, [&](bool reloaded) {
      Reloaded = reloaded;
      const int32_t place = FindPlace(*G, level, time);
      if (place <= kRankCount) InsertRecord(*G, place, level, time);
    });
  }
  // A goal whose replay `text` is kept as a ranked run's is, from inside the save where the run
  // takes a place: the name it was kept under, or the error's message.
  std::string GoalKept(int32_t level, int32_t time, const std::string& text) {
    std::string outcome;
    Files.SaveRecords("/data.dat", G->RankTimes, G->RankLevels, [&](bool) {
      const int32_t place = FindPlace(*G, level, time);
      if (place > kRankCount) return;
      InsertRecord(*G, place, level, time);
      KeptReplay which{KeptReplay::Shelf::Ranked, level, time, {}};
      try {
        Files.KeepReplay("/data.dat", which, text);
        outcome = which.Name;
      } catch (const FileError& e) {
        outcome = e.what();
      }
    });
    return outcome;
  }
  // A run that ended, kept as a last run: the name it was kept under.
  std::string Ended(const std::string& text) {
    KeptReplay which;
    Files.KeepReplay("/data.dat", which, text);
    return which.Name;
  }
  std::vector<std::string> Shown() const { return Places(G->RankTimes, G->RankLevels); }
  PageFiles Files;
  std::unique_ptr<Game> G = std::make_unique<Game>();
  bool Reloaded = false;
};

// The name of a ranked replay of `level` and `time` whose text hashes to `hash`.
std::string RankName(int32_t level, int32_t time, uint64_t hash) {
  char name[48];
  std::snprintf(name, sizeof name, "rank-%02d-%010d-%016llx", level, time,
                static_cast<unsigned long long>(hash));
  return name;
}

std::string LastNameForTest(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "last-%08d", n);
  return name;
}

// The values stored beside the ranking, by name.
std::vector<std::string> Stored(const FakeStorage& storage) {
  std::vector<std::string> names;
  for (const auto& [name, value] : storage.Values) names.push_back(name);
  return names;
}

// What the page lists, each as its name; ranked ones with their level and time.
std::vector<std::string> Listed(PageFiles& files) {
  std::vector<std::string> listed;
  for (const KeptReplay& r : files.ListReplays("/data.dat"))
    listed.push_back(r.Kind == KeptReplay::Shelf::Last
                         ? r.Name
                         : std::to_string(r.Level) + ":" + std::to_string(r.TimeCs) + " " + r.Name);
  return listed;
}

// What a load gave: the error box's message (the line that tells what became of the file is
// each back end's own), or "loaded".
template <typename Load>
std::string Outcome(Load load) {
  try {
    load();
    return "loaded";
  } catch (const FileError& e) {
    return ErrorMessage(e.Reason, e.ErrorCode, e.File);
  }
}

std::vector<uint32_t> PixelsOf(const TBitmap& b) {
  const uint32_t* p = b.Canvas.Pixels();
  return {p, p + size_t(b.Width()) * b.Height()};
}

// The page's files must read as the desktop's files of the same bytes: the same arrays, the
// same pictures, the same messages.
TEST(PageFiles, ReadTheirBytesAsTheDesktopReadsTheSameFiles) {
  ScratchDir dir;
  WriteTestSheet(dir.File("sheet"));
  const std::string sheet = ReadFileBytes(dir.File("sheet"));
  WriteEmptyRanking(dir.File("ranking"));
  std::string ranking = ReadFileBytes(dir.File("ranking"));
  ranking[0] = 7;  // the first time, so a whole file reads as more than zeros
  const struct {
    const char* what;
    const char* name;
    std::optional<std::string> bytes;
  } cases[] = {
      {"a missing sheet", "gra.bmp", std::nullopt},
      {"a sheet", "gra.bmp", sheet},
      {"a sheet cut short", "gra.bmp", sheet.substr(0, 40)},
      {"no bitmap", "gra.bmp", std::string("BM not a bitmap")},
      {"a missing ranking", "data.dat", std::nullopt},
      {"an empty ranking file", "data.dat", std::string()},
      {"a ranking cut short", "data.dat", ranking.substr(0, 7)},
      {"a ranking", "data.dat", ranking},
      {"a ranking with more after it", "data.dat", ranking + "more"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir folder;
    SystemFiles disk;
    FakeStorage storage;
    PageFiles page(storage);
    if (c.bytes) {
      WriteFileBytes(folder.File(c.name), *c.bytes);
      page.Put(c.name, *c.bytes);
    }
    const std::string onDisk = folder.Path + "/" + c.name;
    const std::string inPage = page.CurrentDir() + c.name;
    if (std::string(c.name) == "gra.bmp") {
      TBitmap fromDisk(0, 0, nullptr), fromPage(0, 0, nullptr);
      EXPECT_EQ(Outcome([&] { page.LoadBmp(inPage, c.name, fromPage); }),
                Outcome([&] { disk.LoadBmp(onDisk, c.name, fromDisk); }));
      EXPECT_EQ(fromPage.Width(), fromDisk.Width());
      EXPECT_EQ(PixelsOf(fromPage), PixelsOf(fromDisk));
    } else {
      int32_t diskTimes[20], diskLevels[20], pageTimes[20], pageLevels[20];
      EXPECT_EQ(Outcome([&] { page.LoadRecords(inPage, pageTimes, pageLevels); }),
                Outcome([&] { disk.LoadRecords(onDisk, diskTimes, diskLevels); }));
      EXPECT_EQ(std::vector<int32_t>(pageTimes, pageTimes + 20),
                std::vector<int32_t>(diskTimes, diskTimes + 20));
      EXPECT_EQ(std::vector<int32_t>(pageLevels, pageLevels + 20),
                std::vector<int32_t>(diskLevels, diskLevels + 20));
    }
  }
}

// Two pages that each save goals in turn: each save takes the other's goals from the storage.
TEST(PageFiles, EveryPageKeepsTheGoalsTheOtherPagesSaved) {
  FakeStorage storage;
  storage.State = Read::Whole;
  storage.Bytes = RankingOf({});
  Page a(storage, storage.Bytes), b(storage, storage.Bytes);
  for (int k = 0; k < 5; ++k) {
    a.Goal(1, 800 + 10 * k);
    EXPECT_TRUE(a.Reloaded);
    b.Goal(1, 805 + 10 * k);
  }
  const std::vector<std::string> all = {"1:800", "1:805", "1:810", "1:815", "1:820",
                                        "1:825", "1:830", "1:835", "1:840", "1:845"};
  EXPECT_EQ(Places(storage.Bytes), all);
  EXPECT_EQ(b.Shown(), all);
  EXPECT_EQ(a.Files.TakeRefusal(), Write::Done);
}

// What a goal's save does with each state of the storage: the ranking it enters the run in,
// and what it writes.
TEST(PageFiles, AGoalEntersItsRunInTheRankingTheStorageHoldsWhereItCanReadIt) {
  const std::string start = RankingOf({{2, 5000}});
  const std::vector<std::string> own = {"2:5000", "1:900"};
  const struct {
    const char* what;
    Read state;
    Write answer;
    bool reloaded;
    std::vector<std::string> calls;
    std::vector<std::string> stored;  // what the storage holds after, where it is whole
    std::string kept;
    Write refusal;
  } cases[] = {
      {"another page's ranking",
       Read::Whole,
       Write::Done,
       true,
       {"store"},
       {"3:7000", "2:5000", "1:900"},
       "",
       Write::Done},
      {"none stored", Read::Missing, Write::Done, false, {"store"}, own, "", Write::Done},
      {"unreadable: kept first",
       Read::Unreadable,
       Write::Done,
       false,
       {"keep", "store"},
       own,
       "kyu/data.dat.unreadable-20261219-120000",
       Write::Done},
      {"unreadable, no room to keep it",
       Read::Unreadable,
       Write::Full,
       false,
       {"keep"},
       {},
       "",
       Write::Full},
      {"storage not allowed",
       Read::Unavailable,
       Write::Refused,
       false,
       {"store"},
       {},
       "",
       Write::Refused},
      {"full", Read::Whole, Write::Full, true, {"store"}, {"3:7000", "2:5000"}, "", Write::Full},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeStorage storage;
    Page page(storage, start);
    storage.State = c.state;
    storage.Bytes = RankingOf({{3, 7000}, {2, 5000}});
    storage.Answer = c.answer;
    EXPECT_EQ(page.Goal(1, 900), c.kept);
    EXPECT_EQ(page.Reloaded, c.reloaded);
    EXPECT_EQ(storage.Calls, c.calls);
    if (storage.State == Read::Whole) {
      EXPECT_EQ(Places(storage.Bytes), c.stored);
    }
    EXPECT_EQ(page.Files.TakeRefusal(), c.refusal);
    EXPECT_EQ(page.Files.TakeRefusal(), Write::Done) << "reported once";
  }
}

// A run the storage refused stays with the page, and goes into the storage with the next goal
// whatever another page stored meanwhile; each refused ranking is reported once.
TEST(PageFiles, RunsTheStorageRefusedAreStoredAtTheNextGoal) {
  std::vector<std::pair<int32_t, int32_t>> twenty;
  for (int k = 0; k < 20; ++k) twenty.push_back({5, 1000 + k});
  FakeStorage storage;
  storage.Answer = Write::Full;
  Page a(storage, RankingOf(twenty)), b(storage, RankingOf(twenty));

  a.Goal(10, 500);
  EXPECT_EQ(a.Files.TakeRefusal(), Write::Full);
  a.Goal(1, 9999);  // ranks nowhere: the same ranking is tried again, and not reported again
  EXPECT_EQ(storage.Calls, (std::vector<std::string>{"store", "store"}));
  EXPECT_EQ(a.Files.TakeRefusal(), Write::Done);

  storage.Answer = Write::Done;
  b.Goal(6, 700);
  // The other page's ranking comes with the run this page could not store.
  int32_t times[20], levels[20];
  ASSERT_TRUE(a.Files.StorageChanged(times, levels));
  const std::vector<std::string> shown = Places(times, levels);
  ASSERT_EQ(shown.size(), 20u);
  EXPECT_EQ(shown[0], "10:500");
  EXPECT_EQ(shown[1], "6:700");
  EXPECT_EQ(shown[2], "5:1000");
  EXPECT_FALSE(a.Files.StorageChanged(times, levels)) << "nothing new";

  a.Goal(1, 9999);
  EXPECT_EQ(Places(storage.Bytes), shown);
  EXPECT_EQ(a.Files.TakeRefusal(), Write::Done);
  storage.Calls.clear();
  a.Goal(1, 9999);
  EXPECT_TRUE(storage.Calls.empty()) << "a ranking the storage holds is not stored again";
}

// Where the ranking read at start came from the storage and cannot be read, the box says that
// it is kept; a file the page fetched cut short stays on the server and is not named.
TEST(PageFiles, AnUnreadableStoredRankingIsToldToBeKept) {
  for (const Read state : {Read::Unreadable, Read::Missing}) {
    SCOPED_TRACE(state == Read::Unreadable ? "from the storage" : "from the server");
    FakeStorage storage;
    storage.State = state;
    PageFiles page(storage);
    page.Put("data.dat", "short");
    int32_t times[20], levels[20];
    try {
      page.LoadRecords("/data.dat", times, levels);
      ADD_FAILURE() << "loaded";
    } catch (const FileError& e) {
      EXPECT_EQ(e.Reason, ErrorReason::PastEnd);
      EXPECT_EQ(e.Hint.find("別の名前で残します") != std::string::npos, state == Read::Unreadable)
          << e.what();
    }
  }
}

// A replay kept reads back as it was kept, under the desktop's file name without its ending,
// the ranked ones in the ranking's order and then the last runs, newest first.
TEST(PageFiles, KeptReplaysAreListedAndReadBackUnderTheDesktopsNames) {
  FakeStorage storage;
  Page page(storage, RankingOf({}));
  EXPECT_EQ(page.GoalKept(3, 7000, "foobar"), "rank-03-0000007000-85944171f73967e8");
  EXPECT_EQ(page.GoalKept(3, 7000, "foobar"), "rank-03-0000007000-85944171f73967e8")
      << "the same text kept again takes the same name";
  EXPECT_EQ(page.GoalKept(10, 12345, "a"), "rank-10-0000012345-af63dc4c8601ec8c");
  EXPECT_EQ(page.Ended("first"), "last-00000001");
  EXPECT_EQ(page.Ended("second"), "last-00000002");
  EXPECT_EQ(Stored(storage),
            (std::vector<std::string>{".replay.last-00000001", ".replay.last-00000002",
                                      ".replay.rank-03-0000007000-85944171f73967e8",
                                      ".replay.rank-10-0000012345-af63dc4c8601ec8c"}));
  EXPECT_EQ(Listed(page.Files),
            (std::vector<std::string>{"10:12345 rank-10-0000012345-af63dc4c8601ec8c",
                                      "3:7000 rank-03-0000007000-85944171f73967e8", "last-00000002",
                                      "last-00000001"}));
  std::vector<std::string> texts;
  for (const KeptReplay& r : page.Files.ListReplays("/data.dat"))
    texts.push_back(page.Files.ReadReplay("/data.dat", r));
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "foobar", "second", "first"}));
}

// Once a goal's ranking is stored, of each level and time as many ranked replays stay as it
// has places, the one this page kept last first; the rest go, last runs untouched.
TEST(PageFiles, AStoredRankingKeepsTheReplaysOfItsPlacesAlone) {
  std::vector<std::pair<int32_t, int32_t>> twenty;
  for (int k = 0; k < 18; ++k) twenty.push_back({5, 1000 + k});
  twenty.push_back({4, 900});  // two places of one level and time
  twenty.push_back({4, 900});
  const auto byHand = [](FakeStorage& storage, int32_t level, int32_t time, uint64_t hash) {
    storage.Values[".replay." + RankName(level, time, hash)] = "by hand";
  };
  const struct {
    const char* what;
    int32_t level, time;
    std::vector<std::string> gone;
  } cases[] = {
      {"a run ahead of all: 4:900 loses a place",
       10,
       500,
       {RankName(4, 900, 2), RankName(4, 900, 3)}},
      {"a run of 4:900 itself, kept before the older equals",
       4,
       900,
       {RankName(4, 900, 2), RankName(4, 900, 3)}},
      {"a run behind all: nothing moves", 1, 100, {RankName(4, 900, 3)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeStorage storage;
    storage.State = Read::Whole;
    storage.Bytes = RankingOf(twenty);
    for (int k = 0; k < 18; ++k) byHand(storage, 5, 1000 + k, k);
    for (uint64_t hash : {1, 2, 3}) byHand(storage, 4, 900, hash);
    byHand(storage, 7, 123, 0);  // a run the ranking never held
    storage.Values[".replay.last-00000001"] = "a last run";
    Page page(storage, storage.Bytes);
    const std::string kept = page.GoalKept(c.level, c.time, "this goal");
    std::vector<std::string> gone = {RankName(7, 123, 0)};
    gone.insert(gone.end(), c.gone.begin(), c.gone.end());
    std::vector<std::string> stay;
    for (const KeptReplay& r : page.Files.ListReplays("/data.dat")) {
      const auto g = std::find(gone.begin(), gone.end(), r.Name);
      EXPECT_EQ(g, gone.end()) << r.Name << " stayed";
      stay.push_back(r.Name);
    }
    const size_t ranked = std::min<size_t>(Places(storage.Bytes).size(), 20);
    EXPECT_EQ(stay.size(), ranked + 1) << "one replay a place, and the last run";
    if (c.level != 1) {
      EXPECT_NE(std::find(stay.begin(), stay.end(), kept), stay.end());
    }
  }
}

// A refused ranking takes no replay away; the runs the page holds back keep theirs, held by the
// page too, so one another page's save took away comes back with the ranking that holds it.
TEST(PageFiles, ARefusedRankingTrimsNothingAndItsHeldRunsKeepTheirReplays) {
  std::vector<std::pair<int32_t, int32_t>> twenty;
  for (int k = 0; k < 20; ++k) twenty.push_back({5, 1000 + k});
  FakeStorage storage;
  storage.State = Read::Whole;
  storage.Bytes = RankingOf(twenty);
  storage.Values[".replay." + RankName(5, 1019, 0)] = "place 20";
  storage.Values[".replay." + RankName(7, 123, 0)] = "no place";
  Page page(storage, storage.Bytes);
  storage.Answer = Write::Full;
  const std::string held = page.GoalKept(10, 500, "held back");
  EXPECT_EQ(page.Files.TakeRefusal(), Write::Full);
  EXPECT_EQ(Stored(storage).size(), 3u) << "nothing goes";

  storage.Values.erase(".replay." + held);  // another page's save held no place for it
  storage.Answer = Write::Done;
  page.GoalKept(1, 100, "ranks nowhere");
  ASSERT_EQ(Places(storage.Bytes).front(), "10:500");
  EXPECT_EQ(Stored(storage), std::vector<std::string>{".replay." + held});
  EXPECT_EQ(storage.Values[".replay." + held], "held back");
}

// A replay the storage does not take is told with what to do, and the ranking is stored all
// the same; the storage's other values stay as they were.
TEST(PageFiles, AReplayTheStorageDoesNotTakeIsToldAndTheRankingStillSaves) {
  const struct {
    const char* what;
    Write answer;
    const char* hint;
  } cases[] = {
      {"full", Write::Full, "ブラウザーの保存領域がいっぱいです。リプレイを保存できません。"},
      {"refused", Write::Refused, "ブラウザーがこのサイトのデータの保存を拒否したため"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeStorage storage;
    storage.Values[".replay.last-00000001"] = "a last run";
    Page page(storage, RankingOf({}));
    storage.PutAnswer = c.answer;
    const std::string told = page.GoalKept(2, 800, "a goal");
    EXPECT_NE(told.find(c.hint), std::string::npos) << told;
    EXPECT_EQ(Places(storage.Bytes), std::vector<std::string>{"2:800"});
    EXPECT_EQ(page.Files.TakeRefusal(), Write::Done);
    try {
      page.Ended("a run");
      ADD_FAILURE() << "kept";
    } catch (const FileError& e) {
      EXPECT_NE(e.Hint.find(c.hint), std::string::npos) << e.what();
    }
    EXPECT_EQ(Stored(storage), std::vector<std::string>{".replay.last-00000001"});
  }
}

// The last runs are the newest kLastReplays, numbered on from the highest there.
TEST(PageFiles, OnlyTheNewestLastRunsStay) {
  FakeStorage storage;
  Page page(storage, RankingOf({}));
  for (int k = 0; k < 12; ++k) page.Ended("run " + std::to_string(k));
  std::vector<std::string> newest;
  for (int n = 12; n >= 3; --n) newest.push_back(LastNameForTest(n));
  EXPECT_EQ(Listed(page.Files), newest);
  storage.Values[".replay.last-00000040"] = "another page's";
  EXPECT_EQ(page.Ended("after"), "last-00000041");
  EXPECT_EQ(Listed(page.Files).size(), size_t{kLastReplays});
  EXPECT_EQ(Listed(page.Files).back(), "last-00000005");
}

// Values of the replays' shape are listed whatever they hold, and a damaged one is refused
// when read; keys of other shapes are none of the list's.
TEST(PageFiles, DamagedReplaysAreListedAndRefusedWhenRead) {
  FakeStorage storage;
  const std::string big(PageFiles::kReplayMaxBytes, 'x');
  storage.Values[".replay.last-00000001"] = big;
  storage.Values[".replay.last-00000002"] = big + "x";
  storage.Values[".replay.last-00000003"] = "caf\xc3\xa9";
  storage.Values[".replay." + RankName(1, 500, 0)] = std::string("nul\0inside", 10);
  for (const char* other :
       {".replay.last-1", ".replay.last-0000000x", ".replay.last-000000001", ".replay.notes",
        ".replay.rank-1-0000000500-0000000000000000", ".replay.rank-01-0000000500-ABCDEF0000000000",
        ".replay.rank-01-9999999999-0000000000000000", ".replaylast-00000004", ".unreadable-x"})
    storage.Values[other] = "other";
  Page page(storage, RankingOf({}));
  const struct {
    const char* name;
    std::optional<ErrorReason> refused;
  } cases[] = {
      {"last-00000001", std::nullopt},
      {"last-00000002", ErrorReason::FileTooLarge},
      {"last-00000003", ErrorReason::Corrupt},
      {"rank-01-0000000500-0000000000000000", std::nullopt},
      {"last-00000009", ErrorReason::NotFound},
  };
  EXPECT_EQ(Listed(page.Files),
            (std::vector<std::string>{"1:500 " + RankName(1, 500, 0), "last-00000003",
                                      "last-00000002", "last-00000001"}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeptReplay which;
    which.Name = c.name;
    try {
      const std::string text = page.Files.ReadReplay("/data.dat", which);
      EXPECT_EQ(text, storage.Values.at(".replay." + which.Name));
      EXPECT_FALSE(c.refused);
    } catch (const FileError& e) {
      EXPECT_EQ(std::optional(e.Reason), c.refused) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
    }
  }
  storage.Unavailable = true;
  EXPECT_TRUE(page.Files.ListReplays("/data.dat").empty());
  KeptReplay first;
  first.Name = "last-00000001";
  EXPECT_THROW(page.Files.ReadReplay("/data.dat", first), FileError);
}

}  // namespace
