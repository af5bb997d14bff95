#include "backends/web/WebApp.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>

#include "backends/web/WebKeys.h"
#include "backends/web/WebLibrary.h"
#include "state/Game.h"

namespace {

constexpr const char* kStoreFailed =
    "ランキングをブラウザーに保存できません。"
    "このサイトにデータの保存を許可してください。";

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  uint8_t buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  return bytes;
}

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void* app) {
  return static_cast<WebApp*>(app)->KeyDown(e->code, e->key, e->ctrlKey, e->altKey, e->metaKey);
}

void OnTick(void* app) { static_cast<WebApp*>(app)->TimerTick(); }

}  // namespace

WebApp::WebApp(const Options& options)
    : options_(options),
      canvas_(kClientWidth, kClientHeight, Color::ButtonFace, &glyphs_),
      host_(canvas_, &glyphs_, rng_,
            options.ManualTicks ? static_cast<MsClock&>(manualClock_) : steadyClock_, *this),
      rgba_(size_t(kClientWidth) * kClientHeight * 4) {}

bool WebApp::Start() {
  // Without its graphics the game has nothing to show, so a failure here ends it.
  if (!host_.Create()) {
    Stop();
    return false;
  }
  if (options_.Seeded) rng_.Seed(options_.Seed);
  keptRecords_ = ReadWholeFile(host_.Form.G.AppDir + "data.dat");
  // The page shows the button-face colour until the first tick draws the title.
  host_.Shown(true);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, OnKeyDown);
  if (!options_.ManualTicks) interval_ = emscripten_set_interval(OnTick, kTickMs, this);
  return true;
}

void WebApp::HandlerDone() {
  KeepRecords();
  if (!titleShown_ && host_.Form.G.Scene == Scenes::Title) {
    titleShown_ = true;
    KyuTitleShown();
  }
  if (quit_) Stop();
}

bool WebApp::KeyDown(const char* code, const char* key, bool ctrl, bool alt, bool meta) {
  const uint16_t vk = VirtualKeyFromCode(code, key);
  if (stopped_ || vk == 0) return false;
  // While the error dialog is up the keys are its own, as a message box holds the desktop's.
  if (KyuDialogOpen()) return false;
  host_.Key(vk);
  return GameTakesKey(vk, ctrl, alt, meta);
}

void WebApp::TimerTick() {
  // Ticks that fall due while the dialog is up are dropped, as behind the desktop's box.
  if (stopped_ || KyuDialogOpen()) return;
  host_.Tick();
}

void WebApp::ManualTicks(int count) {
  if (!options_.ManualTicks) return;
  for (int n = 0; n < count && !stopped_; ++n) {
    manualClock_.Advance(static_cast<uint32_t>(kTickMs));
    host_.Tick();
  }
}

void WebApp::Expose() {
  if (stopped_) return;
  host_.Paint();
}

void WebApp::Present() {
  const uint32_t* p = canvas_.Pixels();
  uint8_t* out = rgba_.data();
  for (size_t i = 0, n = size_t(kClientWidth) * kClientHeight; i < n; ++i, out += 4) {
    out[0] = static_cast<uint8_t>(p[i] >> 16);
    out[1] = static_cast<uint8_t>(p[i] >> 8);
    out[2] = static_cast<uint8_t>(p[i]);
    out[3] = 255;
  }
  KyuPresent(rgba_.data(), kClientWidth, kClientHeight);
}

// Reading the 160 bytes from memory after every event costs next to nothing and catches every
// save, whichever handler made it.
void WebApp::KeepRecords() {
  std::vector<uint8_t> now = ReadWholeFile(host_.Form.G.AppDir + "data.dat");
  if (now.empty() || now == keptRecords_) return;
  // A refusal is reported once for each new ranking, not again at every event after it.
  const bool stored = KyuStoreRecords(now.data(), static_cast<int32_t>(now.size())) != 0;
  keptRecords_ = std::move(now);
  if (!stored) ShowErrorBox(kStoreFailed);
}

void WebApp::ShowErrorBox(const std::string& message) { KyuShowError(message.c_str()); }

void WebApp::Stop() {
  if (stopped_) return;
  stopped_ = true;
  if (interval_) emscripten_clear_interval(interval_);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, nullptr);
  KyuEnded();
}
