#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/web/PageFiles.h"
#include "core/EndOfRun.h"
#include "platform/Canvas.h"
#include "platform/FileError.h"
#include "records/SystemFiles.h"
#include "state/Game.h"
#include "support/TestSupport.h"

namespace {

using Read = PageStorage::Read;
using Write = PageStorage::Write;

// The browser's storage under the ranking's key, shared by the pages given it, as a test sets
// it up: what a read finds, how writes are answered, and what was asked of it.
struct FakeStorage : PageStorage {
  Read State = Read::Missing;
  std::string Bytes;           // the stored file, when State is Whole
  Write Answer = Write::Done;  // to every Keep and Store
  std::vector<std::string> Calls;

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
  std::vector<std::string> Shown() const { return Places(G->RankTimes, G->RankLevels); }
  PageFiles Files;
  std::unique_ptr<Game> G = std::make_unique<Game>();
  bool Reloaded = false;
};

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

}  // namespace
