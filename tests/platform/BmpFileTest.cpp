/*
 * Checks BMP decoding, 24-bit encoding and the wording of file errors. BuildBmp turns a Variant
 * and a small known picture into file bytes, and the decoding tests compare what DecodeBmp makes
 * of them with that same picture. The refusal tests patch single header fields of a good file, or
 * put odd things on disk, and expect a FileError with a given reason and text. One table,
 * Variants, feeds both the layout test and the random damage test, so a layout added there is
 * covered by both. The disk tests share a folder per process that is made before and removed after
 * each test.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/BmpFile.h"
#include "platform/FileError.h"
#include "platform/Glyphs.h"
#include "platform/SmallFile.h"
#include "support/FileBytes.h"
#include "support/Watchdog.h"

// A reason in a failed expectation, shown with its words.
void PrintTo(ErrorReason r, std::ostream* os) {
  *os << static_cast<int>(r) << " (" << ErrorText(r, true) << ")";
}

namespace {

constexpr uint32_t kRgb = 0;
constexpr uint32_t kBitfields = 3;

// Colours whose channels are all 0 or 255, so every depth and mask layout holds them exactly.
constexpr std::array<TColor, 8> kColours = {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF,
                                            0xFFFF00, 0x00FFFF, 0xFF00FF, 0x000000};
constexpr int kW = 5;  // odd, so every depth pads its rows
constexpr int kH = 3;

// Mixes x and y so that neighbouring pixels and successive rows differ, which makes a flipped or
// shifted picture show. With eight colours the top row is 1, 4, 7, 2, 5 and the next one 6, 1, 4,
// 7, 2; with two the rows alternate 1, 0, 1, 0, 1 and 0, 1, 0, 1, 0.
int ColourIndex(int x, int y, int colours) { return (x * 3 + y * 5 + 1) % colours; }

// The picture every variant holds: two colours for 1 bit, eight for the rest.
std::vector<TColor> Picture(int bits) {
  // One bit can only name palette entries 0 and 1, so the picture must keep to the first two
  // colours there.
  const int n = bits == 1 ? 2 : 8;
  std::vector<TColor> p;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) p.push_back(kColours[ColourIndex(x, y, n)]);
  return p;
}

// Copies the pixels as one run of width times height, top row first, which is the order Picture
// fills and so allows a plain vector comparison.
std::vector<TColor> PixelsOf(const TBitmap& b) {
  return std::vector<TColor>(b.Canvas.Pixels(), b.Canvas.Pixels() + b.Width() * b.Height());
}

// Appends the low 16 bits, low byte first as BMP stores its numbers; higher bits of v are dropped.
void Put16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8 & 0xFF));
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
// Overwrites bytes in place and never grows the string, so at + 1 must already lie inside it;
// Set32 likewise needs four bytes from at.
void Set16(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8 & 0xFF);
}
void Set32(std::string& s, size_t at, uint32_t v) {
  Set16(s, at, v & 0xFFFF);
  Set16(s, at + 2, v >> 16);
}
uint32_t Get32(const std::string& s, size_t at) {
  uint32_t v = 0;
  // Goes from the highest byte down, so 36 00 00 00 reads as 0x36, or 54. The cast to uint8_t
  // keeps a byte of 0x80 or more from being sign-extended over the bits already gathered.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

// One way an image editor lays out a BMP.
struct Variant {
  const char* Name;
  // Picks the header's form: 12 is the core header with 16-bit sizes and 3-byte palette entries,
  // and the larger ones share the 40-byte start and append fields to it.
  int HeaderSize = 40;
  int Bits = 24;
  uint32_t Compression = kRgb;
  std::array<uint32_t, 3> Masks = {};  // red, green, blue; implied 555 or 8:8:8 when empty
  // Must stay false with a 12-byte header: BuildBmp has no sign to write there, yet would still
  // store the rows top first, and the picture would read upside down.
  bool TopDown = false;
  uint32_t PaletteEntries = 0;  // 0: the full 2^bits, written with a zero colour count
  size_t Gap = 0;               // unused bytes before the pixel data
};

// Sets a channel's whole mask as soon as the channel is not 0, which is exact only for channels of
// 0 or 255. For example 0xFFFF00 under the 565 masks gives 0xF800 | 0x7E0 = 0xFFE0. A picture with
// in-between shades would need real scaling here.
uint32_t Pack(TColor c, const std::array<uint32_t, 3>& masks) {
  uint32_t v = 0;
  for (int ch = 0; ch < 3; ++ch) {
    if ((c >> (16 - 8 * ch) & 0xFF) != 0) v |= masks[ch];
  }
  return v;
}

// Writes `picture` (kW x kH) in the layout `v` describes.
std::string BuildBmp(const Variant& v, const std::vector<TColor>& picture) {
  const bool core = v.HeaderSize == 12;
  std::array<uint32_t, 3> masks = v.Masks;
  // Only the red mask is looked at, so a Variant sets either all three masks or none.
  if (masks[0] == 0) {
    masks = v.Bits == 16 ? std::array<uint32_t, 3>{0x7C00, 0x3E0, 0x1F}
                         : std::array<uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
  }
  std::vector<TColor> palette;
  if (v.Bits <= 8) {
    // A count of 0 stands for the full table: 2, 16 or 256 entries for 1, 4 or 8 bits.
    const size_t n = v.PaletteEntries ? v.PaletteEntries : size_t{1} << v.Bits;
    for (size_t i = 0; i < n; ++i) {
      // The picture's colours come first, so an entry's position equals its index in kColours.
      // Entries from 8 on are filler; their product can exceed 24 bits, but only its low three
      // bytes are written.
      palette.push_back(i < kColours.size() ? kColours[i] : 0x102030 * static_cast<TColor>(i));
    }
  }
  // Rounds a row up to whole 4-byte units. Five pixels of 24 bits are 120 bits, so (120 + 31) / 32
  // * 4 = 16 bytes, one of them padding; at 1 bit it is 4 bytes, three of them padding.
  const size_t stride = (static_cast<size_t>(kW) * v.Bits + 31) / 32 * 4;
  // With a 40-byte header the masks follow as 12 separate bytes; headers of 52 bytes or more hold
  // them inside, so adding them again would push the palette and pixels off their place.
  const bool trailingMasks = v.HeaderSize == 40 && v.Compression == kBitfields;
  // Has to match byte for byte what is appended below, since the decoder finds the pixels through
  // it. The 8-bit layout with 8 entries and a gap of 12 gives 14 + 40 + 8 * 4 + 12 = 98.
  const size_t offset =
      14 + v.HeaderSize + (trailingMasks ? 12 : 0) + palette.size() * (core ? 3 : 4) + v.Gap;

  std::string s = "BM";
  Put32(s, static_cast<uint32_t>(offset + stride * kH));
  Put32(s, 0);
  Put32(s, static_cast<uint32_t>(offset));
  Put32(s, static_cast<uint32_t>(v.HeaderSize));
  if (core) {
    Put16(s, kW);
    Put16(s, kH);
    Put16(s, 1);
    Put16(s, static_cast<uint32_t>(v.Bits));
  } else {
    Put32(s, kW);
    // A negative height marks rows stored from the top; -3 goes out as 0xFFFFFFFD.
    Put32(s, static_cast<uint32_t>(v.TopDown ? -kH : kH));
    Put16(s, 1);
    Put16(s, static_cast<uint32_t>(v.Bits));
    Put32(s, v.Compression);
    Put32(s, static_cast<uint32_t>(stride * kH));
    Put32(s, 2835);
    Put32(s, 2835);
    // Written as given, so 0 reaches the decoder and it has to work out the full palette size from
    // the bit count.
    Put32(s, v.PaletteEntries);
    Put32(s, 0);
    if (v.HeaderSize >= 52) {
      for (uint32_t m : masks) Put32(s, m);
    }
    // The fourth mask is for alpha. It is set only for a 32-bit layout without masks of its own,
    // where the pixels' top byte is still written as 0, so the test also shows that a zero alpha
    // does not change the colours read.
    if (v.HeaderSize >= 56) Put32(s, v.Bits == 32 && v.Masks[0] == 0 ? 0xFF000000u : 0u);
    if (v.HeaderSize >= 108) Put32(s, 0x73524742);  // sRGB
    // Fills the rest of a V4 or V5 header with zeros. For a 40-byte header the string is already
    // 54 bytes long and nothing changes.
    s.resize(14 + static_cast<size_t>(v.HeaderSize), '\0');
    if (v.HeaderSize == 124) Set32(s, 14 + 108, 4);  // rendering intent
  }
  if (trailingMasks) {
    for (uint32_t m : masks) Put32(s, m);
  }
  for (TColor c : palette) {
    s.push_back(static_cast<char>(c & 0xFF));
    s.push_back(static_cast<char>(c >> 8 & 0xFF));
    s.push_back(static_cast<char>(c >> 16 & 0xFF));
    if (!core) s.push_back('\0');
  }
  // The filler is not zero and matches none of the picture's colours, so a decoder that reads
  // pixels straight after the headers instead of at the stored offset gives a wrong picture.
  s.append(v.Gap, '\x5A');

  for (int r = 0; r < kH; ++r) {
    // Bottom-up files start with the last row: r = 0 takes y = 2, and r = 2 takes y = 0.
    const int y = v.TopDown ? r : kH - 1 - r;
    std::string row;
    uint32_t bitBuffer = 0;
    int bitCount = 0;
    for (int x = 0; x < kW; ++x) {
      const TColor c = picture[static_cast<size_t>(y) * kW + x];
      if (v.Bits <= 8) {
        // The colour must be in the palette; otherwise find gives the end and the index is one
        // past the last entry. Picture keeps to this by using two colours at 1 bit and eight above
        // that.
        const auto index =
            static_cast<uint32_t>(std::find(palette.begin(), palette.end(), c) - palette.begin());
        // Earlier pixels move to the higher bits, so the leftmost pixel ends up in the top bits of
        // the byte. As 1, 4 and 8 all divide 8, the count meets 8 exactly and no pixel is split
        // over two bytes.
        bitBuffer = bitBuffer << v.Bits | index;
        bitCount += v.Bits;
        if (bitCount == 8) {
          row.push_back(static_cast<char>(bitBuffer));
          bitBuffer = 0;
          bitCount = 0;
        }
      } else if (v.Bits == 24) {
        row.push_back(static_cast<char>(c & 0xFF));
        row.push_back(static_cast<char>(c >> 8 & 0xFF));
        row.push_back(static_cast<char>(c >> 16 & 0xFF));
      } else if (v.Bits == 16) {
        Put16(row, Pack(c, masks));
      } else {
        Put32(row, Pack(c, masks));
      }
    }
    // Moves a part-filled byte up so its pixels start at the top bit. The 1-bit row 1, 0, 1, 0, 1
    // is 0x15 with 5 bits and becomes 0x15 << 3 = 0xA8.
    if (bitCount > 0) row.push_back(static_cast<char>(bitBuffer << (8 - bitCount)));
    row.resize(stride, '\0');
    s += row;
  }
  return s;
}

// Decodes into a fresh bitmap and lets a FileError pass through to the test.
TBitmap Decode(const std::string& bytes) {
  TBitmap b;
  DecodeBmp(bytes, "gra.bmp", b);
  return b;
}

// A missing fixture is recorded as a failure with its name but does not stop the caller, which
// goes on with empty bytes.
std::string ReadFixture(const std::string& name) {
  const std::string bytes = ReadFileBytes(std::string(KYU_BMP_FIXTURES) + "/" + name);
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

const std::vector<Variant>& Variants() {
  // Built once and shared. Fields left out keep Variant's defaults: a 40-byte header, 24 bits, no
  // compression and rows from the bottom up.
  static const std::vector<Variant> v = {
      {.Name = "1-bit palette", .Bits = 1},
      {.Name = "4-bit palette", .Bits = 4},
      {.Name = "8-bit palette", .Bits = 8},
      {.Name = "8-bit palette of 8 entries", .Bits = 8, .PaletteEntries = 8},
      {.Name = "4-bit palette, top-down", .Bits = 4, .TopDown = true},
      {.Name = "16-bit implied 555", .Bits = 16},
      {.Name = "16-bit 555 bitfields",
       .Bits = 16,
       .Compression = kBitfields,
       .Masks = {0x7C00, 0x3E0, 0x1F}},
      {.Name = "16-bit 565 bitfields",
       .Bits = 16,
       .Compression = kBitfields,
       .Masks = {0xF800, 0x7E0, 0x1F}},
      {.Name = "24-bit", .Bits = 24},
      {.Name = "24-bit, top-down", .Bits = 24, .TopDown = true},
      {.Name = "24-bit with a gap before the pixels", .Bits = 24, .Gap = 16},
      {.Name = "8-bit with a gap after the palette", .Bits = 8, .PaletteEntries = 8, .Gap = 12},
      {.Name = "32-bit BI_RGB", .Bits = 32},
      {.Name = "32-bit bitfields BGRX",
       .Bits = 32,
       .Compression = kBitfields,
       .Masks = {0xFF0000, 0xFF00, 0xFF}},
      {.Name = "32-bit bitfields RGBX",
       .Bits = 32,
       .Compression = kBitfields,
       .Masks = {0xFF, 0xFF00, 0xFF0000}},
      {.Name = "32-bit bitfields, top-down",
       .Bits = 32,
       .Compression = kBitfields,
       .Masks = {0xFF000000, 0xFF0000, 0xFF00},
       .TopDown = true},
      {.Name = "52-byte header 565",
       .HeaderSize = 52,
       .Bits = 16,
       .Compression = kBitfields,
       .Masks = {0xF800, 0x7E0, 0x1F}},
      {.Name = "56-byte header 32-bit bitfields",
       .HeaderSize = 56,
       .Bits = 32,
       .Compression = kBitfields,
       .Masks = {0xFF000000, 0xFF0000, 0xFF00}},
      {.Name = "V4 header 24-bit", .HeaderSize = 108, .Bits = 24},
      {.Name = "V4 header 32-bit bitfields",
       .HeaderSize = 108,
       .Bits = 32,
       .Compression = kBitfields,
       .Masks = {0xFF0000, 0xFF00, 0xFF}},
      {.Name = "V4 header 32-bit BI_RGB", .HeaderSize = 108, .Bits = 32},
      {.Name = "V5 header 565",
       .HeaderSize = 124,
       .Bits = 16,
       .Compression = kBitfields,
       .Masks = {0xF800, 0x7E0, 0x1F}},
      {.Name = "V5 header 8-bit, top-down", .HeaderSize = 124, .Bits = 8, .TopDown = true},
      {.Name = "OS/2 core 1-bit", .HeaderSize = 12, .Bits = 1},
      {.Name = "OS/2 core 4-bit", .HeaderSize = 12, .Bits = 4},
      {.Name = "OS/2 core 8-bit", .HeaderSize = 12, .Bits = 8},
      {.Name = "OS/2 core 24-bit", .HeaderSize = 12, .Bits = 24},
  };
  return v;
}

TEST(DecodeBmp, EveryLayoutGivesTheSamePixels) {
  for (const Variant& v : Variants()) {
    SCOPED_TRACE(v.Name);
    const std::vector<TColor> picture = Picture(v.Bits);
    TBitmap b;
    // The error is caught inside the loop so that one refused layout is reported under its name
    // and the others are still tried.
    try {
      b = Decode(BuildBmp(v, picture));
    } catch (const FileError& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    EXPECT_EQ(b.Width(), kW);
    EXPECT_EQ(b.Height(), kH);
    EXPECT_EQ(PixelsOf(b), picture);
  }
}

// BuildBmp and DecodeBmp could share one wrong idea of the format and still agree. These files do
// not come from BuildBmp, so they break that circle.
TEST(DecodeBmp, FilesFromAnotherWriterGiveTheirPictures) {
  constexpr TColor R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF;
  // Two rows of three pixels, top row first. The 1-bit file can hold only two colours and
  // therefore has its own expected list below.
  const std::vector<TColor> threeColours = {R, G, W, W, W, B};
  const struct {
    const char* File;
    std::vector<TColor> Pixels;
  } cases[] = {
      {"core-1bit.bmp", {R, B, R, R, R, B}}, {"core-4bit.bmp", threeColours},
      {"info-4bit.bmp", threeColours},       {"info-24bit.bmp", threeColours},
      {"v5-565.bmp", threeColours},          {"v5-argb.bmp", threeColours},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    TBitmap b;
    try {
      b = Decode(ReadFixture(c.File));
    } catch (const FileError& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(b.Height(), 2);
    EXPECT_EQ(PixelsOf(b), c.Pixels);
  }
}

TEST(DecodeBmp, KeepsTheBitmapsGlyphSource) {
  struct NoGlyphs : GlyphSource {
    const Glyph& GetGlyph(char32_t, int) override { return glyph; }
    Glyph glyph;
  } glyphs;
  // Starts at 1 x 1 so that decoding must resize the bitmap to 5 x 3; the glyph pointer has to
  // outlive that change.
  TBitmap b(1, 1, &glyphs);
  DecodeBmp(BuildBmp({.Name = "24-bit"}, Picture(24)), "gra.bmp", b);
  EXPECT_EQ(b.Width(), kW);
  EXPECT_EQ(b.Canvas.Glyphs(), &glyphs);
}

TEST(DecodeBmp, RefusesWhatItCannotShowAndLeavesTheBitmapAlone) {
  const std::string rgb = BuildBmp({.Name = "24-bit"}, Picture(24));
  const std::string pal8 = BuildBmp({.Name = "8-bit", .Bits = 8, .PaletteEntries = 8}, Picture(8));
  const std::string pal8Full = BuildBmp({.Name = "8-bit", .Bits = 8}, Picture(8));
  const std::string field32 = BuildBmp({.Name = "32-bit bitfields",
                                        .Bits = 32,
                                        .Compression = kBitfields,
                                        .Masks = {0xFF0000, 0xFF00, 0xFF}},
                                       Picture(32));
  // Takes the string by value, so each case patches its own copy and the good files stay as they
  // were. A width of 2 is needed for planes at 26 and bit count at 28: a 4-byte write there would
  // also change the field that follows.
  const auto with = [](std::string s, size_t at, uint32_t v, int width = 4) {
    if (width == 2) {
      Set16(s, at, v);
    } else {
      Set32(s, at, v);
    }
    return s;
  };
  const auto cut = [](const std::string& s, size_t n) { return s.substr(0, n); };
  // A one-colour picture whose first pixel byte is `byte`, naming an index past the palette.
  const auto badIndex = [](int bits, uint32_t entries, uint8_t byte) {
    // Every pixel is white, index 0, which is valid even in a palette of one entry, so the patched
    // byte alone causes the refusal.
    std::string t = BuildBmp({.Name = "", .Bits = bits, .PaletteEntries = entries},
                             std::vector<TColor>(kW * kH, kColours[0]));
    // Byte 10 holds the pixel offset, so this is the first byte of the first stored row. With 4
    // bits 0x03 names entries 0 and 3, and 3 is past a palette of 0 to 2; with 1 bit 0x08 sets
    // only the fifth pixel, the last one inside the width.
    t[Get32(t, 10)] = static_cast<char>(byte);
    return t;
  };
  // The patched places are 10 for the pixel offset, 14 header size, 18 width, 22 height, 26
  // planes, 28 bit count, 30 compression, and 54 and 58 for the red and green masks after a
  // 40-byte header. In the last case the offset 14 + 40 + 4 * 4 = 70 leaves room for 4 palette
  // entries, and the bytes then read as pixels are the rest of the palette, beginning 00 FF FF,
  // where 255 is past entry 3.
  const struct {
    const char* Case;
    std::string Bytes;
    ErrorReason Reason;
  } cases[] = {
      {"empty", "", ErrorReason::NotBmp},
      {"a PNG", "\x89PNG\r\n\x1a\n" + rgb.substr(8), ErrorReason::NotBmp},
      {"only the signature", "BM", ErrorReason::Truncated},
      {"file header cut", cut(rgb, 13), ErrorReason::Truncated},
      {"info header cut", cut(rgb, 40), ErrorReason::Truncated},
      {"palette cut", cut(pal8, 14 + 40 + 10), ErrorReason::Truncated},
      {"last row cut", cut(rgb, rgb.size() - 1), ErrorReason::Truncated},
      {"pixel offset past the end", with(rgb, 10, 1 << 20), ErrorReason::Truncated},
      {"64-byte header", with(rgb, 14, 64), ErrorReason::UnknownHeader},
      {"zero header size", with(rgb, 14, 0), ErrorReason::UnknownHeader},
      {"zero width", with(rgb, 18, 0), ErrorReason::ZeroSize},
      {"zero height", with(rgb, 22, 0), ErrorReason::ZeroSize},
      {"negative width", with(rgb, 18, static_cast<uint32_t>(-5)), ErrorReason::NegativeWidth},
      {"wide", with(rgb, 18, kMaxBmpSide + 1), ErrorReason::TooLarge},
      {"tall, top-down", with(rgb, 22, static_cast<uint32_t>(-(kMaxBmpSide + 1))),
       ErrorReason::TooLarge},
      {"most negative height", with(rgb, 22, static_cast<uint32_t>(INT32_MIN)),
       ErrorReason::TooLarge},
      {"too many pixels", with(with(rgb, 18, 4097), 22, 4097), ErrorReason::TooLarge},
      {"RLE8", with(pal8, 30, 1), ErrorReason::Rle},
      {"RLE4", with(with(pal8, 28, 4, 2), 30, 2), ErrorReason::Rle},
      {"embedded JPEG", with(rgb, 30, 4), ErrorReason::Embedded},
      {"embedded PNG", with(rgb, 30, 5), ErrorReason::Embedded},
      {"alpha bitfields", with(field32, 30, 6), ErrorReason::Compression},
      {"compression 99", with(rgb, 30, 99), ErrorReason::Compression},
      {"2 bits", with(pal8, 28, 2, 2), ErrorReason::BitCount},
      {"0 bits", with(rgb, 28, 0, 2), ErrorReason::BitCount},
      {"24-bit bitfields", with(rgb, 30, 3), ErrorReason::BadMasks},
      {"empty red mask", with(field32, 54, 0), ErrorReason::BadMasks},
      {"16-bit wide green mask", with(field32, 58, 0xFFFF00), ErrorReason::BadMasks},
      {"no planes", with(rgb, 26, 0, 2), ErrorReason::Planes},
      {"pixel offset inside the header", with(rgb, 10, 20), ErrorReason::BadPixelOffset},
      {"bitfield masks over the pixels", with(field32, 10, 54), ErrorReason::BadPixelOffset},
      {"no palette", with(pal8Full, 10, 54), ErrorReason::NoPalette},
      {"8-bit index past 8 entries", badIndex(8, 8, 200), ErrorReason::BadIndex},
      {"4-bit index past 3 entries", badIndex(4, 3, 0x03), ErrorReason::BadIndex},
      {"1-bit index past 1 entry", badIndex(1, 1, 0x08), ErrorReason::BadIndex},
      {"palette shortened by the pixel offset", with(pal8Full, 10, 14 + 40 + 4 * 4),
       ErrorReason::BadIndex},
  };
  // What the box says after "gra.bmp を読み込めません: " for each refusal.
  using R = ErrorReason;
  const std::map<ErrorReason, std::string> words = {
      {R::NotBmp, "ビットマップ画像ではありません"},
      {R::Truncated, "ファイルが壊れています（途中で切れています）"},
      {R::UnknownHeader, "対応していない形式のビットマップです"},
      {R::Rle, "RLE 圧縮のビットマップには対応していません"},
      {R::Embedded, "JPEG や PNG を埋め込んだビットマップには対応していません"},
      {R::Compression, "対応していない圧縮形式のビットマップです"},
      {R::BitCount, "対応していない色数のビットマップです"},
      {R::BadMasks, "ファイルが壊れています（色のビット配置が正しくありません）"},
      {R::Planes, "ファイルが壊れています（プレーン数が 1 ではありません）"},
      {R::ZeroSize, "画像の幅か高さが 0 です"},
      {R::NegativeWidth, "ファイルが壊れています（画像の幅が負です）"},
      {R::TooLarge, "画像が大きすぎます"},
      {R::BadPixelOffset, "ファイルが壊れています（画素データの位置が正しくありません）"},
      {R::NoPalette, "ファイルが壊れています（パレットがありません）"},
      {R::BadIndex, "ファイルが壊れています（パレットにない色番号があります）"},
  };
  // Gathers the reasons really raised, so that the loop at the end can fail for a text in the
  // table that no case brings about.
  std::set<ErrorReason> met;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    // A size no case would produce; finding it again after the refusal shows that DecodeBmp did
    // not resize the bitmap before it threw.
    TBitmap b(7, 7);
    try {
      DecodeBmp(c.Bytes, "gra.bmp", b);
      ADD_FAILURE() << "accepted";
    } catch (const FileError& e) {
      EXPECT_EQ(e.Reason, c.Reason);
      EXPECT_EQ(e.File, "gra.bmp");
      met.insert(e.Reason);
      const auto w = words.find(e.Reason);
      if (w != words.end()) {
        EXPECT_EQ(e.what(), "gra.bmp を読み込めません: " + w->second);
      }
    }
    EXPECT_EQ(b.Width(), 7);
    EXPECT_EQ(b.Height(), 7);
  }
  for (const auto& [reason, text] : words)
    EXPECT_TRUE(met.count(reason)) << "no case says " << text;
}

TEST(DecodeBmp, DamagedFilesGiveAPictureOrAFileError) {
  // The fixed seed gives the same damage on every run, so a failure can be repeated.
  std::mt19937 gen(20240611);
  for (const Variant& v : Variants()) {
    const std::string good = BuildBmp(v, Picture(v.Bits));
    for (int round = 0; round < 200; ++round) {
      std::string bytes = good;
      const int flips = 1 + static_cast<int>(gen() % 6);
      for (int i = 0; i < flips; ++i) {
        // Mostly the headers, where a wrong value does harm.
        const size_t span = gen() % 4 == 0 ? bytes.size() : std::min<size_t>(bytes.size(), 70);
        bytes[gen() % span] = static_cast<char>(gen());
      }
      // About a third of the files are also cut, to anything from 0 bytes to their full length;
      // the resize never makes them longer.
      if (gen() % 3 == 0) bytes.resize(gen() % (bytes.size() + 1));
      TBitmap b;
      // Both outcomes are allowed, but a picture must have a real size, and an exception of
      // another type is not caught here and fails the test.
      try {
        DecodeBmp(bytes, "gra.bmp", b);
        EXPECT_GT(b.Width(), 0);
        EXPECT_GT(b.Height(), 0);
      } catch (const FileError& e) {
        EXPECT_EQ(e.File, "gra.bmp") << e.what();
      }
    }
  }
}

// Uses in-between shades, which the layout test's colours of 0 and 255 cannot check. The
// multiplier is odd, so the 28 pixels all differ in their low 24 bits, and seven pixels make 21
// bytes, so each row needs 3 bytes of padding.
TEST(EncodeBmp24, RoundTripsArbitraryColours) {
  TBitmap b(7, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 7; ++x)
      b.Canvas.SetPixel(x, y, 0x9E3779u * static_cast<TColor>(x + 7 * y + 1) & 0xFFFFFF);
  TBitmap back;
  DecodeBmp(EncodeBmp24(b), "out.bmp", back);
  EXPECT_EQ(back.Width(), 7);
  EXPECT_EQ(back.Height(), 4);
  EXPECT_EQ(PixelsOf(back), PixelsOf(b));
}

TEST(EncodeBmp24, WritesAPlainBottomUpFile) {
  TBitmap b(2, 2);
  b.Canvas.SetPixel(0, 0, 0x010203);
  b.Canvas.SetPixel(1, 0, 0x040506);
  b.Canvas.SetPixel(0, 1, 0x0A0B0C);
  b.Canvas.SetPixel(1, 1, 0x0D0E0F);
  const std::string s = EncodeBmp24(b);
  // The length is passed because the literal holds zero bytes, at the first of which a plain
  // conversion would stop. 0x46 is the file size, 54 + 16 = 70, 0x36 the pixel offset 54, and 0x10
  // the 16 bytes of pixels.
  const std::string header = std::string(
      "BM\x46\0\0\0\0\0\0\0\x36\0\0\0"
      "\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x18\0\0\0\0\0\x10\0\0\0"
      "\x13\x0B\0\0\x13\x0B\0\0\0\0\0\0\0\0\0\0",
      54);
  // The bottom row comes first and each pixel is blue, green, red: 0x0A0B0C is stored as 0C 0B 0A.
  // Two pixels take 6 bytes, so two zeros fill each row to 8.
  const std::string rows("\x0C\x0B\x0A\x0F\x0E\x0D\0\0\x03\x02\x01\x06\x05\x04\0\0", 16);
  EXPECT_EQ(s, header + rows);
}

class LoadBmpFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test processes running side by side from removing each other's
    // files.
    dir_ = std::filesystem::path(::testing::TempDir()) / ("bmp_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  // Why the file was refused, or nothing when it loaded.
  static std::optional<ErrorReason> RefusalOfFile(const std::string& path, int* code = nullptr,
                                                  std::string* what = nullptr) {
    // The out parameters are written only on a refusal, so after a successful load they still hold
    // what the caller put in.
    TBitmap b;
    try {
      LoadBmpFile(path, "gra.bmp", b);
    } catch (const FileError& e) {
      EXPECT_EQ(e.File, "gra.bmp");
      if (code) *code = e.ErrorCode;
      if (what) *what = e.what();
      return e.Reason;
    }
    return std::nullopt;
  }
  std::filesystem::path dir_;
};

TEST_F(LoadBmpFileTest, LoadsAFile) {
  const std::string bytes = BuildBmp({.Name = "8-bit", .Bits = 8}, Picture(8));
  // The temporary stream is closed at the end of this statement, so the bytes are in the file
  // before it is loaded.
  std::ofstream(Path("gra.bmp"), std::ios::binary) << bytes;
  TBitmap b;
  LoadBmpFile(Path("gra.bmp"), "gra.bmp", b);
  EXPECT_EQ(PixelsOf(b), Picture(8));
}

// Each refusal of the file itself, in the words the box shows after the file's name.
TEST_F(LoadBmpFileTest, NamesTheFileAndTheReason) {
  // The link's target is relative and names the link itself, so following it never ends and the
  // system gives ELOOP.
  std::filesystem::create_symlink("loop.bmp", Path("loop.bmp"));
  std::ofstream(Path("text.bmp")) << "hello";
  // Sparse, so the test writes nothing; the size alone must refuse it.
  { std::ofstream(Path("huge.bmp")) << "BM"; }
  // One byte over 256 MiB. The file starts with BM, so a refusal for its signature cannot stand in
  // for the one about its size.
  std::filesystem::resize_file(Path("huge.bmp"), (uintmax_t{256} << 20) + 1);
  // Code is the errno behind the refusal, or 0 where the file could be opened and its content or
  // size was refused. The name of 300 characters is over the 255 bytes that common file systems
  // allow.
  const struct {
    std::string Path;
    ErrorReason Reason;
    int Code;
    const char* Words;
  } cases[] = {
      {Path("missing.bmp"), ErrorReason::NotFound, ENOENT, "ファイルが見つかりません"},
      {Path("missing.bmp/gra.bmp"), ErrorReason::NotFound, ENOENT, "ファイルが見つかりません"},
      {dir_.string(), ErrorReason::IsFolder, EISDIR, "ファイルではなくフォルダです"},
      {Path(std::string(300, 'n').c_str()), ErrorReason::NameTooLong, ENAMETOOLONG,
       "ファイル名が長すぎます"},
      {Path("loop.bmp"), ErrorReason::LinkLoop, ELOOP, "シンボリックリンクが循環しています"},
      {Path("text.bmp"), ErrorReason::NotBmp, 0, "ビットマップ画像ではありません"},
      {Path("huge.bmp"), ErrorReason::FileTooLarge, 0, "ファイルが大きすぎます"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    // Starts at -1, a value no case expects, so a code that was never stored is not mistaken for
    // the expected 0.
    int code = -1;
    std::string what;
    EXPECT_EQ(RefusalOfFile(c.Path, &code, &what), c.Reason);
    EXPECT_EQ(code, c.Code);
    EXPECT_EQ(what, std::string("gra.bmp を読み込めません: ") + c.Words);
  }
}

// What a sick disk or a process out of descriptors or memory does to the read, through the
// calls the loader makes: each failure told in its own words, the error number where it has no
// words of its own.
TEST_F(LoadBmpFileTest, FailingCallsAreToldInWords) {
  std::ofstream(Path("gra.bmp"), std::ios::binary)
      << BuildBmp({.Name = "8-bit", .Bits = 8}, Picture(8));
  // Static, so the lambdas below can read it without a capture; it has to be set before each load.
  static int err = 0;
  // Both start as copies of the real calls and replace just one, so with failingRead the file is
  // really opened and the failure comes from the read.
  FileCalls failingOpen = SystemFileCalls, failingRead = SystemFileCalls;
  // The comma sets errno first and then returns -1, as a failing system call does.
  failingOpen.Open = [](const char*, int, mode_t) { return errno = err, -1; };
  failingRead.Read = [](int, void*, size_t) -> ssize_t { return errno = err, -1; };
  const struct {
    const FileCalls& Calls;
    int Err;
    ErrorReason Reason;
    const char* Words;
  } cases[] = {
      {failingOpen, EACCES, ErrorReason::Denied, "アクセスが拒否されました"},
      {failingOpen, EPERM, ErrorReason::Denied, "アクセスが拒否されました"},
      {failingOpen, EMFILE, ErrorReason::TooManyOpen, "開いているファイルが多すぎます"},
      {failingOpen, ENFILE, ErrorReason::TooManyOpen, "開いているファイルが多すぎます"},
      {failingOpen, ENOMEM, ErrorReason::NoMemory, "メモリが足りません"},
      {failingOpen, EXDEV, ErrorReason::Io, "システムエラーが起きました（エラー番号 18）"},
      {failingRead, EIO, ErrorReason::ReadFailed, "読み込み中に入出力エラーが起きました"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Words);
    err = c.Err;
    TBitmap b;
    try {
      LoadBmpFile(Path("gra.bmp"), "gra.bmp", b, c.Calls);
      ADD_FAILURE() << "loaded";
    } catch (const FileError& e) {
      EXPECT_EQ(e.Reason, c.Reason);
      EXPECT_EQ(e.ErrorCode, c.Err);
      EXPECT_EQ(e.what(), std::string("gra.bmp を読み込めません: ") + c.Words);
    }
  }
}

// Whatever stands in the sheet's place that is not a plain file is refused at once, saying
// so; a link to a plain file is followed.
TEST_F(LoadBmpFileTest, RefusesWhatIsNotAPlainFileAtOnce) {
  const std::optional<ErrorReason> notPlain = ErrorReason::NotPlain;
  ASSERT_EQ(mkfifo(Path("fifo.bmp").c_str(), 0644), 0);
  std::filesystem::create_symlink(Path("fifo.bmp"), Path("link-to-fifo.bmp"));
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  // A longer path would be cut by strncpy, and the socket would then be bound under another name
  // than the one loaded below.
  ASSERT_LT(Path("socket.bmp").size(), sizeof a.sun_path);
  std::strncpy(a.sun_path, Path("socket.bmp").c_str(), sizeof a.sun_path - 1);
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << strerror(errno);
  listen(sock, 1);
  std::ofstream(Path("plain.bmp"), std::ios::binary)
      << BuildBmp({.Name = "8-bit", .Bits = 8}, Picture(8));
  std::filesystem::create_symlink(Path("plain.bmp"), Path("link-to-plain.bmp"));

  const struct {
    std::string Path;
    std::optional<ErrorReason> Reason;
  } cases[] = {
      {Path("fifo.bmp"), notPlain},
      {Path("link-to-fifo.bmp"), notPlain},
      {"/dev/null", notPlain},
      {Path("socket.bmp"), notPlain},
      {Path("link-to-plain.bmp"), std::nullopt},
  };
  for (const auto& c : cases) {
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here. The
    // watchdog is made anew for each path, so its label names the one that hangs.
    Watchdog dog("loading " + c.Path);
    std::string what;
    EXPECT_EQ(RefusalOfFile(c.Path, nullptr, &what), c.Reason) << c.Path;
    if (c.Reason) {
      EXPECT_EQ(what, "gra.bmp を読み込めません: 通常のファイルではありません");
    }
  }
  close(sock);
}

// The records file's messages are the original platform's, word for word, and must never
// change; every other text is pinned by the test of what raises it. Error number 28 stands where
// a message shows one.
TEST(ErrorMessages, TheRankingFilesFixedTexts) {
  using R = ErrorReason;
  // Denied and TooManyOpen read differently here than in the picture loading tests, so the two
  // sets of words cannot be merged. Only the Io text carries the number 28; the others must come
  // out the same whatever number is passed.
  const struct {
    ErrorReason Reason;
    const char* Text;
  } table[] = {
      {R::NotFound, "ファイルが見つかりません"},
      {R::PastEnd, "ファイルの末尾以降を読み込みました"},
      {R::Denied, "ファイルへのアクセスが拒否されました"},
      {R::DiskFull, "ディスクがいっぱいです"},
      {R::InvalidName, "不正なファイル名です"},
      {R::TooManyOpen, "オープンしたファイルが多すぎます"},
      {R::Io, "I/O エラー (28)"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.Text);
    // The text is checked both from the function and through the exception, so the two routes
    // cannot drift apart.
    EXPECT_EQ(ErrorMessage(row.Reason, 28, ""), row.Text);
    EXPECT_STREQ(FileError(row.Reason, 28).what(), row.Text);
  }
}

// The errno readings every file shares; the records file and the sheet add their own.
TEST(ErrorMessages, SystemReasonsSharedByEveryFile) {
  // EXDEV stands for an errno without a reason of its own, which falls back to Io.
  const struct {
    int Err;
    ErrorReason Reason;
  } cases[] = {
      {ENOENT, ErrorReason::NotFound},    {EACCES, ErrorReason::Denied},
      {EPERM, ErrorReason::Denied},       {EMFILE, ErrorReason::TooManyOpen},
      {ENFILE, ErrorReason::TooManyOpen}, {EXDEV, ErrorReason::Io},
  };
  for (const auto& c : cases) EXPECT_EQ(SystemReason(c.Err), c.Reason) << "errno " << c.Err;
}

}  // namespace
