#include "backends/web/PageFiles.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <span>

#include "platform/BmpFile.h"
#include "platform/FileError.h"

namespace {

// The line under the load's message when the storage holds a ranking it cannot read.
constexpr const char* kUnreadableKept =
    "ブラウザーに保存したランキングを読めません。記録を保存するとき、このデータは消さずに別の"
    "名前で残します。";

constexpr const char* kRecordsName = "data.dat";

using File = PageStorage::File;
using Read = PageStorage::Read;
using Run = PageFiles::Run;
using Write = PageStorage::Write;

// The name of the file at `path` in the page's folder.
std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::span<const uint8_t> BytesOf(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Whether the page's copy of a file is `bytes`, and making it so.
bool Holds(const std::string& held, const File& bytes) {
  return held.size() == bytes.size() && std::memcmp(held.data(), bytes.data(), bytes.size()) == 0;
}

void Hold(std::string& held, const File& bytes) {
  held.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A ranking's places, each a run or an empty place.
using Places = std::array<Run, 20>;

Places PlacesOf(const int32_t (&times)[20], const int32_t (&levels)[20]) {
  Places places;
  for (int k = 0; k < 20; ++k) places[k] = {levels[k], times[k]};
  return places;
}

// Whether `places` holds `run` in a place not yet `taken`, which it then takes.
bool Take(const Places& places, const Run& run, bool (&taken)[20]) {
  for (int k = 0; k < 20; ++k) {
    if (taken[k] || !(places[k] == run)) continue;
    taken[k] = true;
    return true;
  }
  return false;
}

// Puts `run` in at its place as a goal does: ahead of the first place it ranks ahead of (a
// place of a lower level, or of its level in no less time), the places after moving down.
void Enter(int32_t (&times)[20], int32_t (&levels)[20], const Run& run) {
  int place = 0;
  while (place < 20 &&
         !(levels[place] < run.Level || (levels[place] == run.Level && times[place] >= run.Time)))
    ++place;
  if (place == 20) return;
  for (int k = 19; k > place; --k) {
    times[k] = times[k - 1];
    levels[k] = levels[k - 1];
  }
  times[place] = run.Time;
  levels[place] = run.Level;
}

}  // namespace

const std::string* PageFiles::Find(const std::string& path) const {
  const auto f = files_.find(NameOf(path));
  return f == files_.end() ? nullptr : &f->second;
}

// As the desktop refuses them: a missing file, one larger than any sheet, then the decoder's.
void PageFiles::LoadBmp(const std::string& path, const std::string& name, TBitmap& bitmap) {
  const std::string* bytes = Find(path);
  if (!bytes) throw FileError(ErrorReason::NotFound, ENOENT, name);
  if (static_cast<int64_t>(bytes->size()) > kMaxBmpFileBytes)
    throw FileError(ErrorReason::FileTooLarge, 0, name);
  DecodeBmp(*bytes, name, bitmap);
}

// As the file's load reads it: the arrays zero past what there is, a short file reported, and
// the player told that what the storage holds stays where it came from the storage.
void PageFiles::LoadRecords(const std::string& path, int32_t (&times)[20], int32_t (&levels)[20]) {
  const std::string* bytes = Find(path);
  DecodeRecords(bytes ? BytesOf(*bytes) : std::span<const uint8_t>{}, times, levels);
  if (!bytes) throw FileError(ErrorReason::NotFound, ENOENT);
  if (bytes->size() >= kRecordsFileSize) return;
  File stored;
  const bool kept = storage_.Fetch(stored) == Read::Unreadable;
  throw FileError(ErrorReason::PastEnd, 0, {}, kept ? kUnreadableKept : "");
}

std::string PageFiles::SaveRecords(const std::string& path, int32_t (&times)[20],
                                   int32_t (&levels)[20],
                                   const std::function<void(bool reloaded)>& enter) {
  File stored;
  const Read found = storage_.Fetch(stored);
  Run entered[20];
  int enteredCount = 0;
  if (enter) {
    // Where the storage cannot give a whole ranking, the page's own (the arrays) is the one.
    const bool whole = found == Read::Whole;
    if (whole) {
      DecodeRecords(stored, times, levels);
      for (int k = 0; k < unstoredCount_; ++k) Enter(times, levels, unstored_[k]);
    }
    const Places before = PlacesOf(times, levels);
    enter(whole);
    // The runs the goal put in: the places that were not there before.
    bool taken[20] = {};
    for (const Run& r : PlacesOf(times, levels))
      if (!Take(before, r, taken)) entered[enteredCount++] = r;
  }
  const File bytes = EncodeRecords(times, levels);
  std::string& held = files_[NameOf(path)];
  // Nothing new for the storage: it holds this ranking, or none and the page shows what it
  // started with.
  const bool inStorage = found == Read::Whole
                             ? bytes == stored
                             : found != Read::Unreadable && Holds(held, bytes) && !refusedRanking_;
  Write w = Write::Done;
  std::string kept;
  if (!inStorage) {
    if (found == Read::Unreadable) w = storage_.Keep(kept);
    if (w == Write::Done) w = storage_.Store(bytes);
  }
  if (w == Write::Done) {
    unstoredCount_ = 0;
    refusedRanking_.reset();
  } else {
    // The old value stays in its place, so the copy is no news. The waiting runs and the goal's
    // wait for the next goal, those the new ranking holds.
    kept.clear();
    const Places now = PlacesOf(times, levels);
    bool taken[20] = {};
    int waiting = 0;
    for (int k = 0; k < unstoredCount_ + enteredCount; ++k) {
      const Run r = k < unstoredCount_ ? unstored_[k] : entered[k - unstoredCount_];
      if (Take(now, r, taken)) unstored_[waiting++] = r;
    }
    unstoredCount_ = waiting;
    if (refusedRanking_ != bytes) refusal_ = w;
    refusedRanking_ = bytes;
  }
  Hold(held, bytes);
  return kept;
}

bool PageFiles::StorageChanged(int32_t (&times)[20], int32_t (&levels)[20]) {
  File stored;
  if (storage_.Fetch(stored) != Read::Whole) return false;
  DecodeRecords(stored, times, levels);
  for (int k = 0; k < unstoredCount_; ++k) Enter(times, levels, unstored_[k]);
  std::string& held = files_[kRecordsName];
  const File bytes = EncodeRecords(times, levels);
  if (Holds(held, bytes)) return false;
  Hold(held, bytes);
  return true;
}

PageStorage::Write PageFiles::TakeRefusal() {
  const Write w = refusal_;
  refusal_ = Write::Done;
  return w;
}
