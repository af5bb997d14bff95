// make-sheet OUTDIR: draws the game's graphics sheet from code and writes OUTDIR/gra.bmp, an
// empty ranking OUTDIR/data.dat and the desktop icons OUTDIR/icons/kyu-{32,64,128,192,512}.png.
// Every texture comes from fixed seeds and plain arithmetic, so a rebuild with the same font face
// gives the same bytes.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Figures.h"
#include "Paint.h"
#include "Tiles.h"
#include "Title.h"
#include "Type.h"
#include "fonts/FreeTypeGlyphs.h"
#include "platform/BmpFile.h"
#include "platform/Canvas.h"
#include "platform/FigureIcon.h"

namespace MakeSheet {
namespace {

constexpr int kSheetWidth = 576;
constexpr int kSheetHeight = 448;
constexpr int kTitleTop = 32;

void DrawSheet(TBitmap& sheet, GlyphSource& glyphs) {
  Art art;
  art.Terrain = {WallTile(), HardTile(), EarthTile(), GrassTile()};
  for (int f = 0; f < 2; ++f) {
    art.Player[f] = PlayerFigure(f);
    art.Enemy[f] = EnemyFigure(f);
  }
  Image im(kSheetWidth, kSheetHeight, Hex(0xFFFFFF));
  for (int v = 0; v < 4; ++v) im.Paste(art.Terrain[v], v * kTile, 0);
  for (int f = 0; f < 2; ++f) {
    const int x = f * 4 * kTile;
    im.Paste(PictureTile(art.Player[f]), x + 4 * kTile, 0);
    im.Paste(PictureTile(art.Enemy[f]), x + 5 * kTile, 0);
    im.Paste(MaskTile(art.Player[f]), x + 6 * kTile, 0);
    im.Paste(MaskTile(art.Enemy[f]), x + 7 * kTile, 0);
  }
  Image title(kTitleWidth, kTitleHeight, Hex(0xFFFFFF));
  Writer writer(glyphs);
  Typesetter ts(writer);
  DrawTitle(title, art, ts);
  im.Paste(title, 0, kTitleTop);
  for (int y = 0; y < kSheetHeight; ++y)
    for (int x = 0; x < kSheetWidth; ++x) sheet.Canvas.SetPixel(x, y, ToColor(im.Get(x, y)));
}

// An empty ranking: twenty times of 0, then twenty levels of -1, little-endian.
std::string EmptyRanking() {
  std::string bytes;
  for (int i = 0; i < 40; ++i) {
    const uint32_t v = i < 20 ? 0u : 0xFFFFFFFFu;
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<char>((v >> (8 * b)) & 0xFF));
  }
  return bytes;
}

// One tile of the sheet as a bitmap of its own.
TBitmap CutTile(const TBitmap& sheet, int tile) {
  TBitmap t(kTile, kTile);
  for (int y = 0; y < kTile; ++y)
    for (int x = 0; x < kTile; ++x)
      t.Canvas.SetPixel(x, y, sheet.Canvas.Pixel(tile * kTile + x, y));
  return t;
}

// The player's figure, tile 4 through its mask in tile 6, as a PNG of 32 * scale pixels square.
std::string FigurePng(const TBitmap& sheet, int scale) {
  const std::vector<uint32_t> argb = FigureIcon(CutTile(sheet, 4), CutTile(sheet, 6), scale);
  std::vector<unsigned char> rgba;
  rgba.reserve(argb.size() * 4);
  for (uint32_t p : argb)
    for (int shift : {16, 8, 0, 24}) rgba.push_back(static_cast<unsigned char>(p >> shift & 255));
  const int side = kTile * scale;
  std::string png;
  auto append = [](void* out, void* data, int size) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(data),
                                           static_cast<size_t>(size));
  };
  if (!stbi_write_png_to_func(append, &png, side, side, 4, rgba.data(), side * 4))
    throw std::runtime_error("PNG を作れません");
  return png;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "make-sheet: %s に書き込めません\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace
}  // namespace MakeSheet

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "使い方: make-sheet 出力先フォルダ\n");
    return 2;
  }
  const std::string dir = argv[1];
  try {
    FreeTypeGlyphs glyphs;
    TBitmap sheet(MakeSheet::kSheetWidth, MakeSheet::kSheetHeight);
    MakeSheet::DrawSheet(sheet, glyphs);
    if (!MakeSheet::WriteFile(dir + "/gra.bmp", EncodeBmp24(sheet))) return 1;
    if (!MakeSheet::WriteFile(dir + "/data.dat", MakeSheet::EmptyRanking())) return 1;
    std::error_code error;
    std::filesystem::create_directories(dir + "/icons", error);
    // The desktop's sizes, and the two that a page to install needs.
    for (int scale : {1, 2, 4, 6, 16}) {
      const std::string name = "/icons/kyu-" + std::to_string(MakeSheet::kTile * scale) + ".png";
      if (!MakeSheet::WriteFile(dir + name, MakeSheet::FigurePng(sheet, scale))) return 1;
    }
    std::printf("make-sheet: %s/gra.bmp, %s/data.dat, %s/icons (%s)\n", dir.c_str(), dir.c_str(),
                dir.c_str(), glyphs.FamilyName().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-sheet: %s\n", e.what());
    return 1;
  }
  return 0;
}
