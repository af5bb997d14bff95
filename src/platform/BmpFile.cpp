#include "platform/BmpFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/FileError.h"
#include "platform/SmallFile.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_THREAD_LOCALS
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiJpeg = 4;
constexpr uint32_t kBiPng = 5;

[[noreturn]] void Refuse(const std::string& name, ErrorReason reason, int errorCode = 0) {
  throw FileError(reason, errorCode, name);
}

// The sheet's reading of an error number where it differs from every file's.
ErrorReason ReasonOf(int e) {
  switch (e) {
    case ENOTDIR: return ErrorReason::NotFound;
    case EISDIR: return ErrorReason::IsFolder;
    case EIO: return ErrorReason::ReadFailed;
    case ENAMETOOLONG: return ErrorReason::NameTooLong;
    case ELOOP: return ErrorReason::LinkLoop;
    case ENOMEM: return ErrorReason::NoMemory;
    default: return SystemReason(e);
  }
}

// Little-endian fields read from a cursor that first asks whether there is room for them, so
// a short file is refused as truncated instead of being read past its end.
class ByteReader {
 public:
  ByteReader(std::string_view data, const std::string& name) : data_(data), name_(name) {}

  size_t Pos() const { return pos_; }
  bool Has(size_t n) const { return pos_ <= data_.size() && n <= data_.size() - pos_; }
  void Need(size_t n) const {
    if (!Has(n)) Refuse(name_, ErrorReason::Truncated);
  }
  void Seek(size_t pos) { pos_ = pos; }
  uint8_t U8() {
    Need(1);
    return static_cast<uint8_t>(data_[pos_++]);
  }
  uint16_t U16() {
    Need(2);
    const uint16_t lo = U8();
    return static_cast<uint16_t>(lo | U8() << 8);
  }
  uint32_t U32() {
    Need(4);
    const uint32_t lo = U16();
    return lo | uint32_t{U16()} << 16;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }

 private:
  std::string_view data_;
  const std::string& name_;
  size_t pos_ = 0;
};

// What the headers say, checked against the file before anything is decoded.
struct BmpLayout {
  int32_t Width = 0;
  int32_t Height = 0;  // negative for top-down rows
  int Bits = 0;
  uint32_t Compression = kBiRgb;
  uint32_t Masks[3] = {};
  size_t PaletteStart = 0;
  size_t PaletteEntrySize = 4;  // 3 in the OS/2 core format
  size_t PaletteEntries = 0;
  size_t PixelOffset = 0;
  size_t Stride = 0;
  size_t Rows = 0;
};

BmpLayout ReadLayout(std::string_view data, const std::string& name) {
  ByteReader r(data, name);
  if (!r.Has(2) || data[0] != 'B' || data[1] != 'M') Refuse(name, ErrorReason::NotBmp);
  r.Seek(10);
  BmpLayout b;
  b.PixelOffset = r.U32();
  const uint32_t headerSize = r.U32();
  if (headerSize != 12 && headerSize != 40 && headerSize != 52 && headerSize != 56 &&
      headerSize != 108 && headerSize != 124) {
    Refuse(name, ErrorReason::UnknownHeader);
  }
  r.Need(headerSize - 4);
  int planes = 0;
  uint32_t colorsUsed = 0;
  if (headerSize == 12) {
    b.Width = r.U16();
    b.Height = r.U16();
    planes = r.U16();
    b.Bits = r.U16();
    b.PaletteEntrySize = 3;
  } else {
    b.Width = r.I32();
    b.Height = r.I32();
    planes = r.U16();
    b.Bits = r.U16();
    b.Compression = r.U32();
    r.Seek(r.Pos() + 12);  // image size and resolution
    colorsUsed = r.U32();
    r.Seek(r.Pos() + 4);  // important colours
    if (headerSize >= 52) {
      for (uint32_t& m : b.Masks) m = r.U32();
    }
  }
  r.Seek(14 + headerSize);

  if (b.Compression == kBiRle8 || b.Compression == kBiRle4) Refuse(name, ErrorReason::Rle);
  if (b.Compression == kBiJpeg || b.Compression == kBiPng) Refuse(name, ErrorReason::Embedded);
  if (b.Compression != kBiRgb && b.Compression != kBiBitfields)
    Refuse(name, ErrorReason::Compression);
  if (b.Bits != 1 && b.Bits != 4 && b.Bits != 8 && b.Bits != 16 && b.Bits != 24 && b.Bits != 32) {
    Refuse(name, ErrorReason::BitCount);
  }
  if (b.Compression == kBiBitfields && b.Bits != 16 && b.Bits != 32)
    Refuse(name, ErrorReason::BadMasks);
  if (planes != 1) Refuse(name, ErrorReason::Planes);
  if (b.Width == 0 || b.Height == 0) Refuse(name, ErrorReason::ZeroSize);
  if (b.Width < 0) Refuse(name, ErrorReason::NegativeWidth);
  const int64_t w = b.Width;
  const int64_t h = std::abs(int64_t{b.Height});
  if (w > kMaxBmpSide || h > kMaxBmpSide || w * h > kMaxBmpPixels)
    Refuse(name, ErrorReason::TooLarge);

  if (headerSize == 40 && b.Compression == kBiBitfields) {
    for (uint32_t& m : b.Masks) m = r.U32();
  }
  const size_t headerEnd = r.Pos();
  if (b.PixelOffset < headerEnd) Refuse(name, ErrorReason::BadPixelOffset);
  if (b.Bits <= 8) {
    // The palette runs from the headers to the pixel data; some writers keep only the
    // entries they use there without saying so in the colour count.
    const size_t full = size_t{1} << b.Bits;
    const size_t declared = colorsUsed == 0 ? full : std::min<size_t>(colorsUsed, full);
    const size_t room = (b.PixelOffset - headerEnd) / b.PaletteEntrySize;
    b.PaletteStart = headerEnd;
    b.PaletteEntries = std::min(declared, room);
    r.Need(b.PaletteEntries * b.PaletteEntrySize);
    if (b.PaletteEntries == 0) Refuse(name, ErrorReason::NoPalette);
  }

  b.Stride = static_cast<size_t>((w * b.Bits + 31) / 32 * 4);
  b.Rows = b.Stride * static_cast<size_t>(h);
  r.Seek(b.PixelOffset);
  r.Need(b.Rows);
  return b;
}

// The decoder would show an index past the palette's end as whatever its table held before.
void CheckPaletteIndices(std::string_view data, const BmpLayout& b, const std::string& name) {
  if (b.PaletteEntries >= size_t{1} << b.Bits) return;
  const auto* rows = reinterpret_cast<const uint8_t*>(data.data()) + b.PixelOffset;
  const int height = std::abs(b.Height);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = rows + static_cast<size_t>(y) * b.Stride;
    for (int x = 0; x < b.Width; ++x) {
      size_t index = 0;
      if (b.Bits == 8) {
        index = row[x];
      } else if (b.Bits == 4) {
        index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15u;
      } else {
        index = (row[x >> 3] >> (7 - (x & 7))) & 1u;
      }
      if (index >= b.PaletteEntries) Refuse(name, ErrorReason::BadIndex);
    }
  }
}

void Put16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8 & 0xFF));
}

void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

void PutFileHeaders(std::string& out, int32_t width, int32_t height, int bits, uint32_t compression,
                    size_t extra, size_t rows) {
  const size_t offset = 14 + 40 + extra;
  out.reserve(offset + rows);
  out += "BM";
  Put32(out, static_cast<uint32_t>(offset + rows));
  Put32(out, 0);
  Put32(out, static_cast<uint32_t>(offset));
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width));
  Put32(out, static_cast<uint32_t>(height));
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(bits));
  Put32(out, compression);
  Put32(out, static_cast<uint32_t>(rows));
  Put32(out, 2835);  // 72 dpi in pixels per metre
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
}

// The picture restated with a plain 40-byte header, exact offsets and a four-byte palette:
// the decoder misreads OS/2 core palettes and the masks of 56-byte headers, and refuses
// 52-byte headers and a gap before the pixels of a picture without palette.
std::string Normalize(std::string_view data, const BmpLayout& b) {
  const bool masks = b.Compression == kBiBitfields;
  const size_t extra = (masks ? 12 : 0) + b.PaletteEntries * 4;
  std::string out;
  PutFileHeaders(out, b.Width, b.Height, b.Bits, b.Compression, extra, b.Rows);
  if (masks) {
    for (uint32_t m : b.Masks) Put32(out, m);
  }
  for (size_t i = 0; i < b.PaletteEntries; ++i) {
    out.append(data.substr(b.PaletteStart + i * b.PaletteEntrySize, 3));
    out.push_back('\0');
  }
  out.append(data.substr(b.PixelOffset, b.Rows));
  return out;
}

struct StbFree {
  void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

// Uncompressed 24-bit rows need no decoder: each pixel is its three bytes, blue first. The
// game's own sheet is such a file: read so, its decode at start-up takes a quarter of the
// instructions it took through the decoder.
void DecodeRgb24(std::string_view data, const BmpLayout& b, TBitmap& bitmap) {
  const int height = std::abs(b.Height);
  TBitmap out(b.Width, height, bitmap.Canvas.Glyphs());
  const auto* rows = reinterpret_cast<const uint8_t*>(data.data()) + b.PixelOffset;
  uint32_t* px = out.Canvas.Pixels();
  for (int y = 0; y < height; ++y) {
    // Bottom-up unless the height is negative.
    const uint8_t* in = rows + static_cast<size_t>(b.Height > 0 ? height - 1 - y : y) * b.Stride;
    uint32_t* row = px + static_cast<size_t>(y) * static_cast<size_t>(b.Width);
    for (int x = 0; x < b.Width; ++x, in += 3)
      row[x] = uint32_t{in[2]} << 16 | uint32_t{in[1]} << 8 | in[0];
  }
  bitmap = std::move(out);
}

// Every other layout, through the decoder. Kept out of the caller: the browser compiles a
// function when it is first called, and the game's own sheet never comes this way.
[[gnu::noinline]] void DecodeThroughStb(std::string_view data, const BmpLayout& layout,
                                        const std::string& name, TBitmap& bitmap) {
  if (layout.Bits <= 8) CheckPaletteIndices(data, layout, name);
  const std::string plain = Normalize(data, layout);

  int w = 0;
  int h = 0;
  int channels = 0;
  std::unique_ptr<stbi_uc, StbFree> rgb(
      stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(plain.data()),
                            static_cast<int>(plain.size()), &w, &h, &channels, 3));
  if (!rgb) {
    const char* why = stbi_failure_reason();
    if (why && std::strcmp(why, "outofmem") == 0) Refuse(name, ErrorReason::NoMemory);
    if (why && std::strcmp(why, "bad masks") == 0) Refuse(name, ErrorReason::BadMasks);
    Refuse(name, ErrorReason::Corrupt);
  }

  bitmap = TBitmap(w, h, bitmap.Canvas.Glyphs());
  uint32_t* out = bitmap.Canvas.Pixels();
  const stbi_uc* in = rgb.get();
  const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
  for (size_t i = 0; i < count; ++i, in += 3) {
    out[i] = uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
  }
}

}  // namespace

void DecodeBmp(std::string_view data, const std::string& name, TBitmap& bitmap) {
  const BmpLayout layout = ReadLayout(data, name);
  if (layout.Bits == 24 && layout.Compression == kBiRgb) {
    DecodeRgb24(data, layout, bitmap);
    return;
  }
  DecodeThroughStb(data, layout, name, bitmap);
}

void LoadBmpFile(const std::string& path, const std::string& name, TBitmap& bitmap,
                 const FileCalls& calls) {
  const SmallRead file =
      ReadSmallFile(path, static_cast<size_t>(kMaxBmpFileBytes), PastLimit::TooLarge, calls);
  if (file.Error != 0) Refuse(name, ReasonOf(file.Error), file.Error);
  if (file.NotPlain == S_IFDIR) Refuse(name, ErrorReason::IsFolder, EISDIR);
  if (file.NotPlain != 0) Refuse(name, ErrorReason::NotPlain);
  if (file.TooLarge) Refuse(name, ErrorReason::FileTooLarge);
  DecodeBmp(file.Bytes, name, bitmap);
}

std::string EncodeBmp24(const TBitmap& bitmap) {
  const int w = bitmap.Width();
  const int h = bitmap.Height();
  const size_t stride = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
  const size_t rows = stride * static_cast<size_t>(h);
  std::string out;
  PutFileHeaders(out, w, h, 24, kBiRgb, 0, rows);
  const uint32_t* px = bitmap.Canvas.Pixels();
  for (int y = h - 1; y >= 0; --y) {
    const uint32_t* row = px + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      out.push_back(static_cast<char>(row[x] & 0xFF));
      out.push_back(static_cast<char>(row[x] >> 8 & 0xFF));
      out.push_back(static_cast<char>(row[x] >> 16 & 0xFF));
    }
    out.append(stride - static_cast<size_t>(w) * 3, '\0');
  }
  return out;
}
