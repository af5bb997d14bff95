#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <string>

#include "FuzzScratch.h"
#include "fonts/FreeTypeGlyphs.h"
#include "platform/FileError.h"
#include "presentation/RankingScreen.h"
#include "records/Records.h"
#include "state/Game.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The message of the load, "" when it loaded cleanly.
std::string Load(const std::string& path, Game& g) {
  try {
    LoadRecords(path, g.RankTimes, g.RankLevels);
  } catch (const FileError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

// Any bytes as data.dat, through the game's load, a save and a second load, which must give
// the same ranking and a file of exactly its 160 bytes; then drawn as the ranking screen. The
// four bytes after the file's 160 give LastRank, any value at all.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FreeTypeGlyphs glyphs;
  static TCanvas window(576, 416, Color::ButtonFace, &glyphs);
  static const std::string path = FuzzScratch() + "/data.dat";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Check(out.good());
  }
  Game g;
  g.Canvas = &window;
  const std::string loaded = Load(path, g);
  Check(loaded == (size < kRecordsFileSize ? "ファイルの末尾以降を読み込みました" : ""));
  Game expected;
  DecodeRecords(std::span<const uint8_t>(data, size), expected.RankTimes, expected.RankLevels);
  Check(std::memcmp(g.RankTimes, expected.RankTimes, sizeof g.RankTimes) == 0);
  Check(std::memcmp(g.RankLevels, expected.RankLevels, sizeof g.RankLevels) == 0);

  SaveRecords(path, g.RankTimes, g.RankLevels);
  const std::string saved = ReadAll(path);
  const auto bytes = EncodeRecords(g.RankTimes, g.RankLevels);
  Check(saved.size() == bytes.size() && std::memcmp(saved.data(), bytes.data(), bytes.size()) == 0);
  if (size >= kRecordsFileSize) Check(std::memcmp(saved.data(), data, kRecordsFileSize) == 0);
  Game again;
  Check(Load(path, again).empty());
  Check(std::memcmp(again.RankTimes, g.RankTimes, sizeof g.RankTimes) == 0);
  Check(std::memcmp(again.RankLevels, g.RankLevels, sizeof g.RankLevels) == 0);

  uint32_t last = 0;
  for (size_t i = 0; i < 4 && kRecordsFileSize + i < size; ++i)
    last |= uint32_t{data[kRecordsFileSize + i]} << (8 * i);
  g.LastRank = static_cast<int32_t>(last);
  DrawRanking(g);
  return 0;
}
