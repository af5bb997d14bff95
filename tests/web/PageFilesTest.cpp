#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "backends/web/PageFiles.h"
#include "platform/Canvas.h"
#include "platform/FileError.h"
#include "records/SystemFiles.h"
#include "support/TestSupport.h"

namespace {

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
    PageFiles page([](const uint8_t*, size_t) { return true; });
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

// What the storage was handed, and whether it takes it.
std::vector<std::string> Stored;
bool StorageTakes = true;

bool Store(const uint8_t* bytes, size_t size) {
  Stored.emplace_back(reinterpret_cast<const char*>(bytes), size);
  return StorageTakes;
}

TEST(PageFiles, KeepEachNewRankingInTheStorageAndReportEachRefusalOnce) {
  Stored.clear();
  StorageTakes = true;
  PageFiles page(Store);
  int32_t times[20] = {}, levels[20] = {};
  times[0] = 4321;
  levels[0] = 3;
  page.SaveRecords("/data.dat", times, levels, {});
  ASSERT_EQ(Stored.size(), 1u);
  EXPECT_EQ(Stored[0].size(), 160u);
  EXPECT_FALSE(page.StoreRefused());
  int32_t readTimes[20], readLevels[20];
  page.LoadRecords("/data.dat", readTimes, readLevels);
  EXPECT_EQ(readTimes[0], 4321);
  EXPECT_EQ(readLevels[0], 3);

  page.SaveRecords("/data.dat", times, levels, {});
  EXPECT_EQ(Stored.size(), 1u) << "the same ranking again is not stored again";

  StorageTakes = false;
  times[1] = 5000;
  page.SaveRecords("/data.dat", times, levels, {});
  EXPECT_EQ(Stored.size(), 2u);
  EXPECT_TRUE(page.StoreRefused());
  EXPECT_FALSE(page.StoreRefused()) << "reported once";
  page.SaveRecords("/data.dat", times, levels, {});
  EXPECT_EQ(Stored.size(), 2u);
  EXPECT_FALSE(page.StoreRefused()) << "the refused ranking saved again is no new refusal";
  page.LoadRecords("/data.dat", readTimes, readLevels);
  EXPECT_EQ(readTimes[1], 5000) << "the page keeps what the storage refused";
}

}  // namespace
