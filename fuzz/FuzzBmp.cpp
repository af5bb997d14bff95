#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/BmpFile.h"
#include "platform/FileError.h"

// Any bytes must end in a picture or a FileError, never in a crash or a sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBitmap bitmap;
  try {
    DecodeBmp(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.bmp", bitmap);
  } catch (const FileError&) {
  }
  return 0;
}
