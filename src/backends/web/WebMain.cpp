#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "backends/web/WebApp.h"

namespace {

// The one game of the page; it lives as long as the page does.
WebApp* App = nullptr;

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
