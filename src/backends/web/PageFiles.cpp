#include "backends/web/PageFiles.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

#include "core/TodaysStrip.h"
#include "platform/BmpFile.h"
#include "platform/FileError.h"

namespace {

// The line under the load's message when the storage holds a ranking it cannot read.
constexpr const char* kUnreadableKept =
    "ブラウザーに保存したランキングを読めません。記録を保存するとき、このデータは消さずに別の"
    "名前で残します。";

constexpr const char* kRecordsName = "data.dat";

// A replay the storage did not take, by why: what to do.
constexpr const char* kReplayFull =
    "ブラウザーの保存領域がいっぱいです。リプレイを保存できません。\n"
    "ブラウザーの設定で、ほかのサイトのデータや、このサイトの不要なデータを消してください。";
constexpr const char* kReplayRefused =
    "ブラウザーがこのサイトのデータの保存を拒否したため、リプレイを保存できません。\n"
    "ブラウザーの設定で、このサイトにデータの保存を許可してください。";
constexpr const char* kValuesUnavailable =
    "ブラウザーがこのサイトのデータを読むことを許していません。ブラウザーの設定で、このサイトに"
    "データの保存を許可してください。";

// A day's record the storage did not take, by why: what to do.
constexpr const char* kDayFull =
    "ブラウザーの保存領域がいっぱいです。今日の道の記録を保存できません。\n"
    "ブラウザーの設定で、ほかのサイトのデータや、このサイトの不要なデータを消してください。";
constexpr const char* kDayRefused =
    "ブラウザーがこのサイトのデータの保存を拒否したため、今日の道の記録を保存できません。\n"
    "ブラウザーの設定で、このサイトにデータの保存を許可してください。";
// What became of a day's record that could not be read.
constexpr const char* kDaySetAsideBefore = "読めなかった今日の道の記録は ";
constexpr const char* kDaySetAsideAfter = " として残しました。";
constexpr const char* kDayNotSetAside =
    "読めなかった今日の道の記録は、別の名前で残せなかったため、そのままにしてあります。"
    "この日にもう一度挑戦すると、新しい記録に置き換わります。";

// The replays' values, beside the ranking's: the prefix, then the desktop's file name without
// its ".kyu-replay".
constexpr std::string_view kReplayPrefix = ".replay.";
constexpr std::string_view kRankedPrefix = "rank-";
constexpr std::string_view kLastPrefix = "last-";

// Today's strip's values: the prefix, then the desktop's file name in today/ without its ending.
constexpr std::string_view kDayPrefix = ".today.";
constexpr std::string_view kSetAsideInfix = ".unreadable-";

// Long enough for any value the storage holds, so that a copy takes all of it.
constexpr size_t kWholeValue = 0x7ffffffe;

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

// How the messages call the replay `name`.
std::string ReplayLabel(const std::string& name) { return "リプレイ " + name; }

std::string ReplayKey(std::string_view name) { return std::string(kReplayPrefix).append(name); }

uint64_t Fnv1a64(std::string_view text) {
  uint64_t h = 14695981039346656037u;
  for (const char c : text) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211u;
  return h;
}

std::string RankedName(int32_t level, int32_t time, std::string_view text) {
  char name[48];
  std::snprintf(name, sizeof name, "rank-%02d-%010d-%016llx", static_cast<int>(level),
                static_cast<int>(time), static_cast<unsigned long long>(Fnv1a64(text)));
  return name;
}

std::string LastName(int64_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "last-%08lld", static_cast<long long>(number));
  return name;
}

// The `count` decimal digits at `at` in `s` as a number; false where they are not all digits.
bool Digits(std::string_view s, size_t at, size_t count, int64_t& value) {
  value = 0;
  for (size_t k = at; k < at + count; ++k) {
    if (s[k] < '0' || s[k] > '9') return false;
    value = value * 10 + (s[k] - '0');
  }
  return true;
}

// The replay a stored name (after the prefix) stands for, with a last run's number; false for
// a name of another shape.
bool ParseName(std::string_view name, KeptReplay& which, int64_t& number) {
  int64_t level = 0, time = 0;
  if (name.size() == 35 && name.starts_with(kRankedPrefix) && name[7] == '-' && name[18] == '-' &&
      Digits(name, 5, 2, level) && Digits(name, 8, 10, time) && time <= INT32_MAX &&
      std::all_of(name.begin() + 19, name.end(),
                  [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); })) {
    which = {KeptReplay::Shelf::Ranked, static_cast<int32_t>(level), static_cast<int32_t>(time),
             std::string(name)};
    number = 0;
    return true;
  }
  if (name.size() == 13 && name.starts_with(kLastPrefix) && Digits(name, 5, 8, number)) {
    which = {KeptReplay::Shelf::Last, 0, 0, std::string(name)};
    return true;
  }
  return false;
}

// A write of a replay the storage did not take, as the player is told it.
void ThrowUnless(Write w) {
  if (w == Write::Full) throw FileError(ErrorReason::DiskFull, 0, {}, kReplayFull);
  if (w == Write::Refused) throw FileError(ErrorReason::Denied, 0, {}, kReplayRefused);
}

// A value as a kept replay is read: the text, or FileError calling it `label`.
std::string ReadKept(PageStorage& storage, const std::string& key, const std::string& label) {
  std::string text;
  const Read found = storage.Get(key, kReplayFileMaxBytes, text);
  if (found == Read::Missing) throw FileError(ErrorReason::NotFound, ENOENT, label);
  if (found == Read::Unavailable)
    throw FileError(ErrorReason::Denied, 0, label, kValuesUnavailable);
  if (text.size() > kReplayFileMaxBytes) throw FileError(ErrorReason::FileTooLarge, 0, label);
  if (found != Read::Whole ||
      std::any_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) >= 0x80; }))
    throw FileError(ErrorReason::Corrupt, 0, label);
  return text;
}

// Whether `s` is a number as the names give it: digits, no leading zero, at most nine.
bool IsNumber(std::string_view s) {
  return !s.empty() && s.size() <= 9 && s[0] != '0' &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What a name after ".today." stands for; each begins with its day's date.
enum class DayValue { None, Record, Replay, SetAside };

DayValue KindOf(std::string_view name) {
  StripDay d;
  if (name.size() < 10 || !ParseDay(name.substr(0, 10), d)) return DayValue::None;
  const std::string_view rest = name.substr(10);
  if (rest.empty()) return DayValue::Record;
  if (rest[0] == '-' && IsNumber(rest.substr(1))) return DayValue::Replay;
  if (rest.starts_with(kSetAsideInfix) && IsNumber(rest.substr(kSetAsideInfix.size())))
    return DayValue::SetAside;
  return DayValue::None;
}

std::string DayKey(std::string_view name) { return std::string(kDayPrefix).append(name); }

std::string DayLabel(const std::string& day) { return "今日の道の記録 " + day; }

// Whether a stored value can be a day's record: ASCII, not too long, and begun as one.
bool CanBeDay(const std::string& text) {
  return text.size() <= kDayFileMaxBytes && text.starts_with("kyu-day ") &&
         std::none_of(text.begin(), text.end(),
                      [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
}

// Copies the whole value under `key` to the first free `key`.unreadable-N and removes it from
// `key`: the copy's key as the player is told it, "" where it could not be copied.
std::string SetAside(PageStorage& storage, const std::string& key) {
  std::string value;
  if (storage.Get(key, kWholeValue, value) != Read::Whole) return {};
  for (int n = 1; n < 100; ++n) {
    const std::string copy = key + std::string(kSetAsideInfix) + std::to_string(n);
    std::string taken;
    const Read there = storage.Get(copy, 0, taken);
    if (there == Read::Whole) continue;
    if (there != Read::Missing || storage.Put(copy, value) != Write::Done) return {};
    storage.Remove(key);
    return storage.KeyOf(copy);
  }
  return {};
}

std::string SetAsideHint(const std::string& copy) {
  return copy.empty() ? kDayNotSetAside : kDaySetAsideBefore + copy + kDaySetAsideAfter;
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
    TrimRanked(times, levels);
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
    // The replays of the runs that wait stay held with them.
    std::erase_if(held_, [&](const HeldReplay& h) {
      return std::find(unstored_, unstored_ + unstoredCount_, h.For) == unstored_ + unstoredCount_;
    });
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

void PageFiles::KeepReplay(const std::string&, KeptReplay& which, const std::string& text) {
  if (text.size() > kReplayFileMaxBytes) throw FileError(ErrorReason::FileTooLarge);
  if (which.Kind == KeptReplay::Shelf::Ranked) {
    // Two digits of level and ten of time, or the name is of no shape the list reads.
    if (which.Level < 0 || which.Level > 99 || which.TimeCs < 0)
      throw FileError(ErrorReason::InvalidName);
    which.Name = RankedName(which.Level, which.TimeCs, text);
    keptOrder_[which.Name] = ++keptCount_;
    std::erase_if(held_, [&](const HeldReplay& h) { return h.Name == which.Name; });
    held_.push_back({which.Name, {which.Level, which.TimeCs}, text});
    ThrowUnless(storage_.Put(ReplayKey(which.Name), text));
    return;
  }
  std::vector<std::string> names;
  ThrowUnless(storage_.List(ReplayKey(kLastPrefix), names));
  std::vector<std::pair<int64_t, std::string>> last;  // by number, newest first
  for (const std::string& key : names) {
    KeptReplay r;
    int64_t n;
    const std::string_view name = std::string_view(key).substr(kReplayPrefix.size());
    if (ParseName(name, r, n) && r.Kind == KeptReplay::Shelf::Last) last.emplace_back(n, key);
  }
  std::sort(last.begin(), last.end(), std::greater<>());
  for (size_t k = kLastReplays - 1; k < last.size(); ++k) storage_.Remove(last[k].second);
  which.Name = LastName(last.empty() ? 1 : last.front().first + 1);
  ThrowUnless(storage_.Put(ReplayKey(which.Name), text));
}

void PageFiles::TrimRanked(const int32_t (&times)[20], const int32_t (&levels)[20]) {
  std::vector<std::string> names;
  const Write listed = storage_.List(ReplayKey(kRankedPrefix), names);
  struct Candidate {
    KeptReplay Replay;
    uint64_t Order;          // when this page kept it, 0 where another page did or before
    const HeldReplay* Held;  // its text where this page holds it
    bool Stored;
  };
  std::vector<Candidate> all;
  const auto orderOf = [&](const std::string& name) {
    const auto k = keptOrder_.find(name);
    return k == keptOrder_.end() ? uint64_t{0} : k->second;
  };
  if (listed == Write::Done) {
    for (const std::string& key : names) {
      KeptReplay r;
      int64_t n;
      if (!ParseName(std::string_view(key).substr(kReplayPrefix.size()), r, n) ||
          r.Kind != KeptReplay::Shelf::Ranked)
        continue;
      const uint64_t order = orderOf(r.Name);
      all.push_back({std::move(r), order, nullptr, true});
    }
    for (const HeldReplay& h : held_) {
      const auto stored = std::find_if(all.begin(), all.end(),
                                       [&](const Candidate& c) { return c.Replay.Name == h.Name; });
      if (stored != all.end()) continue;
      all.push_back({{KeptReplay::Shelf::Ranked, h.For.Level, h.For.Time, h.Name},
                     orderOf(h.Name),
                     &h,
                     false});
    }
  }
  // Each level and time's replays together, the newest first.
  std::sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) {
    if (a.Replay.Level != b.Replay.Level) return a.Replay.Level < b.Replay.Level;
    if (a.Replay.TimeCs != b.Replay.TimeCs) return a.Replay.TimeCs < b.Replay.TimeCs;
    if (a.Order != b.Order) return a.Order > b.Order;
    return a.Replay.Name < b.Replay.Name;
  });
  const Places places = PlacesOf(times, levels);
  int stays = 0;  // of the current level and time, still to keep
  for (size_t k = 0; k < all.size(); ++k) {
    const Candidate& c = all[k];
    const Run run = {c.Replay.Level, c.Replay.TimeCs};
    if (k == 0 || !(run == Run{all[k - 1].Replay.Level, all[k - 1].Replay.TimeCs}))
      stays = static_cast<int>(std::count(places.begin(), places.end(), run));
    if (stays > 0) {
      --stays;
      if (!c.Stored) storage_.Put(ReplayKey(c.Replay.Name), c.Held->Text);
    } else if (c.Stored) {
      storage_.Remove(ReplayKey(c.Replay.Name));
      keptOrder_.erase(c.Replay.Name);
    }
  }
  held_.clear();
}

std::vector<KeptReplay> PageFiles::ListReplays(const std::string&) {
  std::vector<std::string> names;
  if (storage_.List(std::string(kReplayPrefix), names) != Write::Done) return {};
  std::vector<KeptReplay> ranked;
  std::vector<std::pair<int64_t, KeptReplay>> last;
  for (const std::string& key : names) {
    KeptReplay r;
    int64_t n;
    if (!ParseName(std::string_view(key).substr(kReplayPrefix.size()), r, n)) continue;
    if (r.Kind == KeptReplay::Shelf::Ranked)
      ranked.push_back(std::move(r));
    else
      last.emplace_back(n, std::move(r));
  }
  // The ranked in the ranking's order, the last runs newest first.
  std::sort(ranked.begin(), ranked.end(), [](const KeptReplay& a, const KeptReplay& b) {
    if (a.Level != b.Level) return a.Level > b.Level;
    if (a.TimeCs != b.TimeCs) return a.TimeCs < b.TimeCs;
    return a.Name < b.Name;
  });
  std::sort(last.begin(), last.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  for (auto& [n, r] : last) ranked.push_back(std::move(r));
  return ranked;
}

std::string PageFiles::ReadReplay(const std::string&, const KeptReplay& which) {
  const std::string label = ReplayLabel(which.Name);
  KeptReplay named;
  int64_t n;
  if (!ParseName(which.Name, named, n)) throw FileError(ErrorReason::NotFound, ENOENT, label);
  return ReadKept(storage_, ReplayKey(which.Name), label);
}

std::string PageFiles::ReadDay(const std::string&, const std::string& day) {
  if (KindOf(day) != DayValue::Record) throw FileError(ErrorReason::InvalidName);
  const std::string label = DayLabel(day), key = DayKey(day);
  std::string text;
  const Read found = storage_.Get(key, kDayFileMaxBytes, text);
  if (found == Read::Missing) return {};
  if (found != Read::Whole) throw FileError(ErrorReason::Denied, 0, label, kValuesUnavailable);
  if (CanBeDay(text)) return text;
  const ErrorReason why =
      text.size() > kDayFileMaxBytes ? ErrorReason::FileTooLarge : ErrorReason::Corrupt;
  throw FileError(why, 0, label, SetAsideHint(SetAside(storage_, key)));
}

void PageFiles::UpdateDay(const std::string&, const std::string& day,
                          const std::function<std::string(const std::string& now)>& change,
                          const std::string& replayName, const std::string& replayText,
                          const std::string& keepFrom, std::string& setAside) {
  setAside.clear();
  // An attempt's replay is of its day: the day's name and a number.
  if (KindOf(day) != DayValue::Record ||
      (!replayName.empty() &&
       (KindOf(replayName) != DayValue::Replay || !replayName.starts_with(day))))
    throw FileError(ErrorReason::InvalidName);
  const std::string label = DayLabel(day), key = DayKey(day);
  std::string now;
  const Read found = storage_.Get(key, kDayFileMaxBytes, now);
  if (found == Read::Unavailable) throw FileError(ErrorReason::Denied, 0, label, kDayRefused);
  if (found == Read::Missing) {
    now.clear();
  } else if (!CanBeDay(now)) {
    setAside = SetAside(storage_, key);
    now.clear();
  }
  std::string text = change(now);
  if (text.empty() && !now.empty()) {
    setAside = SetAside(storage_, key);
    now.clear();
    text = change(now);
  }
  if (text.size() > kDayFileMaxBytes) throw FileError(ErrorReason::FileTooLarge, 0, label);
  if (!replayName.empty()) {
    if (replayText.size() > kReplayFileMaxBytes)
      throw FileError(ErrorReason::FileTooLarge, 0, ReplayLabel(replayName));
    ThrowUnless(storage_.Put(DayKey(replayName), replayText));
  }
  const Write w = storage_.Put(key, text);
  if (w == Write::Full) throw FileError(ErrorReason::DiskFull, 0, {}, kDayFull);
  if (w == Write::Refused) throw FileError(ErrorReason::Denied, 0, {}, kDayRefused);
  // The days before keepFrom go, each with its replays and the records set aside.
  std::vector<std::string> names;
  if (storage_.List(std::string(kDayPrefix), names) != Write::Done) return;
  for (const std::string& name : names) {
    const std::string_view rest = std::string_view(name).substr(kDayPrefix.size());
    if (KindOf(rest) != DayValue::None && rest.substr(0, 10) < keepFrom) storage_.Remove(name);
  }
}

std::vector<std::string> PageFiles::ListDays(const std::string&) {
  std::vector<std::string> names, days;
  if (storage_.List(std::string(kDayPrefix), names) != Write::Done) return {};
  for (const std::string& name : names) {
    const std::string_view rest = std::string_view(name).substr(kDayPrefix.size());
    if (KindOf(rest) == DayValue::Record) days.emplace_back(rest);
  }
  std::sort(days.begin(), days.end(), std::greater<>());
  return days;
}

std::string PageFiles::ReadDayReplay(const std::string&, const std::string& name) {
  const std::string label = ReplayLabel(name);
  if (KindOf(name) != DayValue::Replay) throw FileError(ErrorReason::NotFound, ENOENT, label);
  return ReadKept(storage_, DayKey(name), label);
}
