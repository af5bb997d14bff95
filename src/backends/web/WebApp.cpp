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

// The page's copy of the file `name`, at most `limit` bytes of it; false where the page has
// none.
bool PageFile(const char* name, int64_t limit, std::string& bytes) {
  const int32_t size = KyuFileSize(name);
  if (size < 0) return false;
  bytes.assign(static_cast<size_t>(size < limit ? size : limit), '\0');
  KyuFileRead(name, reinterpret_cast<uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
  return true;
}

// The page's copy of the file `name`, at most `limit` bytes of it, into `files`; none where the
// page could not fetch it.
void TakePageFile(PageFiles& files, const char* name, int64_t limit) {
  std::string bytes;
  if (PageFile(name, limit, bytes)) files.Put(name, std::move(bytes));
}

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void* app) {
  return static_cast<WebApp*>(app)->KeyDown(e->code, e->key, e->ctrlKey, e->altKey, e->metaKey);
}

void OnTick(void* app) { static_cast<WebApp*>(app)->TimeoutDue(); }

}  // namespace

WebApp::WebApp(const Options& options)
    : options_(options),
      canvas_(kClientWidth, kClientHeight, Color::ButtonFace,
              options.PlainText ? static_cast<GlyphSource*>(&plainGlyphs_) : &glyphs_),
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
  Replay ended;
  if (host_.TakeReplay(ended)) {
    // A link to a replay that is not valid would be refused where it is opened.
    endedOnShow_ = ReplayProblem(ended).empty();
    ended_ = std::move(ended);
  }
  ReportReplays();
  if (quit_) Stop();
}

WebApp::Share WebApp::Shareable(Replay* out) const {
  if (host_.Today().Up()) return host_.Today().ShareText().empty() ? Share::None : Share::DayLine;
  if (endedOnShow_) {
    if (out) *out = ended_;
    return Share::EndedRun;
  }
  Replay row;
  if (!host_.Viewer().Selected(row)) return Share::None;
  if (out) *out = std::move(row);
  return Share::ListRow;
}

// The screens after a run are its wait and, after a goal, the ranking; the next F1 comes from
// the title, which ends them.
void WebApp::ReportReplays() {
  const int32_t scene = host_.State().Scene;
  if (scene != Scenes::GoalWait && scene != Scenes::GameOverWait && scene != Scenes::RankingDue &&
      scene != Scenes::Ranking)
    endedOnShow_ = false;
  const Share share = Shareable(nullptr);
  const bool watching = host_.Viewer().Playing();
  if (share == shareShown_ && watching == watchingShown_) return;
  shareShown_ = share;
  watchingShown_ = watching;
  KyuReplaysChanged(static_cast<int32_t>(share), watching ? 1 : 0);
}

const std::string& WebApp::SharedReplay(bool link) {
  Replay r;
  shared_.clear();
  const Share share = Shareable(&r);
  if (share == Share::EndedRun || share == Share::ListRow) shared_ = link ? ToLink(r) : ToText(r);
  return shared_;
}

bool WebApp::CopyText(const std::string& text, const Replay* replay) {
  // A link to a replay that is not valid would be refused where it is opened.
  const std::string link = replay && ReplayProblem(*replay).empty() ? ToLink(*replay) : "";
  return KyuCopyText(text.c_str(), link.c_str()) != 0;
}

void WebApp::CopyFailed() {
  if (!stopped_) host_.CopyFailed();
}

int WebApp::OpenReplay() {
  if (stopped_) return -1;
  std::string bytes;
  // One byte past the most a replay may be, for the reader to refuse it as too large.
  PageFile("replay", int64_t{Replay::kMaxBytes} + 1, bytes);
  ReplayRead read = FromTextOrLink(bytes);
  if (!read.Ok) {
    ShowErrorBox(read.Reason);
    return -1;
  }
  // Blind: the verdict needs the rules' state, not the pixels.
  PlaybackOptions blind;
  blind.Draw = false;
  const bool asRecorded = PlayReplay(read.Run, blind).Ok;
  const Replay& r = read.Run;
  KyuReplayChecked(asRecorded ? 1 : 0, r.Level, static_cast<int32_t>(r.Result), r.TimeCs);
  pending_ = std::move(read.Run);
  hasPending_ = true;
  Settle();
  return asRecorded ? 1 : 0;
}

void WebApp::Settle() {
  if (hasPending_ && !stopped_ && host_.OnTitle() && !KyuDialogOpen()) {
    hasPending_ = false;
    host_.OpenReplay(pending_);
    pending_ = Replay{};
  }
  ScheduleTick();
}

void WebApp::DialogClosed() {
  if (!stopped_) Settle();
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
  Settle();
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
  Settle();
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
    Settle();
  }
}

void WebApp::Press(const char* code, const char* key) { KeyDown(code, key, false, false, false); }

uint16_t WebApp::Point(int x, int y) {
  if (!ReadyForInput()) return 0;
  const uint16_t vk = stopped_ ? 0 : host_.Point(x, y);
  Settle();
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
  Settle();
}

void WebApp::ManualWait(int ms) {
  if (!options_.ManualTicks || stopped_ || ms < 0) return;
  manualClock_.Advance(static_cast<uint32_t>(ms));
  host_.RunDueTicks();
  Settle();
}

void WebApp::Expose() {
  if (stopped_) return;
  // The page's canvas lost its pixels: the repaint is put back whole, shown before or not.
  host_.Paint();
  Settle();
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
