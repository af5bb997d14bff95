#include "backends/web/PageFiles.h"

#include <cerrno>
#include <span>

#include "platform/BmpFile.h"
#include "platform/FileError.h"
#include "records/Records.h"

namespace {

// The name of the file at `path` in the page's folder.
std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::span<const uint8_t> BytesOf(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

}  // namespace

const std::string* PageFiles::Find(const std::string& path) const {
  const auto f = files_.find(NameOf(path));
  return f == files_.end() ? nullptr : &f->second;
}

// As the desktop refuses them: a missing file, one larger than any sheet, then the decoder's.
void PageFiles::LoadBmp(const std::string& path, const std::string& name, TBitmap& bitmap) {
  const std::string* bytes = Find(path);
  if (!bytes) throw FileError(ErrorReason::NotFound, ENOENT, name);
  if (static_cast<int64_t>(bytes->size()) > kMaxBmpFileBytes)
    throw FileError(ErrorReason::FileTooLarge, 0, name);
  DecodeBmp(*bytes, name, bitmap);
}

// As the file's load reads it: the arrays zero past what there is, a short file reported.
void PageFiles::LoadRecords(const std::string& path, int32_t (&times)[20], int32_t (&levels)[20]) {
  const std::string* bytes = Find(path);
  DecodeRecords(bytes ? BytesOf(*bytes) : std::span<const uint8_t>{}, times, levels);
  if (!bytes) throw FileError(ErrorReason::NotFound, ENOENT);
  if (bytes->size() < kRecordsFileSize) throw FileError(ErrorReason::PastEnd);
}

std::string PageFiles::SaveRecords(const std::string& path, int32_t (&times)[20],
                                   int32_t (&levels)[20],
                                   const std::function<void(bool reloaded)>& enter) {
  if (enter) {
    const std::string* now = Find(path);
    const bool whole = now && now->size() >= kRecordsFileSize;
    if (whole) DecodeRecords(BytesOf(*now), times, levels);
    enter(whole);
  }
  const auto encoded = EncodeRecords(times, levels);
  std::string bytes(encoded.begin(), encoded.end());
  const std::string* held = Find(path);
  if (held && *held == bytes) return {};
  // A refusal is reported once for each new ranking, not again at every goal after it.
  if (!store_(encoded.data(), encoded.size())) refused_ = true;
  files_[NameOf(path)] = std::move(bytes);
  return {};
}

bool PageFiles::StoreRefused() {
  const bool refused = refused_;
  refused_ = false;
  return refused;
}
