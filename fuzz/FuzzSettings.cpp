#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzScratch.h"
#include "backends/sdl/WindowSettings.h"
#include "support/FileBytes.h"

namespace {

[[noreturn]] void Broke(const char* what) {
  std::fprintf(stderr, "fuzz_settings: %s\n", what);
  std::abort();
}

}  // namespace

// Any bytes as ~/.config/kyu/settings, read as the game reads it at start: the settings are the
// defaults or in range; the file reads as its text parses (the defaults past 4096 bytes or with
// a NUL in it); a later version's line of an unknown key changes nothing; what it gives is
// written and read back the same.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = FuzzScratch() + "/settings";
  static const std::string written = FuzzScratch() + "/written/kyu/settings";
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!WriteFileBytes(path, text)) std::abort();

  const WindowSettings parsed = ParseSettings(text);
  if (parsed.Scale < 0 || parsed.Scale > kMaxRememberedScale) Broke("a scale out of range");
  const bool tooLarge = size > 4096 || text.find('\0') != std::string_view::npos;
  if (LoadSettings(path) != (tooLarge ? WindowSettings{} : parsed))
    Broke("the file does not read as its text parses");
  if (ParseSettings(std::string(text) + "\nwindow.position=12,34\n") != parsed)
    Broke("an unknown key changed the settings");
  if (ParseSettings(FormatSettings(parsed)) != parsed) Broke("the settings do not parse back");
  if (!SaveSettings(written, parsed)) Broke("the settings could not be written");
  if (LoadSettings(written) != parsed) Broke("the written settings do not read back");
  return 0;
}
