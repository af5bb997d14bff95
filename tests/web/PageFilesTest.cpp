#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/web/PageFiles.h"
#include "core/EndOfRun.h"
#include "core/Replay.h"
#include "core/TodaysStrip.h"
#include "platform/Canvas.h"
#include "platform/FileError.h"
#include "records/SystemFiles.h"
#include "state/Game.h"
#include "support/TestSupport.h"

namespace {

using Read = PageStorage::Read;
using Write = PageStorage::Write;

// The browser's storage under the ranking's key, shared by the pages given it, as a test sets
// it up: what a read finds, how writes are answered, and what was asked of it; and the values
// beside the ranking, by name.
struct FakeStorage : PageStorage {
  Read State = Read::Missing;
  std::string Bytes;           // the stored file, when State is Whole
  Write Answer = Write::Done;  // to every Keep and Store
  std::vector<std::string> Calls;
  std::map<std::string, std::string> Values;
  Write PutAnswer = Write::Done;                               // to every Put of a value
  std::function<Write(const std::string& name)> PutAnswerFor;  // in its place, where set
  bool Unavailable = false;  // the values can be neither read nor written

  Read Get(const std::string& name, size_t limit, std::string& value) override {
    if (Unavailable) return Read::Unavailable;
    const auto v = Values.find(name);
    if (v == Values.end()) return Read::Missing;
    value = v->second.substr(0, limit + 1);
    return Read::Whole;
  }
  Write Put(const std::string& name, const std::string& value) override {
    if (Unavailable) return Write::Refused;
    const Write w = PutAnswerFor ? PutAnswerFor(name) : PutAnswer;
    if (w == Write::Done) Values[name] = value;
    return w;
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
    // The browser promises no order: here by the names read from their ends.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      return std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend());
    });
    return Write::Done;
  }
  std::string KeyOf(const std::string& name) override { return "kyu/data.dat" + name; }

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
  const std::string big(kReplayFileMaxBytes, 'x');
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

// Today's strip's records, as a test's host changes them.
constexpr const char* kDay = "2026-12-19";

// A day's record's text with `attempts` begun, the last ended at the goal after `timeCs`.
std::string DayTextFor(int attempts, int32_t timeCs = 0) {
  DayRecord r;
  ParseDay(kDay, r.Day);
  r.Level = 7;
  for (int n = 1; n <= attempts; ++n)
    r.Attempts.push_back({n, 1797606000000 + n, n == attempts && timeCs ? 0 : DayAttempt::kStarted,
                          n == attempts ? timeCs : 0, false});
  return ToText(r);
}

// Changes the day to `text`, the replay `replayName` with it: what `change` was given, and the
// name of what was set aside.
struct DayChange {
  std::string Now = "(not called)";
  std::string SetAside;
};

DayChange Change(PageFiles& files, const std::string& text, const std::string& replayName = {},
                 const std::string& replayText = {}, const std::string& keepFrom = {}) {
  DayChange c;
  files.UpdateDay(
      "/data.dat", kDay,
      [&](const std::string& now) {
        c.Now = now;
        return text;
      },
      replayName, replayText, keepFrom, c.SetAside);
  return c;
}

// An attempt's start and end, as the host writes them: the record reads back as written, each
// change given the one before, the replay under its own name.
TEST(PageFilesDays, ADaysRecordAndItsReplaysReadBackAsWritten) {
  FakeStorage storage;
  PageFiles files(storage);
  EXPECT_EQ(files.ReadDay("/data.dat", kDay), "");
  const DayChange started = Change(files, DayTextFor(1));
  EXPECT_EQ(started.Now, "");
  EXPECT_EQ(started.SetAside, "");
  EXPECT_EQ(files.ReadDay("/data.dat", kDay), DayTextFor(1));
  const std::string replay = ReplayName({2026, 12, 19}, 1);
  const DayChange ended = Change(files, DayTextFor(1, 8345), replay, "the replay");
  EXPECT_EQ(ended.Now, DayTextFor(1));
  EXPECT_EQ(files.ReadDay("/data.dat", kDay), DayTextFor(1, 8345));
  EXPECT_EQ(files.ReadDayReplay("/data.dat", replay), "the replay");
  EXPECT_EQ(Stored(storage),
            (std::vector<std::string>{".today.2026-12-19", ".today.2026-12-19-1"}));
  EXPECT_THROW(Change(files, "kyu-day 1\n" + std::string(kDayFileMaxBytes, 'x')), FileError)
      << "a record longer than a read takes";
  EXPECT_EQ(files.ReadDay("/data.dat", kDay), DayTextFor(1, 8345));

  storage.Values[".today.2026-12-19-2"] = "caf\xc3\xa9";
  const struct {
    const char* name;
    ErrorReason reason;
  } refused[] = {
      {"2026-12-19-2", ErrorReason::Corrupt},
      {"2026-12-19-3", ErrorReason::NotFound},
      {"2026-12-19", ErrorReason::NotFound},  // the record, no replay
      {"../2026-12-19-1", ErrorReason::NotFound},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    try {
      files.ReadDayReplay("/data.dat", c.name);
      ADD_FAILURE() << "read";
    } catch (const FileError& e) {
      EXPECT_EQ(e.Reason, c.reason) << e.what();
    }
  }
}

// Names that are not a day's, or a replay of another day, are refused before anything is read
// or written.
TEST(PageFilesDays, OnlyTheDaysOwnNamesAreTaken) {
  FakeStorage storage;
  PageFiles files(storage);
  EXPECT_THROW(files.ReadDay("/data.dat", "2026-02-30"), FileError);
  EXPECT_THROW(files.ReadDay("/data.dat", "2026-12-19-1"), FileError);
  for (const char* replay : {"2026-12-18-1", "2026-12-19", "2026-12-19-01", "2026-12-19-x"}) {
    SCOPED_TRACE(replay);
    EXPECT_THROW(Change(files, DayTextFor(1), replay, "r"), FileError);
  }
  EXPECT_TRUE(storage.Values.empty());
}

// What stands under the day's key but cannot be a record is copied whole under the first free
// ".unreadable-N", taken from its key and named; a change of the day goes on from none.
TEST(PageFilesDays, AnUnreadableRecordIsSetAsideAndNamed) {
  const std::string tooLong = "kyu-day 1\n" + std::string(kDayFileMaxBytes, 'x');
  const struct {
    const char* what;
    std::string value;
    ErrorReason reason;
  } cases[] = {
      {"not ASCII", "kyu-day 1\nday 2026-12-19 caf\xc3\xa9\n", ErrorReason::Corrupt},
      {"longer than a record", tooLong, ErrorReason::FileTooLarge},
      {"not begun as a record", "kyu-dayx 1\n", ErrorReason::Corrupt},
      {"empty", "", ErrorReason::Corrupt},
  };
  const std::string key = ".today.2026-12-19";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeStorage storage;
    storage.Values[key] = c.value;
    storage.Values[key + ".unreadable-1"] = "set aside before";
    PageFiles files(storage);
    try {
      files.ReadDay("/data.dat", kDay);
      ADD_FAILURE() << "read";
    } catch (const FileError& e) {
      EXPECT_EQ(e.Reason, c.reason);
      EXPECT_NE(e.Hint.find("kyu/data.dat.today.2026-12-19.unreadable-2 として残しました"),
                std::string::npos)
          << e.what();
    }
    EXPECT_EQ(storage.Values.count(key), 0u);
    EXPECT_EQ(storage.Values[key + ".unreadable-2"], c.value) << "copied whole";
    EXPECT_EQ(storage.Values[key + ".unreadable-1"], "set aside before");
    EXPECT_EQ(files.ReadDay("/data.dat", kDay), "");

    storage.Values[key] = c.value;
    const DayChange changed = Change(files, DayTextFor(1));
    EXPECT_EQ(changed.Now, "");
    EXPECT_EQ(changed.SetAside, "kyu/data.dat.today.2026-12-19.unreadable-3");
    EXPECT_EQ(storage.Values[key + ".unreadable-3"], c.value);
    EXPECT_EQ(files.ReadDay("/data.dat", kDay), DayTextFor(1));
  }
}

// A record that begins as one but that the change cannot read: the change says so by giving
// nothing back, and it is set aside like any other and the change asked again with nothing.
TEST(PageFilesDays, ARecordTheChangeCannotReadIsSetAsideAndTheChangeAskedAgain) {
  FakeStorage storage;
  const std::string key = ".today.2026-12-19";
  storage.Values[key] = "kyu-day 1\nbroken\n";
  PageFiles files(storage);
  std::vector<std::string> seen;
  std::string aside;
  files.UpdateDay(
      "/data.dat", kDay,
      [&](const std::string& now) {
        seen.push_back(now);
        return now.empty() ? DayTextFor(1) : std::string();
      },
      {}, {}, {}, aside);
  EXPECT_EQ(seen, (std::vector<std::string>{"kyu-day 1\nbroken\n", ""}));
  EXPECT_EQ(aside, "kyu/data.dat.today.2026-12-19.unreadable-1");
  EXPECT_EQ(storage.Values[key + ".unreadable-1"], "kyu-day 1\nbroken\n");
  EXPECT_EQ(files.ReadDay("/data.dat", kDay), DayTextFor(1));
}

// Where the copy cannot be put, a read leaves the value in place and says so; a change goes on
// over it all the same.
TEST(PageFilesDays, ARecordThatCannotBeSetAsideStaysUntilTheDayChanges) {
  FakeStorage storage;
  const std::string key = ".today.2026-12-19";
  storage.Values[key] = "damaged";
  storage.PutAnswerFor = [](const std::string& name) {
    return name.find(".unreadable-") == std::string::npos ? Write::Done : Write::Full;
  };
  PageFiles files(storage);
  try {
    files.ReadDay("/data.dat", kDay);
    ADD_FAILURE() << "read";
  } catch (const FileError& e) {
    EXPECT_EQ(e.Reason, ErrorReason::Corrupt);
    EXPECT_NE(e.Hint.find("別の名前で残せなかった"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Stored(storage), std::vector<std::string>{key});
  const DayChange changed = Change(files, DayTextFor(1));
  EXPECT_EQ(changed.Now, "");
  EXPECT_EQ(changed.SetAside, "");
  EXPECT_EQ(Stored(storage), std::vector<std::string>{key});
  EXPECT_EQ(storage.Values[key], DayTextFor(1));
}

// A record or replay the storage does not take is told with what to do, and the record stays as
// it was: a replay is kept before the record that names its result.
TEST(PageFilesDays, AChangeTheStorageDoesNotTakeIsToldAndLeavesTheRecord) {
  const std::string replayKey = ".today.2026-12-19-1";
  const struct {
    const char* what;
    Write record, replay;
    bool unavailable;
    ErrorReason reason;
    const char* hint;
  } cases[] = {
      {"record: full", Write::Full, Write::Done, false, ErrorReason::DiskFull,
       "ブラウザーの保存領域がいっぱいです。今日の道の記録を保存できません。"},
      {"record: refused", Write::Refused, Write::Done, false, ErrorReason::Denied,
       "ブラウザーがこのサイトのデータの保存を拒否したため、今日の道の記録を保存できません。"},
      {"replay: full", Write::Done, Write::Full, false, ErrorReason::DiskFull,
       "ブラウザーの保存領域がいっぱいです。リプレイを保存できません。"},
      {"replay: refused", Write::Done, Write::Refused, false, ErrorReason::Denied,
       "ブラウザーがこのサイトのデータの保存を拒否したため、リプレイを保存できません。"},
      {"storage not allowed", Write::Done, Write::Done, true, ErrorReason::Denied,
       "このサイトにデータの保存を許可してください"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeStorage storage;
    PageFiles files(storage);
    Change(files, DayTextFor(1));
    storage.PutAnswerFor = [&](const std::string& name) {
      return name == replayKey ? c.replay : c.record;
    };
    storage.Unavailable = c.unavailable;
    try {
      Change(files, DayTextFor(1, 8345), "2026-12-19-1", "the replay");
      ADD_FAILURE() << "changed";
    } catch (const FileError& e) {
      EXPECT_EQ(e.Reason, c.reason);
      EXPECT_NE(e.Hint.find(c.hint), std::string::npos) << e.what();
    }
    storage.Unavailable = false;
    EXPECT_EQ(files.ReadDay("/data.dat", kDay), DayTextFor(1));
    EXPECT_EQ(storage.Values.count(replayKey),
              c.replay == Write::Done && c.record != Write::Done ? 1u : 0u);
  }
}

// A change takes away the days before keepFrom, their replays and records set aside with them;
// the days from keepFrom on stay, and values not of the days' shapes are none of its.
TEST(PageFilesDays, DaysBeforeKeepFromGoWithTheirReplays) {
  FakeStorage storage;
  const std::vector<std::string> old = {".today.2026-12-11", ".today.2026-12-11-1",
                                        ".today.2026-12-11-12", ".today.2026-12-11.unreadable-1",
                                        ".today.2025-12-25"};
  const std::vector<std::string> stay = {".today.2026-12-12",
                                         ".today.2026-12-12-1",
                                         ".today.2026-12-18.unreadable-1",
                                         ".today.notes",
                                         ".today.2026-12-11x",
                                         ".today.2026-12-11-01",
                                         ".today.2026-02-30",
                                         ".today.2026-12-11.unreadable-",
                                         ".replay.last-00000001",
                                         ".todays.2026-12-01"};
  for (const auto& name : old) storage.Values[name] = "kyu-day 1\n";
  for (const auto& name : stay) storage.Values[name] = "kyu-day 1\n";
  PageFiles files(storage);
  Change(files, DayTextFor(1), "2026-12-19-1", "the replay", "2026-12-12");
  std::vector<std::string> left = stay;
  left.push_back(".today.2026-12-19");
  left.push_back(".today.2026-12-19-1");
  std::sort(left.begin(), left.end());
  EXPECT_EQ(Stored(storage), left);
}

// The days with a record, newest first; replays, records set aside and other values left out.
TEST(PageFilesDays, TheDaysAreListedNewestFirst) {
  FakeStorage storage;
  for (const char* name :
       {".today.2026-02-28", ".today.2026-12-19", ".today.2025-01-02", ".today.2026-12-20-1",
        ".today.2026-12-21.unreadable-1", ".today.2026-02-30", ".today.notes", ".today.2026-12-22x",
        ".replay.last-00000001"})
    storage.Values[name] = "kyu-day 1\n";
  PageFiles files(storage);
  EXPECT_EQ(files.ListDays("/data.dat"),
            (std::vector<std::string>{"2026-12-19", "2026-02-28", "2025-01-02"}));
  storage.Unavailable = true;
  EXPECT_TRUE(files.ListDays("/data.dat").empty());
}

}  // namespace
