#pragma once
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "records/Records.h"
#include "support/FileBytes.h"

// What stands in data.dat's place when a harness starts, and the rules a load and a save keep
// in the folder around it.

enum class Place : uint8_t {
  File,          // a plain file of the input's bytes
  Missing,       // nothing, in a folder that is there
  Folder,        // a folder, with the input's bytes in a file inside
  Fifo,          // a named pipe, which must not be waited on
  Socket,        // a socket, which cannot be opened
  Link,          // a relative link to ranking.dat, which holds the input's bytes
  LinkChain,     // an absolute link to a relative link to elsewhere/ranking.dat, the bytes
  DanglingLink,  // a link to elsewhere/ranking.dat, which is missing
  LinkLoop,      // a link to itself
  LinkToFolder,  // a link to the folder elsewhere/
  Count
};

inline bool TakesBytes(Place p) {
  return p == Place::File || p == Place::Folder || p == Place::Link || p == Place::LinkChain;
}

// The permissions a file of the input's bytes is made with, by three bits of an input: some
// the player's own, some write-protected (which a save must refuse to replace).
constexpr mode_t kPlaceModes[8] = {0644, 0600, 0640, 0444, 0400, 0200, 0, 0755};

inline void MakeFile(const std::string& path, std::string_view bytes, mode_t mode) {
  if (!WriteFileBytes(path, bytes) || ::chmod(path.c_str(), mode) != 0) std::abort();
}

inline void MakeLink(const std::string& to, const std::string& at) {
  if (::symlink(to.c_str(), at.c_str()) != 0) std::abort();
}

// Empties `dir` but for gra.bmp, then lays out `dir`/data.dat as `place`.
inline void LayPlace(const std::string& dir, Place place, std::string_view bytes, mode_t mode) {
  std::error_code err;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().filename() == "gra.bmp") continue;
    std::filesystem::remove_all(e.path(), err);
    if (err) std::abort();
  }
  const std::string path = dir + "/data.dat", elsewhere = dir + "/elsewhere";
  if (::mkdir(elsewhere.c_str(), 0755) != 0) std::abort();
  switch (place) {
    case Place::File: MakeFile(path, bytes, mode); break;
    case Place::Missing:
    case Place::Count: break;
    case Place::Folder:
      if (::mkdir(path.c_str(), 0755) != 0) std::abort();
      MakeFile(path + "/ranking", bytes, mode);
      break;
    case Place::Fifo:
      if (::mkfifo(path.c_str(), 0644) != 0) std::abort();
      break;
    case Place::Socket: {
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      if (path.size() >= sizeof addr.sun_path) std::abort();
      std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
        std::abort();
      ::close(fd);
      break;
    }
    case Place::Link:
      MakeFile(dir + "/ranking.dat", bytes, mode);
      MakeLink("ranking.dat", path);
      break;
    case Place::LinkChain:
      MakeFile(elsewhere + "/ranking.dat", bytes, mode);
      MakeLink("elsewhere/ranking.dat", dir + "/chain");
      MakeLink(dir + "/chain", path);
      break;
    case Place::DanglingLink: MakeLink("elsewhere/ranking.dat", path); break;
    case Place::LinkLoop: MakeLink("data.dat", path); break;
    case Place::LinkToFolder: MakeLink("elsewhere", path); break;
  }
}

using FileId = std::pair<dev_t, ino_t>;

// One entry of the folder: its path, type and permissions, a file's bytes or a link's target.
struct FolderEntry {
  std::string Path;
  mode_t Mode = 0;
  std::string Bytes;
};

// What a path stands for with its links followed: the error of that, or its type, identity and
// (for a plain file) bytes.
struct Followed {
  int Err = 0;
  mode_t Mode = 0;
  FileId Id{};
  std::string Bytes;
  bool IsFile() const { return Err == 0 && S_ISREG(Mode); }
  bool IsRanking(const std::array<uint8_t, kRecordsFileSize>& ranking) const {
    return IsFile() &&
           Bytes == std::string_view(reinterpret_cast<const char*>(ranking.data()), ranking.size());
  }
  // The same thing: a file with the same bytes, anything else the same object.
  bool SameAs(const Followed& o) const {
    if (Err != 0 || o.Err != 0) return Err == o.Err;
    if ((Mode & S_IFMT) != (o.Mode & S_IFMT)) return false;
    return IsFile() ? Bytes == o.Bytes : Id == o.Id;
  }
};

inline Followed Follow(const std::string& path) {
  Followed f;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    f.Err = errno;
    return f;
  }
  f.Mode = st.st_mode;
  f.Id = {st.st_dev, st.st_ino};
  if (S_ISREG(st.st_mode)) f.Bytes = ReadFileBytes(path);
  return f;
}

// The folder as it stands: every entry below it by identity, and what data.dat is.
struct FolderShot {
  std::map<FileId, FolderEntry> Entries;
  std::map<std::string, FileId> Ids;
  bool HasPlace = false;  // something, even a broken link, is at data.dat
  FileId PlaceId{};
  Followed Final;  // data.dat with its links followed
};

inline FolderShot Shoot(const std::string& dir, const std::string& path) {
  FolderShot shot;
  std::error_code err;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, err);
       !err && it != std::filesystem::recursive_directory_iterator(); it.increment(err)) {
    const std::string p = it->path().string();
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0) continue;
    FolderEntry e{p, st.st_mode, {}};
    // Files no save writes, as large as the sheet, are told apart by their size and time alone.
    if (S_ISREG(st.st_mode))
      e.Bytes = st.st_size <= 4096 ? ReadFileBytes(p)
                                   : std::to_string(st.st_size) + " bytes, changed " +
                                         std::to_string(st.st_mtim.tv_sec) + "." +
                                         std::to_string(st.st_mtim.tv_nsec);
    if (S_ISLNK(st.st_mode)) {
      char to[4096];
      const ssize_t n = ::readlink(p.c_str(), to, sizeof to);
      if (n > 0) e.Bytes.assign(to, static_cast<size_t>(n));
    }
    const FileId id{st.st_dev, st.st_ino};
    shot.Entries[id] = e;
    shot.Ids[p] = id;
  }
  if (err) std::abort();
  struct stat st;
  shot.HasPlace = ::lstat(path.c_str(), &st) == 0;
  if (shot.HasPlace) shot.PlaceId = {st.st_dev, st.st_ino};
  shot.Final = Follow(path);
  return shot;
}

// The permissions the program's own new files get, as an open with 0644 would give them.
inline mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0644 & ~mask;
}

// How one save ended, for the rules below.
struct SaveEnd {
  bool Saved = false;                             // it returned rather than threw
  std::string Kept;                               // what it returned
  std::array<uint8_t, kRecordsFileSize> Ranking;  // the arrays' bytes as it left them
  bool RemoveFailed = false;                      // one of its unlinks was made to fail
  std::set<std::string> MayGo;                    // killed saves' files, which a save may clean up
};

inline bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// The first rule the save from `before` to `after` broke, or null. data.dat is never torn: it
// holds its old contents or the whole new ranking; nothing that stood in its place or anywhere
// in the folder is lost or changed, but a whole ranking that the new one replaced and killed
// saves' files; what could not be read is kept aside under data.dat.unreadable-*; the new file
// keeps the old one's permissions and never replaces a write-protected one.
inline const char* BrokenSave(const FolderShot& before, const FolderShot& after,
                              const std::string& path, const SaveEnd& end) {
  const bool placeKept = before.HasPlace && [&] {
    for (const auto& [p, id] : after.Ids)
      if (id == before.PlaceId && StartsWith(p, path + ".unreadable-")) return true;
    return false;
  }();
  if (end.Saved && !after.Final.IsRanking(end.Ranking))
    return "data.dat does not hold the ranking after a save";
  if (!end.Saved && !after.Final.SameAs(before.Final) && !after.Final.IsRanking(end.Ranking) &&
      !(!after.HasPlace && placeKept))
    return "a failed save left data.dat neither as it was nor the whole ranking";
  const bool replaced = after.Final.IsRanking(end.Ranking) && before.Final.IsFile() &&
                        before.Final.Bytes.size() >= kRecordsFileSize;
  for (const auto& [id, e] : before.Entries) {
    const auto now = after.Entries.find(id);
    if (now == after.Entries.end()) {
      if (replaced && id == before.Final.Id) continue;
      if (end.MayGo.count(e.Path)) continue;
      if (before.HasPlace && id == before.PlaceId) return "what stood in data.dat's place is lost";
      return "a file of the folder is lost";
    }
    if (now->second.Bytes != e.Bytes) return "a file of the folder was changed in place";
    if (now->second.Mode != e.Mode) return "a file of the folder changed its permissions";
  }
  for (const auto& [p, id] : after.Ids) {
    if (before.Entries.count(id)) continue;
    const std::string name = std::filesystem::path(p).filename().string();
    if (name.find(".saving-") != std::string::npos) {
      if (!end.RemoveFailed) return "a save left its new file behind";
    } else if (name != "data.dat" && name != "data.dat.lock" && name != "ranking.dat" &&
               !StartsWith(name, "data.dat.unreadable-")) {
      return "a save made a file of another name";
    }
  }
  if (const auto lock = after.Ids.find(path + ".lock");
      lock != after.Ids.end() && !before.Entries.count(lock->second)) {
    const mode_t m = after.Entries.at(lock->second).Mode;
    if (!S_ISREG(m) || (m & 0077) != 0) return "the lock is not a file of its owner's alone";
  }
  if (!end.Saved) return nullptr;
  if (!end.Kept.empty()) {
    if (!StartsWith(end.Kept, path + ".unreadable-"))
      return "the kept file's name does not say it was unreadable";
    const auto kept = after.Ids.find(end.Kept);
    if (kept == after.Ids.end() || !before.HasPlace || kept->second != before.PlaceId)
      return "the kept file is not what stood in data.dat's place";
  }
  const mode_t mode = after.Final.Mode & 07777;
  if (before.Final.IsFile() && end.Kept.empty()) {
    if ((before.Final.Mode & 0222) == 0) return "a write-protected ranking was replaced";
    if (mode != (before.Final.Mode & 07777)) return "the new file lost the old one's permissions";
  } else if (mode != NewFileMode()) {
    return "a new ranking file does not have a new file's permissions";
  }
  return nullptr;
}

// A load's rule: the arrays hold the first `read` bytes of the file, then zeros.
inline bool HoldsBytesRead(const int32_t (&times)[20], const int32_t (&levels)[20],
                           std::string_view file, size_t read) {
  if (read > file.size() || read > kRecordsFileSize) return false;
  int32_t t[20], l[20];
  DecodeRecords(std::span(reinterpret_cast<const uint8_t*>(file.data()), read), t, l);
  return std::memcmp(t, times, sizeof t) == 0 && std::memcmp(l, levels, sizeof l) == 0;
}
