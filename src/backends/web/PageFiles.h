#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "platform/GameFiles.h"

// The game's files as the page holds them, in memory by name: the sheet and the ranking the
// page fetched, or took from the browser's storage, before the program started. A saved
// ranking that differs from the one held goes to the storage through `store`.
class PageFiles : public GameFiles {
 public:
  // Keeps the ranking file's bytes in the browser's storage; false when the browser refused.
  using Store = bool (*)(const uint8_t* bytes, size_t size);
  explicit PageFiles(Store store) : store_(store) {}

  // The page's copy of the file `name`; a file never put is one the page could not fetch.
  void Put(const std::string& name, std::string bytes) { files_[name] = std::move(bytes); }

  // The page's own folder: the files' names follow it.
  std::string CurrentDir() override { return "/"; }
  void LoadBmp(const std::string& path, const std::string& name, TBitmap& bitmap) override;
  void LoadRecords(const std::string& path, int32_t (&times)[20], int32_t (&levels)[20]) override;
  // Holds the new ranking; the storage's refusal is kept for StoreRefused, and the game goes
  // on, as its ranking is whole for as long as the page is open.
  std::string SaveRecords(const std::string& path, int32_t (&times)[20], int32_t (&levels)[20],
                          const std::function<void(bool reloaded)>& enter) override;

  // True once after each save the storage refused.
  bool StoreRefused();

 private:
  // The file at `path`, null where the page has none.
  const std::string* Find(const std::string& path) const;

  std::map<std::string, std::string> files_;
  Store store_;
  bool refused_ = false;
};
