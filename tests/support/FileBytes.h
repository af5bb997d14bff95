#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <string_view>

// A file's bytes, "" where it cannot be opened. Opened without blocking, so a path that turns
// out a FIFO or a device reads as what it holds now instead of hanging the test or the harness.
inline std::string ReadFileBytes(const std::string& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return bytes;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return bytes;
}

// Replaces the file's bytes with `bytes`; false when it could not be written whole.
inline bool WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}
