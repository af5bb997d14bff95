#include <cstddef>
#include <cstdint>
#include <span>

#include "core/Game.h"
#include "platform/FreeTypeGlyphs.h"
#include "presentation/RankingScreen.h"
#include "records/Records.h"

// Any bytes as data.dat, decoded as loading does and drawn as the ranking screen; the four
// bytes after the file's 160 give LastRank, any value at all.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FreeTypeGlyphs glyphs;
  static TCanvas window(576, 416, Color::ButtonFace, &glyphs);
  static Game g;
  g.Canvas = &window;
  const std::span<const uint8_t> bytes(data, size);
  DecodeRecords(bytes, g.RankTimes, g.RankLevels);
  uint32_t last = 0;
  for (size_t i = 0; i < 4 && kRecordsFileSize + i < size; ++i)
    last |= uint32_t{data[kRecordsFileSize + i]} << (8 * i);
  g.LastRank = static_cast<int32_t>(last);
  DrawRanking(g);
  return 0;
}
