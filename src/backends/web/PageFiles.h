#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/GameFiles.h"
#include "records/Records.h"

// The browser's storage as it keeps the ranking file, under one key shared by every page of
// the site, and values beside it, each under that key followed by a name of its own; each call
// goes to the page.
class PageStorage {
 public:
  enum class Read { Whole, Missing, Unreadable, Unavailable };
  enum class Write { Done, Full, Refused };

  using File = std::array<uint8_t, kRecordsFileSize>;

  virtual ~PageStorage() = default;
  // The ranking as the storage holds it now: Whole with its bytes in `bytes`, Missing,
  // Unreadable (not base64, or not 160 bytes), or Unavailable (the browser lets no one read it).
  virtual Read Fetch(File& bytes) = 0;
  // Copies the value stored now under a key of its own, whose name goes to `name`.
  virtual Write Keep(std::string& name) = 0;
  // Stores the ranking file's bytes; Full when the site's storage has no room left.
  virtual Write Store(const File& bytes) = 0;

  // The value under `name` as UTF-8, cut after its first `limit` + 1 characters so that a
  // longer one shows: Whole, Missing, or Unavailable.
  virtual Read Get(const std::string& name, size_t limit, std::string& value) = 0;
  // Stores `value` (ASCII) under `name`, each as Store.
  virtual Write Put(const std::string& name, const std::string& value) = 0;
  virtual Write Remove(const std::string& name) = 0;
  // The names stored now that begin with `prefix`, in no order; Refused where the browser lets
  // no one read the storage.
  virtual Write List(const std::string& prefix, std::vector<std::string>& names) = 0;
  // The key the value under `name` has in the browser's storage, as the player is told it.
  virtual std::string KeyOf(const std::string& name) = 0;
};

// The game's files as the page holds them, in memory by name: the sheet and the ranking the
// page fetched, or took from the browser's storage, before the program started. A goal's save
// takes the storage's ranking as it is then, so the goals other pages saved meanwhile stay.
// The replays are values beside the ranking, named as the desktop names their files without
// the ".kyu-replay": ".replay.rank-LL-TTTTTTTTTT-HASH" and ".replay.last-NNNNNNNN"; today's
// strip's as the desktop names its files in today/: ".today.2026-12-19" a day's record,
// ".today.2026-12-19-3" an attempt's replay, ".today.2026-12-19.unreadable-1" a record set aside.
// A save or a day's change runs within one task of the page and other pages' writes arrive
// between tasks: that is its turn.
class PageFiles : public GameFiles {
 public:
  explicit PageFiles(PageStorage& storage) : storage_(storage) {}

  // The page's copy of the file `name`; a file never put is one the page could not fetch.
  void Put(const std::string& name, std::string bytes) { files_[name] = std::move(bytes); }

  // The page's own folder: the files' names follow it.
  std::string CurrentDir() override { return "/"; }
  void LoadBmp(const std::string& path, const std::string& name, TBitmap& bitmap) override;
  void LoadRecords(const std::string& path, int32_t (&times)[20], int32_t (&levels)[20]) override;
  // The storage's ranking now, with this page's runs that the storage refused before, takes the
  // run and is stored; a value the storage cannot read is first copied under a key whose name is
  // returned. A refusal is kept for TakeRefusal and the game goes on: the page holds its runs
  // and stores them at the next goal, with their replays. Once the ranking is stored, the
  // ranked replays beyond its places go, and those this page kept that went missing meanwhile
  // are put back.
  std::string SaveRecords(const std::string& path, int32_t (&times)[20], int32_t (&levels)[20],
                          const std::function<void(bool reloaded)>& enter) override;

  // A ranked replay is put under its name; a last run's under the number after the highest,
  // the oldest beyond kLastReplays removed first to make room. A full or refusing storage
  // throws FileError with what to do; the ranking's save goes on without the replay.
  void KeepReplay(const std::string& path, KeptReplay& which, const std::string& text) override;
  std::vector<KeptReplay> ListReplays(const std::string& path) override;
  // Refuses a value that is not ASCII or is longer than a replay may be.
  std::string ReadReplay(const std::string& path, const KeptReplay& which) override;

  // A day's record that is not ASCII, is longer than kDayFileMaxBytes or does not begin as one is
  // set aside under the first free ".unreadable-N" (a failure to copy it leaves it in place)
  // and removed, and ReadDay throws FileError naming it. A full or refusing storage throws
  // FileError with what to do.
  std::string ReadDay(const std::string& path, const std::string& day) override;
  void UpdateDay(const std::string& path, const std::string& day,
                 const std::function<std::string(const std::string& now)>& change,
                 const std::string& replayName, const std::string& replayText,
                 const std::string& keepFrom, std::string& setAside) override;
  std::vector<std::string> ListDays(const std::string& path) override;
  std::string ReadDayReplay(const std::string& path, const std::string& name) override;

  // Another page changed the storage: the ranking held is the storage's again, with this
  // page's runs it lacks. True, with the ranking in the arrays, when the ranking held changed.
  bool StorageChanged(int32_t (&times)[20], int32_t (&levels)[20]);

  // Why the storage refused a new ranking since the last call, Done when it did not; each
  // ranking is reported once, not again when it is refused again at a goal after.
  PageStorage::Write TakeRefusal();

  // A place of the ranking: a run's level and time in hundredths of a second.
  struct Run {
    int32_t Level;
    int32_t Time;
    bool operator==(const Run&) const = default;
  };

 private:
  // The file at `path`, null where the page has none.
  const std::string* Find(const std::string& path) const;

  std::map<std::string, std::string> files_;
  PageStorage& storage_;
  // The runs of this page's goals that the storage has not taken, the first unstoredCount_.
  Run unstored_[20] = {};
  int unstoredCount_ = 0;
  std::optional<PageStorage::File> refusedRanking_;  // the one the storage last refused
  PageStorage::Write refusal_ = PageStorage::Write::Done;

  // A ranked replay this page kept since its last stored ranking, with its text, so that it
  // stays with its run while the run waits in unstored_ and comes back if another page's save
  // took it away meanwhile.
  struct HeldReplay {
    std::string Name;
    Run For;
    std::string Text;
  };
  std::vector<HeldReplay> held_;
  // The ranked replays this page kept, by when (1 the first), so the newest of equals stays.
  std::map<std::string, uint64_t> keptOrder_;
  uint64_t keptCount_ = 0;

  // The ranked replays beyond the places of the ranking stored now go; held ones it holds are
  // put back where they went missing.
  void TrimRanked(const int32_t (&times)[20], const int32_t (&levels)[20]);
};
