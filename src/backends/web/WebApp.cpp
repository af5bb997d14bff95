#include "backends/web/WebApp.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdio>
#include <cstring>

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

void OnTick(void* app) { static_cast<WebApp*>(app)->TimeoutDue(); }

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
  NoteRanking();
  host_.Shown(true);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, OnKeyDown);
  if (!options_.ManualTicks) {
    // The ticks' grid starts here, and its first tick draws the title at once.
    gridStartMs_ = emscripten_get_now();
    TimerTick();
    ScheduleTick();
  }
  return true;
}

void WebApp::HandlerDone() {
  KeepRecords();
  if (!titleShown_ && host_.Form.G.Scene == Scenes::Title) {
    titleShown_ = true;
    KyuTitleShown();
  }
  if (quit_) Stop();
  ScheduleTick();
}

// One timeout at a time, at the next point of the grid, and none where no tick can change
// anything: the page then wakes only for the keys.
void WebApp::ScheduleTick() {
  const bool wanted = !stopped_ && !options_.ManualTicks && host_.TicksMatter();
  if (!wanted && timeout_) {
    emscripten_clear_timeout(timeout_);
    timeout_ = 0;
  }
  if (!wanted || timeout_) return;
  const double now = emscripten_get_now();
  const double next = gridStartMs_ + (std::floor((now - gridStartMs_) / kTickMs) + 1) * kTickMs;
  timeout_ = emscripten_set_timeout(OnTick, next - now, this);
}

void WebApp::TimeoutDue() {
  timeout_ = 0;
  TimerTick();
  ScheduleTick();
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
  // The page's canvas lost its pixels: the repaint is put back whole, shown before or not.
  repainting_ = true;
  host_.Paint();
  repainting_ = false;
}

// rgba_ holds what the page's canvas shows, so rows it holds already are not put again: a
// handler that drew and then drew back (the clock's layers, each tick) puts nothing.
void WebApp::Present(const std::vector<TRect>& areas) {
  const uint32_t* p = canvas_.Pixels();
  for (const TRect& a : areas) {
    int top = a.Bottom, bottom = a.Bottom;  // the rows that changed
    for (int y = a.Top; y < a.Bottom; ++y) {
      const size_t row = size_t(y) * kClientWidth;
      uint32_t diff = repainting_ ? 1 : 0;
      for (int x = a.Left; x < a.Right; ++x) {
        // 0x00RRGGBB to the bytes R, G, B, 255: one little-endian word.
        const uint32_t v = p[row + x];
        const uint32_t rgba = 0xFF000000u | (v & 0xFF00u) | (v >> 16 & 0xFFu) | (v & 0xFFu) << 16;
        uint8_t* out = rgba_.data() + (row + x) * 4;
        uint32_t was;
        std::memcpy(&was, out, 4);
        diff |= was ^ rgba;
        std::memcpy(out, &rgba, 4);
      }
      if (diff == 0) continue;
      if (top == a.Bottom) top = y;
      bottom = y + 1;
    }
    if (top < bottom)
      KyuPresent(rgba_.data(), kClientWidth, kClientHeight, a.Left, top, a.Right - a.Left,
                 bottom - top);
  }
}

void WebApp::NoteRanking() {
  const Game& g = host_.Form.G;
  std::memcpy(rankTimes_, g.RankTimes, sizeof rankTimes_);
  std::memcpy(rankLevels_, g.RankLevels, sizeof rankLevels_);
}

// A save changes the ranking in memory first: only then is the file read, and stored in the
// browser when it differs from what is kept there.
void WebApp::KeepRecords() {
  const Game& g = host_.Form.G;
  if (std::memcmp(rankTimes_, g.RankTimes, sizeof rankTimes_) == 0 &&
      std::memcmp(rankLevels_, g.RankLevels, sizeof rankLevels_) == 0)
    return;
  NoteRanking();
  std::vector<uint8_t> now = ReadWholeFile(g.AppDir + "data.dat");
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
  if (timeout_) emscripten_clear_timeout(timeout_);
  timeout_ = 0;
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, nullptr);
  KyuEnded();
}
