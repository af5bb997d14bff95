#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/GameFiles.h"
#include "records/Records.h"

// The browser's storage as it keeps the ranking file, under one key shared by every page of
// the site; each call goes to the page.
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
};

// The game's files as the page holds them, in memory by name: the sheet and the ranking the
// page fetched, or took from the browser's storage, before the program started. A goal's save
// takes the storage's ranking as it is then, so the goals other pages saved meanwhile stay.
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
  // and stores them at the next goal.
  std::string SaveRecords(const std::string& path, int32_t (&times)[20], int32_t (&levels)[20],
                          const std::function<void(bool reloaded)>& enter) override;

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
};
