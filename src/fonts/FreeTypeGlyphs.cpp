#include "fonts/FreeTypeGlyphs.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/FileError.h"

namespace {

// What the player can do where no face can be had, each on the line after the reason.
constexpr const char* kNoEngineHint =
    "ほかのプログラムを終了してから、もう一度起動してください。直らなければ libfreetype6 "
    "パッケージを入れ直してください。";
constexpr const char* kNoFaceHint =
    "端末で sudo apt install fonts-ipafont-gothic と入力するとインストールできます。";
// After the path of a font file given by name.
constexpr const char* kUnopenableHint = " があるか、読めるかを確かめてください。";
constexpr const char* kFontFileHint =
    " の代わりに、TrueType か OpenType のフォントのファイルを指定してください。";

// Light hinting snaps stems to whole rows only, so kana and kanji stay crisp at 16 and 20
// pixels without the outline being bent sideways or the em rounded to whole pixels.
constexpr FT_Int32 LoadFlags = FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP;

struct FaceFile {
  std::string Family;
  std::string Path;
  int Index = 0;
};

struct PatternHolder {
  FcPattern* P;
  explicit PatternHolder(FcPattern* p) : P(p) {}
  ~PatternHolder() {
    if (P) FcPatternDestroy(P);
  }
  PatternHolder(const PatternHolder&) = delete;
  PatternHolder& operator=(const PatternHolder&) = delete;
};

std::optional<FaceFile> FileOf(FcPattern* font, const std::string& family) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
  int index = 0;
  if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  return FaceFile{family, reinterpret_cast<const char*>(file), index};
}

bool HasFamily(FcPattern* font, const char* family) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (std::strcmp(reinterpret_cast<const char*>(name), family) == 0) return true;
  }
  return false;
}

// The regular face of exactly this family. fontconfig answers every request with its
// nearest face, so the match only counts when it carries the family name asked for.
std::optional<FaceFile> MatchFamily(FcConfig* config, const char* family) {
  PatternHolder request(FcPatternCreate());
  if (!request.P) return std::nullopt;
  FcPatternAddString(request.P, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(request.P, FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(request.P, FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(config, request.P, FcMatchPattern);
  FcDefaultSubstitute(request.P);
  FcResult result;
  PatternHolder match(FcFontMatch(config, request.P, &result));
  if (!match.P || !HasFamily(match.P, family)) return std::nullopt;
  return FileOf(match.P, family);
}

// Every outline face that covers Japanese, in fontconfig's order of preference.
std::vector<FaceFile> JapaneseFaces(FcConfig* config) {
  std::vector<FaceFile> faces;
  PatternHolder request(FcPatternCreate());
  if (!request.P) return faces;
  FcPatternAddString(request.P, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcConfigSubstitute(config, request.P, FcMatchPattern);
  FcDefaultSubstitute(request.P);
  FcResult result;
  FcFontSet* set = FcFontSort(config, request.P, FcFalse, nullptr, &result);
  if (!set) return faces;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* font = set->fonts[i];
    FcLangSet* langs = nullptr;
    FcBool outline = FcFalse;
    if (FcPatternGetLangSet(font, FC_LANG, 0, &langs) != FcResultMatch) continue;
    if (FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangEqual) continue;
    if (FcPatternGetBool(font, FC_OUTLINE, 0, &outline) == FcResultMatch && !outline) continue;
    FcChar8* name = nullptr;
    std::string family;
    if (FcPatternGetString(font, FC_FAMILY, 0, &name) == FcResultMatch) {
      family = reinterpret_cast<const char*>(name);
    }
    if (auto face = FileOf(font, family)) faces.push_back(*face);
  }
  FcFontSetDestroy(set);
  return faces;
}

// A configuration of our own, dropped once the face is open, leaves no fontconfig state behind
// in the process.
struct ConfigHolder {
  FcConfig* C = FcInitLoadConfigAndFonts();
  ~ConfigHolder() {
    if (C) FcConfigDestroy(C);
  }
  ConfigHolder() = default;
  ConfigHolder(const ConfigHolder&) = delete;
  ConfigHolder& operator=(const ConfigHolder&) = delete;
};

}  // namespace

struct FreeTypeGlyphs::Impl {
  FT_Library Library = nullptr;
  FT_Face Face = nullptr;
  std::string Family;
  std::string Path;
  // The face's cell in font units (Windows ascent and descent where the face has them).
  long Ascent = 0;
  long CellUnits = 0;
  // The em last given to FreeType, in 1/64 pixel, so a run of one height sets it once.
  FT_F26Dot6 SizeSet = 0;
  std::unordered_map<uint64_t, Glyph> Cache;

  Impl() {
    if (FT_Init_FreeType(&Library) != 0) {
      Library = nullptr;
      throw FileError(ErrorReason::NoFontEngine, 0, {}, kNoEngineHint);
    }
  }
  ~Impl() {
    if (Face) FT_Done_Face(Face);
    if (Library) FT_Done_FreeType(Library);
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // Opens the face and reads its cell; false when the file is not a usable outline face.
  bool Open(const std::string& path, int index, FT_Error& error) {
    error = FT_New_Face(Library, path.c_str(), index, &Face);
    if (error != 0) {
      Face = nullptr;
      return false;
    }
    if (!FT_IS_SCALABLE(Face) || Face->units_per_EM == 0) {
      FT_Done_Face(Face);
      Face = nullptr;
      return false;
    }
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(Face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
      Ascent = os2->usWinAscent;
      CellUnits = long{os2->usWinAscent} + os2->usWinDescent;
    } else {
      Ascent = Face->ascender;
      CellUnits = long{Face->ascender} - Face->descender;
    }
    if (CellUnits <= 0) {
      Ascent = Face->units_per_EM;
      CellUnits = Face->units_per_EM;
    }
    Path = path;
    return true;
  }

  int Baseline(int cellHeight) const {
    return static_cast<int>(std::lround(double(cellHeight) * double(Ascent) / double(CellUnits)));
  }

  Glyph Render(char32_t ch, int cellHeight) {
    Glyph g;
    if (cellHeight <= 0) return g;
    auto em = static_cast<FT_F26Dot6>(
        std::lround(double(cellHeight) * Face->units_per_EM * 64.0 / double(CellUnits)));
    if (em != SizeSet) {
      if (FT_Set_Char_Size(Face, 0, em, 72, 72) != 0) return g;
      SizeSet = em;
    }
    FT_UInt index = FT_Get_Char_Index(Face, ch);
    if (FT_Load_Glyph(Face, index, LoadFlags) != 0) return g;
    FT_GlyphSlot slot = Face->glyph;
    g.Advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
      return g;
    }
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0) return g;
    g.Left = slot->bitmap_left;
    g.Top = Baseline(cellHeight) - slot->bitmap_top;
    g.Width = static_cast<int>(bm.width);
    g.Height = static_cast<int>(bm.rows);
    g.Coverage.resize(size_t(g.Width) * size_t(g.Height));
    for (int y = 0; y < g.Height; ++y) {
      std::memcpy(g.Coverage.data() + size_t(y) * size_t(g.Width),
                  bm.buffer + ptrdiff_t(y) * bm.pitch, size_t(g.Width));
    }
    return g;
  }
};

// The faces are tried best first; the list of every Japanese face is only sorted when none
// of the named families opens.
FreeTypeGlyphs::FreeTypeGlyphs() : impl_(std::make_unique<Impl>()) {
  auto opens = [this](const FaceFile& face) {
    FT_Error error;
    if (!impl_->Open(face.Path, face.Index, error)) return false;
    impl_->Family = face.Family;
    if (impl_->Family.empty() && impl_->Face->family_name) impl_->Family = impl_->Face->family_name;
    return true;
  };
  const ConfigHolder config;
  if (config.C) {
    for (const char* family : {"ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic"}) {
      if (auto face = MatchFamily(config.C, family); face && opens(*face)) return;
    }
    for (const FaceFile& face : JapaneseFaces(config.C)) {
      if (opens(face)) return;
    }
  }
  throw FileError(ErrorReason::NoFace, 0, {}, kNoFaceHint);
}

FreeTypeGlyphs::FreeTypeGlyphs(const std::string& path) : impl_(std::make_unique<Impl>()) {
  FT_Error error = 0;
  if (!impl_->Open(path, 0, error)) {
    const ErrorReason reason = error == FT_Err_Cannot_Open_Resource ? ErrorReason::FontUnopenable
                               : error == 0                         ? ErrorReason::NotScalable
                                                                    : ErrorReason::NotFont;
    throw FileError(
        reason, 0, "フォント \"" + path + "\"",
        path + (reason == ErrorReason::FontUnopenable ? kUnopenableHint : kFontFileHint));
  }
  impl_->Family = impl_->Face->family_name ? impl_->Face->family_name : "";
}

FreeTypeGlyphs::~FreeTypeGlyphs() = default;

const Glyph& FreeTypeGlyphs::GetGlyph(char32_t ch, int cellHeight) {
  uint64_t key = (uint64_t(uint32_t(cellHeight)) << 32) | uint32_t(ch);
  auto found = impl_->Cache.find(key);
  if (found != impl_->Cache.end()) return found->second;
  return impl_->Cache.emplace(key, impl_->Render(ch, cellHeight)).first->second;
}

const std::string& FreeTypeGlyphs::FamilyName() const { return impl_->Family; }

const std::string& FreeTypeGlyphs::FilePath() const { return impl_->Path; }

int FreeTypeGlyphs::Baseline(int cellHeight) const { return impl_->Baseline(cellHeight); }
