#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/FileError.h"
#include "presentation/Graphics.h"
#include "records/SystemFiles.h"

// Any bytes as gra.bmp, through the game's own start-up path: the file loaded as a file, then
// the sheet cut into tiles, title picture and banners. They must end in pictures or a
// FileError, never in a crash or a sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One file in memory, rewritten for each input and opened by its name as the game opens it.
  static const int fd = [] {
    const int f = ::memfd_create("gra.bmp", MFD_CLOEXEC);
    if (f < 0) std::abort();
    return f;
  }();
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (::ftruncate(fd, 0) != 0) std::abort();
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) std::abort();
    done += static_cast<size_t>(n);
  }
  Graphics gfx;
  SystemFiles files;
  try {
    LoadGraphics(gfx, files, path, nullptr);
  } catch (const FileError&) {
  }
  return 0;
}
