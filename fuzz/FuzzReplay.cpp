#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "backends/headless/Playback.h"
#include "core/Replay.h"

namespace {

[[noreturn]] void Broke(const char* form, const char* what) {
  std::fprintf(stderr, "fuzz_replay: %s: %s\n", form, what);
  std::abort();
}

// A refusal gives a reason; what is accepted is written in both forms and reads back the same.
void Check(const ReplayRead& read, const char* form) {
  if (!read.Ok) {
    if (read.Reason.empty()) Broke(form, "refused without a reason");
    return;
  }
  if (!read.Reason.empty()) Broke(form, "accepted with a reason");
  const ReplayRead text = FromText(ToText(read.Run));
  if (!text.Ok || !(text.Run == read.Run)) Broke(form, "its text does not read back the same");
  const ReplayRead link = FromLink(ToLink(read.Run));
  if (!link.Ok || !(link.Run == read.Run)) Broke(form, "its link does not read back the same");
  // The verifier plays what the readers take: as recorded, or each difference named.
  PlaybackOptions blind;
  blind.Draw = false;
  const ReplayCheck check = PlayReplay(read.Run, blind);
  if (check.Ok != check.Differences.empty()) Broke(form, "a verdict that its differences belie");
}

}  // namespace

// Any bytes, read as a replay's text and as its link, and what is read played by the verifier.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  Check(FromText(in), "text");
  Check(FromLink(in), "link");
  return 0;
}
