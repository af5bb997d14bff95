#include "backends/sdl/WindowSettings.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/SmallFile.h"

namespace {

// Far more than any file this program writes; a larger one is not ours.
constexpr size_t kMaxFileSize = 4096;

// A whole decimal number in [low, high], without sign, spaces or leading zeros beyond "0".
bool ParseNumber(std::string_view s, int low, int high, int* out) {
  if (s.empty() || s.size() > 3 || (s.size() > 1 && s[0] == '0')) return false;
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n < low || n > high) return false;
  *out = n;
  return true;
}

bool MakeFolder(const std::string& path) {
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// Creates every folder on the way to the file `path`.
bool MakeFoldersFor(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1))
    if (!MakeFolder(path.substr(0, slash))) return false;
  return true;
}

}  // namespace

std::string SettingsPath(const char* xdgConfigHome, const char* home) {
  if (xdgConfigHome && xdgConfigHome[0] == '/') return std::string(xdgConfigHome) + "/kyu/settings";
  if (home && home[0] == '/') return std::string(home) + "/.config/kyu/settings";
  return {};
}

WindowSettings ParseSettings(std::string_view text) {
  WindowSettings s;
  bool haveScale = false, haveFullScreen = false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0) return {};
    const std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
    int n = 0;
    if (key == "scale") {
      if (haveScale || !ParseNumber(value, 1, kMaxRememberedScale, &n)) return {};
      s.Scale = n;
      haveScale = true;
    } else if (key == "fullscreen") {
      if (haveFullScreen || !ParseNumber(value, 0, 1, &n)) return {};
      s.FullScreen = n == 1;
      haveFullScreen = true;
    }
  }
  return s;
}

std::string FormatSettings(const WindowSettings& settings) {
  std::string text;
  if (settings.Scale > 0) text += "scale=" + std::to_string(settings.Scale) + "\n";
  text += settings.FullScreen ? "fullscreen=1\n" : "fullscreen=0\n";
  return text;
}

WindowSettings LoadSettings(const std::string& path) {
  if (path.empty()) return {};
  // Only a plain file: a FIFO or a device there could block or never end.
  const SmallRead file = ReadSmallFile(path, kMaxFileSize);
  if (file.Error != 0 || file.NotPlain != 0 || file.TooLarge ||
      file.Bytes.find('\0') != std::string::npos)
    return {};
  return ParseSettings(file.Bytes);
}

bool SaveSettings(const std::string& path, const WindowSettings& settings) {
  if (path.empty() || !MakeFoldersFor(path)) return false;
  // A name of its own, so two games ending at once never write into one file; a failed flush of
  // the folder leaves the file in place all the same.
  return ReplaceFile(path, path + ".XXXXXX", 0600, FormatSettings(settings)).Renamed;
}
