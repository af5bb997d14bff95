#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Canvas.h"
#include "platform/SmallFile.h"

// Upper bounds a BMP must respect before it is decoded, so a hostile header cannot make us
// allocate without limit.
constexpr int kMaxBmpSide = 16384;
constexpr int64_t kMaxBmpPixels = int64_t{1} << 24;
// Files larger than this are refused before they are read; no picture within the pixel bounds
// comes near it.
constexpr int64_t kMaxBmpFileBytes = int64_t{256} << 20;

// Decodes a BMP held in memory into `bitmap`, resized to the picture. Throws FileError whose
// message names `name` and says in Japanese why the data was refused.
void DecodeBmp(std::string_view data, const std::string& name, TBitmap& bitmap);

// Reads and decodes the BMP file at `path`; `name` is how the error messages call it. Anything
// but a plain file (a folder, a FIFO, a device, a socket) is refused without waiting on it.
// The file is read through `calls`, which tests make fail.
void LoadBmpFile(const std::string& path, const std::string& name, TBitmap& bitmap,
                 const FileCalls& calls = SystemFileCalls);

// The bitmap as an uncompressed bottom-up 24-bit BMP, the form image editors all read.
std::string EncodeBmp24(const TBitmap& bitmap);
