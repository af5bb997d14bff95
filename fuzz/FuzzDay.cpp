#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/TodaysStrip.h"

// Any bytes, read as a day's record of today's strip: a refusal gives a reason, and what is
// accepted is written again and reads back the same.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  DayRecord r;
  std::string reason;
  if (!FromText(in, r, reason)) {
    if (reason.empty()) {
      std::fprintf(stderr, "fuzz_day: refused without a reason\n");
      std::abort();
    }
    return 0;
  }
  DayRecord back;
  if (!FromText(ToText(r), back, reason) || !(back == r)) {
    std::fprintf(stderr, "fuzz_day: its text does not read back the same\n");
    std::abort();
  }
  (void)r.BestCs();
  return 0;
}
