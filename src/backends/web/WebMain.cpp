#include <emscripten/emscripten.h>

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

// The page's storage event: another page of the site stored a ranking.
EMSCRIPTEN_KEEPALIVE void KyuRecordsChanged() {
  if (App) App->RecordsChanged();
}

}  // extern "C"

// Arguments come from the page's query: --seed=N fixes the generator, --manual-ticks stops the
// timer. The page holds gra.bmp and data.dat, fetched or taken from its storage.
int main(int argc, char** argv) {
  WebApp::Options options;
  for (int a = 1; a < argc; ++a) {
    if (std::strncmp(argv[a], "--seed=", 7) == 0) {
      options.Seeded = true;
      options.Seed = std::strtoull(argv[a] + 7, nullptr, 10);
    } else if (std::strcmp(argv[a], "--manual-ticks") == 0) {
      options.ManualTicks = true;
    }
  }
  App = new WebApp(options);
  App->Start();
  return 0;
}
