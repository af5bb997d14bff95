#pragma once
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// A folder of this process for the files a harness writes, made on first use and removed at
// exit. In shared memory where there is some, so that the flushes of a save cost nothing.
inline const std::string& FuzzScratch() {
  // Kept to the very end of the process, past the static destructors, for the removal at exit.
  static const std::string* path = [] {
    struct stat st;
    auto* dir = new std::string(::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode)
                                    ? "/dev/shm"
                                    : std::filesystem::temp_directory_path().string());
    *dir += "/kyu-fuzz-XXXXXX";
    if (::mkdtemp(dir->data()) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(*path, ignored);
    });
    return dir;
  }();
  return *path;
}
