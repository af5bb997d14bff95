#include "backends/web/WebApp.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "backends/web/WebKeys.h"
#include "backends/web/WebLibrary.h"
#include "platform/BmpFile.h"
#include "platform/VirtualKeys.h"
#include "records/Records.h"
#include "state/Game.h"

namespace {

// A goal's ranking the browser did not keep, by why: what to do, and that nothing is lost yet.
constexpr const char* kStorageFull =
    "ブラウザーの保存領域がいっぱいです。ランキングを保存できません。\n"
    "ブラウザーの設定で、ほかのサイトのデータや、このサイトの不要なデータを消してください。\n"
    "記録はこのページを開いている間は残り、次のゴールでもう一度保存します。";
constexpr const char* kStorageRefused =
    "ブラウザーがこのサイトのデータの保存を拒否したため、ランキングを保存できません。\n"
    "ブラウザーの設定で、このサイトにデータの保存を許可してください。\n"
    "記録はこのページを開いている間は残り、次のゴールでもう一度保存します。";

PageStorage::Write WriteOf(int32_t result) {
  if (result == 1) return PageStorage::Write::Done;
  return result == 0 ? PageStorage::Write::Full : PageStorage::Write::Refused;
}

// The page's localStorage, through WebLibrary.js.
class BrowserStorage : public PageStorage {
 public:
  Read Fetch(File& bytes) override {
    const int32_t n = KyuFetchRecords(bytes.data(), static_cast<int32_t>(bytes.size()));
    if (n == -1) return Read::Missing;
    if (n == -3) return Read::Unavailable;
    return n == kRecordsFileSize ? Read::Whole : Read::Unreadable;
  }
  Write Keep(std::string& name) override {
    char copy[256];
    const Write w = WriteOf(KyuKeepRecords(copy, sizeof copy));
    name = copy;
    return w;
  }
  Write Store(const File& bytes) override {
    return WriteOf(KyuStoreRecords(bytes.data(), static_cast<int32_t>(bytes.size())));
  }
  Read Get(const std::string& name, size_t limit, std::string& value) override {
    uint8_t* bytes = nullptr;
    const int32_t n = KyuStorageGet(name.c_str(), static_cast<int32_t>(limit), &bytes);
    if (n == -1) return Read::Missing;
    if (n < 0) return Read::Unavailable;
    value.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
    std::free(bytes);
    return Read::Whole;
  }
  Write Put(const std::string& name, const std::string& value) override {
    return WriteOf(KyuStoragePut(name.c_str(), reinterpret_cast<const uint8_t*>(value.data()),
                                 static_cast<int32_t>(value.size())));
  }
  Write Remove(const std::string& name) override { return WriteOf(KyuStorageRemove(name.c_str())); }
  Write List(const std::string& prefix, std::vector<std::string>& names) override {
    uint8_t* bytes = nullptr;
    const int32_t n = KyuStorageList(prefix.c_str(), &bytes);
    if (n < 0) return Write::Refused;
    const std::string all(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
    std::free(bytes);
    for (size_t at = 0, end; (end = all.find('\n', at)) != std::string::npos; at = end + 1)
      names.push_back(all.substr(at, end - at));
    return Write::Done;
  }
  std::string KeyOf(const std::string& name) override {
    char key[256];
    KyuRecordsKey(key, sizeof key);
    return std::string(key) + name;
  }
};

// The storage holds nothing of its own: one serves every game of the page.
BrowserStorage Browser;

// The page's copy of the file `name`, at most `limit` bytes of it, into `files`; none where the
// page could not fetch it.
void TakePageFile(PageFiles& files, const char* name, int64_t limit) {
  const int32_t size = KyuFileSize(name);
  if (size < 0) return;
  std::string bytes(static_cast<size_t>(size < limit ? size : limit), '\0');
  KyuFileRead(name, reinterpret_cast<uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
  files.Put(name, std::move(bytes));
}

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void* app) {
  return static_cast<WebApp*>(app)->KeyDown(e->code, e->key, e->ctrlKey, e->altKey, e->metaKey);
}

void OnTick(void* app) { static_cast<WebApp*>(app)->TimeoutDue(); }

}  // namespace

WebApp::WebApp(const Options& options)
    : options_(options),
      canvas_(kClientWidth, kClientHeight, Color::ButtonFace, &glyphs_),
      files_(Browser),
      host_(canvas_, rng_, options.ManualTicks ? static_cast<MsClock&>(manualClock_) : steadyClock_,
            files_, *this),
      rgba_(size_t(kClientWidth) * kClientHeight * 4) {
  host_.SetGameVersion(KYU_VERSION);
}

bool WebApp::Start() {
  // Enough of each to tell a file too large for the game from one it reads.
  TakePageFile(files_, "gra.bmp", kMaxBmpFileBytes + 1);
  TakePageFile(files_, "data.dat", kRecordsFileSize + 1);
  // Without its graphics the game has nothing to show, so a failure here ends it.
  if (!host_.Create()) {
    Stop();
    return false;
  }
  if (options_.Seeded) rng_.Seed(options_.Seed);
  host_.Shown(true);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, OnKeyDown);
  KyuWatchRecords();
  KyuWatchPads();
  // The ticks' grid starts with Shown, and its first tick draws the title at once.
  TimeoutDue();
  return true;
}

void WebApp::HandlerDone() {
  const PageStorage::Write refused = files_.TakeRefusal();
  if (refused != PageStorage::Write::Done)
    ShowErrorBox(refused == PageStorage::Write::Full ? kStorageFull : kStorageRefused);
  TakeStoredRanking();
  if (!titleShown_ && host_.OnTitle()) {
    titleShown_ = true;
    KyuTitleShown();
  }
  if (quit_) Stop();
}

// One timeout at a time, for the next tick that can change the screen, and none where no tick
// can: the page then wakes only for the keys.
void WebApp::ScheduleTick() {
  if (timeout_) emscripten_clear_timeout(timeout_);
  timeout_ = 0;
  if (stopped_ || options_.ManualTicks) return;
  const int32_t wait = host_.TicksWaitMs();
  if (wait >= 0) timeout_ = emscripten_set_timeout(OnTick, wait, this);
}

void WebApp::TimeoutDue() {
  timeout_ = 0;
  if (stopped_ || options_.ManualTicks) return;
  // Ticks that fall due while the dialog is up are dropped, as behind the desktop's box.
  if (KyuDialogOpen())
    host_.DropDueTicks();
  else
    host_.RunDueTicks();
  ScheduleTick();
}

bool WebApp::ReadyForInput() {
  // While the error dialog is up the keys are its own, as a message box holds the desktop's.
  if (stopped_ || KyuDialogOpen()) return false;
  if (!options_.ManualTicks) host_.RunDueTicks();
  return true;
}

bool WebApp::KeyDown(const char* code, const char* key, bool ctrl, bool alt, bool meta) {
  const uint16_t vk = VirtualKeyFromCode(code, key);
  if (vk == 0 || !ReadyForInput()) return false;
  if (!stopped_) host_.Key(vk);
  ScheduleTick();
  return GameTakesKey(vk, ctrl, alt, meta);
}

void WebApp::Pad(int index, const PadState& state, uint32_t ms) {
  if (stopped_ || index < 0 || index >= kPads) return;
  std::vector<uint16_t> keys;
  pads_[index].Take(state, ms, keys);
  PressPadKeys(keys);
}

void WebApp::PadsTime(uint32_t ms) {
  if (stopped_) return;
  std::vector<uint16_t> keys;
  for (PadKeys& pad : pads_) pad.Expire(ms, keys);
  PressPadKeys(keys);
}

void WebApp::PadGone(int index) {
  if (index >= 0 && index < kPads) pads_[index].Reset();
}

void WebApp::PressPadKeys(const std::vector<uint16_t>& keys) {
  for (const uint16_t vk : keys) {
    if (vk == VK::F1 && KyuDialogOpen()) {
      KyuCloseDialog();  // Start answers the box, as its OK
      continue;
    }
    if (!ReadyForInput()) return;
    if (!stopped_) host_.Key(vk);
    ScheduleTick();
  }
}

void WebApp::Press(const char* code, const char* key) { KeyDown(code, key, false, false, false); }

uint16_t WebApp::Point(int x, int y) {
  if (!ReadyForInput()) return 0;
  const uint16_t vk = stopped_ ? 0 : host_.Point(x, y);
  ScheduleTick();
  return vk;
}

void WebApp::RecordsChanged() {
  if (stopped_) return;
  if (files_.StorageChanged(storedTimes_, storedLevels_)) storedRankingDue_ = true;
  TakeStoredRanking();
}

// The ranking's screen shows the new ranking from then on; a goal's place stays marked on the
// ranking it was entered in until that screen has come.
void WebApp::TakeStoredRanking() {
  if (storedRankingDue_ && host_.TakeRanking(storedTimes_, storedLevels_))
    storedRankingDue_ = false;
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
  host_.Paint();
  ScheduleTick();
}

// rgba_ holds what the page's canvas shows, so rows it holds already are not put again: a
// handler that drew and then drew back (the clock's layers, each tick) puts nothing.
void WebApp::Present(const std::vector<TRect>& areas, PresentKind kind) {
  const uint32_t* p = canvas_.Pixels();
  for (const TRect& a : areas) {
    int top = a.Bottom, bottom = a.Bottom;  // the rows that changed
    for (int y = a.Top; y < a.Bottom; ++y) {
      const size_t row = size_t(y) * kClientWidth;
      uint32_t diff = kind == PresentKind::Repair ? 1 : 0;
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

void WebApp::ShowErrorBox(const std::string& message) { KyuShowError(message.c_str()); }

void WebApp::Stop() {
  if (stopped_) return;
  stopped_ = true;
  if (timeout_) emscripten_clear_timeout(timeout_);
  timeout_ = 0;
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, nullptr);
  KyuEnded();
}
