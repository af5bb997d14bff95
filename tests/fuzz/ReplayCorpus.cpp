#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/FileBytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Feeds every file of the corpus folder to the harness once; a broken rule aborts, a
// sanitizer report ends the run. An empty or missing folder is a failure: nothing was tested.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS-FOLDER\n", argv[0]);
    return 2;
  }
  std::error_code err;
  std::vector<std::filesystem::path> inputs;
  // Absolute, as a harness may change the current directory.
  const auto dir = std::filesystem::absolute(argv[1], err);
  for (const auto& e : std::filesystem::directory_iterator(dir, err))
    if (e.is_regular_file()) inputs.push_back(e.path());
  if (err || inputs.empty()) {
    std::fprintf(stderr, "no inputs in %s%s%s\n", argv[1], err ? ": " : "",
                 err ? err.message().c_str() : "");
    return 1;
  }
  std::sort(inputs.begin(), inputs.end());
  for (const auto& path : inputs) {
    const std::string bytes = ReadFileBytes(path);
    std::printf("%s (%zu bytes)\n", path.filename().c_str(), bytes.size());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  std::printf("%zu inputs replayed\n", inputs.size());
  return 0;
}
