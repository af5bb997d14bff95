#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backends/headless/Headless.h"
#include "backends/headless/Playback.h"
#include "backends/web/WebApp.h"
#include "core/Replay.h"
#include "core/TodaysStrip.h"

namespace {

// The one game of the page; it lives as long as the page does.
WebApp* App = nullptr;

// For each date of `dates` (one a line) the line tests/core/catalogue/days.txt holds for it: its
// level, its seed and the hash of the strip F1 makes, on a blind game of this build as the
// desktop's test plays it.
std::string DayLines(const std::string& dates) {
  PlainGlyphs glyphs;
  PlaybackFiles files;
  HeadlessGame h(glyphs, files, true);
  if (!h.Create()) return "start-up: " + h.Errors.back() + "\n";
  std::string lines;
  for (size_t at = 0, end; (end = dates.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string date = dates.substr(at, end - at);
    StripDay d;
    if (!ParseDay(date, d)) {
      lines += date + " is no day\n";
      continue;
    }
    lines += DayLine(h, d);
  }
  return lines;
}

}  // namespace

extern "C" {

// For scripted runs (the page opened with ?ticks=manual): `count` ticks, kTickMs apart.
EMSCRIPTEN_KEEPALIVE void KyuTick(int count) {
  if (App) App->ManualTicks(count);
}

EMSCRIPTEN_KEEPALIVE void KyuExpose() {
  if (App) App->Expose();
}

// The page's pad: a button, as the code and key of the keyboard's key for its command.
EMSCRIPTEN_KEEPALIVE void KyuPress(const char* code, const char* key) {
  if (App) App->Press(code, key);
}

// A click or tap on the canvas at client point (x, y); the key it stood for, else 0.
EMSCRIPTEN_KEEPALIVE int KyuPoint(int x, int y) { return App ? App->Point(x, y) : 0; }

// The page's storage event: another page of the site stored a ranking.
EMSCRIPTEN_KEEPALIVE void KyuRecordsChanged() {
  if (App) App->RecordsChanged();
}

// The page's game pad `index`: Pad:: button bits and the left stick, read at `ms`.
EMSCRIPTEN_KEEPALIVE void KyuPad(int index, uint32_t buttons, float x, float y, double ms) {
  if (App)
    App->Pad(index, PadState{buttons, x, y}, static_cast<uint32_t>(static_cast<int64_t>(ms)));
}

EMSCRIPTEN_KEEPALIVE void KyuPadsTime(double ms) {
  if (App) App->PadsTime(static_cast<uint32_t>(static_cast<int64_t>(ms)));
}

EMSCRIPTEN_KEEPALIVE void KyuPadGone(int index) {
  if (App) App->PadGone(index);
}

// For scripted runs: the clock moved on by `ms`, and what falls due by then.
EMSCRIPTEN_KEEPALIVE void KyuWait(int ms) {
  if (App) App->ManualWait(ms);
}

EMSCRIPTEN_KEEPALIVE void KyuDialogClosed() {
  if (App) App->DialogClosed();
}

// The page's file "replay", a link's or a file's bytes: checked and played (see
// WebApp::OpenReplay); -1 where it is no replay.
EMSCRIPTEN_KEEPALIVE int KyuOpenReplay() { return App ? App->OpenReplay() : -1; }

// The replay there is to share now, as its link (`link` 1) or its text; empty when none.
EMSCRIPTEN_KEEPALIVE const char* KyuSharedReplay(int link) {
  return App ? App->SharedReplay(link != 0).c_str() : "";
}

// Today's strip's line could not be shared or copied after all.
EMSCRIPTEN_KEEPALIVE void KyuCopyFailed() {
  if (App) App->CopyFailed();
}

// For the page's tests: what the day's screen's notice says, and the catalogue's lines of
// today's strip for `dates` (see DayLines).
EMSCRIPTEN_KEEPALIVE const char* KyuTodayNotice() { return App ? App->TodayNotice().c_str() : ""; }

EMSCRIPTEN_KEEPALIVE const char* KyuDayLines(const char* dates) {
  static std::string lines;
  lines = DayLines(dates);
  return lines.c_str();
}

}  // extern "C"

// Arguments come from the page's query: --seed=N fixes the generator, --manual-ticks stops the
// timer, --plain-text draws the texts as boxes. The page holds gra.bmp and data.dat, fetched or
// taken from its storage.
int main(int argc, char** argv) {
  WebApp::Options options;
  for (int a = 1; a < argc; ++a) {
    if (std::strncmp(argv[a], "--seed=", 7) == 0) {
      options.Seeded = true;
      options.Seed = std::strtoull(argv[a] + 7, nullptr, 10);
    } else if (std::strcmp(argv[a], "--manual-ticks") == 0) {
      options.ManualTicks = true;
    } else if (std::strcmp(argv[a], "--plain-text") == 0) {
      options.PlainText = true;
    }
  }
  App = new WebApp(options);
  App->Start();
  return 0;
}
