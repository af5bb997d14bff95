#pragma once
#include <cstdint>
#include <string>

// Why a file could not be used. Each reason has its words in one table (Errors.cpp); tests
// compare reasons, the box shows the words.
enum class ErrorReason : uint8_t {
  NotFound,      // no such file
  PastEnd,       // the file ended before all it should hold was read
  Denied,        // access refused
  DiskFull,      // the bytes could not all be written
  InvalidName,   // the path leads nowhere or is not a valid name
  TooManyOpen,   // the process or the system has no descriptor left
  Io,            // any other error number
  ReadFailed,    // the device failed while reading (EIO)
  IsFolder,      // a folder where a file should be
  NameTooLong,   // a name the system does not take
  LinkLoop,      // symbolic links that lead round in a circle
  NoMemory,      // no memory for the file or its picture
  NotPlain,      // a FIFO, a device or a socket in the file's place
  FileTooLarge,  // larger than any picture we read
  NotBmp,
  Truncated,
  Corrupt,
  UnknownHeader,
  Rle,
  Embedded,     // a JPEG or PNG inside the BMP
  Compression,  // any other compression
  BitCount,
  BadMasks,
  Planes,
  ZeroSize,
  NegativeWidth,
  TooLarge,  // more pixels than the bounds allow
  BadPixelOffset,
  NoPalette,
  BadIndex,      // a pixel naming a colour past the palette
  NoFontEngine,  // FreeType could not start
  NoFace,        // no face with Japanese glyphs on this machine
  FontUnopenable,
  NotScalable,
  NotFont,
};
constexpr int kErrorReasonCount = static_cast<int>(ErrorReason::NotFont) + 1;

// The reason's words as a message of their own (`named` false: the records file's fixed
// texts, the font search's), or as what follows "<file> を読み込めません: " (`named` true).
// "%d" stands for the error number.
const char* ErrorText(ErrorReason reason, bool named);

// The message the box shows: the reason's own words when `file` is empty, else `file` (how
// the message calls it) and the reason; the error number in place of "%d".
std::string ErrorMessage(ErrorReason reason, int errorCode, const std::string& file);

// The reason for an error number as every file reads it; the records file and the BMP files
// each differ from it for a few numbers, each in its own code.
ErrorReason SystemReason(int errorCode);
