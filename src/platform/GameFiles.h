#pragma once
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/FileError.h"

class TBitmap;

// A replay the files keep beside the ranking: a ranked run's, kept while the ranking holds a run
// of its level and time, or one of the last runs played, the newest kLastReplays.
struct KeptReplay {
  enum class Shelf : uint8_t { Ranked, Last };
  Shelf Kind = Shelf::Last;
  int32_t Level = 0;  // Ranked: the place's level and time it is kept for
  int32_t TimeCs = 0;
  std::string Name;  // the files' own name for it, chosen by KeepReplay
};

constexpr int kLastReplays = 10;
// The most a kept replay may hold, as the replay's own text form allows; a larger file is refused
// unread.
constexpr size_t kReplayFileMaxBytes = size_t{1} << 20;
// The most a day's record of today's strip may hold, some thousand attempts; a larger one is no
// record and is set aside unread.
constexpr size_t kDayFileMaxBytes = size_t{64} << 10;

// The files the game reads and writes, as the platform keeps them: the current directory, the
// sheet read at start-up, the ranking read then and written after every goal. On the desktop
// they are the file system's (SystemFiles); the browser holds them in the page. A failure throws
// FileError with the message the player is shown.
class GameFiles {
 public:
  virtual ~GameFiles() = default;
  // The directory current at start-up (GetCurrentDir), perhaps without its final '/'.
  virtual std::string CurrentDir() = 0;
  // Decodes the BMP file at `path` into `bitmap`; `name` is how the messages call it.
  virtual void LoadBmp(const std::string& path, const std::string& name, TBitmap& bitmap) = 0;
  // The ranking file at `path` into the arrays, read at start-up.
  virtual void LoadRecords(const std::string& path, int32_t (&times)[20],
                           int32_t (&levels)[20]) = 0;
  // A goal's save, which keeps every other copy's goals: the arrays first take the ranking the
  // file holds now where it can be read whole, `enter` (told whether they did) puts the run in,
  // and the arrays are written. `enter` runs before any failure is thrown. What stood in the
  // file's place but could not be read is kept under another name, which is returned (else "").
  // Once the new ranking is in place, the ranked replays of runs it no longer holds go (of each
  // level and time as many stay as it has places, the newest), under the same turn-taking as
  // the save, so that another copy's goal never loses its replay.
  virtual std::string SaveRecords(const std::string& path, int32_t (&times)[20],
                                  int32_t (&levels)[20],
                                  const std::function<void(bool reloaded)>& enter) = 0;

  // The replays kept beside the ranking at `path`: on the desktop a folder replays/ beside it, in
  // the browser the page's storage. Files that keep none (the default) keep nothing, list none.
  //
  // Keeps `text` whole under a new name, put in `which.Name`, so that a crash leaves it whole or
  // not there: a ranked run's before the ranking that holds it is written (from `enter`; the same
  // text kept again takes the same name), a last run's after the oldest beyond kLastReplays go.
  // Throws FileError.
  virtual void KeepReplay(const std::string& path, KeptReplay& which, const std::string& text) {
    (void)path, (void)which, (void)text;
  }
  // What is kept: the ranked replays, then the last runs', newest first. A name that is not one
  // the files give is left out; a kept one whose text is damaged is listed all the same.
  virtual std::vector<KeptReplay> ListReplays(const std::string& path) {
    (void)path;
    return {};
  }
  // A listed replay's text; throws FileError where it cannot be read (gone, larger than a
  // replay may be, not a plain file).
  virtual std::string ReadReplay(const std::string& path, const KeptReplay& which) {
    (void)path, (void)which;
    throw FileError(ErrorReason::NotFound, ENOENT);
  }

  // Today's strip's records beside the ranking at `path`: on the desktop a folder today/ beside
  // it, in the browser the page's storage. Each day's record is a text under its date
  // ("2026-12-19"), each attempt's replay a text under its own name ("2026-12-19-3"). Files that
  // keep none (the default) keep nothing: ReadDay gives "", UpdateDay throws.
  //
  // The day's record as it is now, "" when there is none. What stands there but cannot be read
  // is set aside under another name, and a FileError names it; the day goes on without it.
  virtual std::string ReadDay(const std::string& path, const std::string& day) {
    (void)path, (void)day;
    return {};
  }
  // Changes the day's record, one copy of the game at a time (the ranking's turn-taking):
  // `change` gets its text as it is now ("" for none, or for one that could not be read, which
  // is set aside first and named in `setAside`) and returns the new text, written beside and
  // renamed into place; an empty text back says what it got is no record either, which is then
  // set aside the same way and `change` asked again with "". A `replayName` keeps `replayText`
  // under it first, the same way. Then the days before `keepFrom` go, with their replays. Throws
  // FileError; a failure to set aside or to take away old days does not stop the change.
  virtual void UpdateDay(const std::string& path, const std::string& day,
                         const std::function<std::string(const std::string& now)>& change,
                         const std::string& replayName, const std::string& replayText,
                         const std::string& keepFrom, std::string& setAside) {
    (void)path, (void)day, (void)change, (void)replayName, (void)replayText, (void)keepFrom;
    (void)setAside;
    throw FileError(ErrorReason::Denied, EACCES);
  }
  // The days recorded, newest first.
  virtual std::vector<std::string> ListDays(const std::string& path) {
    (void)path;
    return {};
  }
  // An attempt's replay, as ReadReplay reads a kept one.
  virtual std::string ReadDayReplay(const std::string& path, const std::string& name) {
    (void)path, (void)name;
    throw FileError(ErrorReason::NotFound, ENOENT);
  }
};
