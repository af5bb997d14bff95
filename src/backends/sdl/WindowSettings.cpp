#include "backends/sdl/WindowSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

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

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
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
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  // Only a regular file: a fifo or a device there could block or never end.
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return {};
  }
  char buffer[kMaxFileSize + 1];
  size_t size = 0;
  ssize_t n = 0;
  while (size < sizeof buffer && (n = read(fd, buffer + size, sizeof buffer - size)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    size += static_cast<size_t>(n);
  }
  close(fd);
  const std::string_view text(buffer, size);
  if (n < 0 || size > kMaxFileSize || text.find('\0') != std::string_view::npos) return {};
  return ParseSettings(text);
}

bool SaveSettings(const std::string& path, const WindowSettings& settings) {
  if (path.empty() || !MakeFoldersFor(path)) return false;
  // A name of its own, so two games ending at once never write into one file.
  std::string temp = path + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  temp = name.data();
  bool ok = fchmod(fd, 0600) == 0 && WriteAll(fd, FormatSettings(settings)) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const std::string folder = path.substr(0, path.rfind('/'));
  const int dir = open(folder.empty() ? "/" : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}
