#include "platform/Errors.h"

#include <cerrno>
#include <string_view>

namespace {

struct Words {
  ErrorReason Reason;
  const char* Alone;  // the message by itself, where no file is named
  const char* Named;  // after "<file> を読み込めません: "
};

// Every message a player can see. The records file's texts (the first seven rows' Alone)
// are fixed wording that must not change: players and the original platform know them.
constexpr Words kTable[] = {
    {ErrorReason::NotFound, "ファイルが見つかりません", "ファイルが見つかりません"},
    {ErrorReason::PastEnd, "ファイルの末尾以降を読み込みました", nullptr},
    {ErrorReason::Denied, "ファイルへのアクセスが拒否されました", "アクセスが拒否されました"},
    {ErrorReason::DiskFull, "ディスクがいっぱいです", nullptr},
    {ErrorReason::InvalidName, "不正なファイル名です", nullptr},
    {ErrorReason::TooManyOpen, "オープンしたファイルが多すぎます",
     "開いているファイルが多すぎます"},
    {ErrorReason::Io, "I/O エラー (%d)", "システムエラーが起きました（エラー番号 %d）"},
    {ErrorReason::ReadFailed, nullptr, "読み込み中に入出力エラーが起きました"},
    {ErrorReason::IsFolder, nullptr, "ファイルではなくフォルダです"},
    {ErrorReason::NameTooLong, nullptr, "ファイル名が長すぎます"},
    {ErrorReason::LinkLoop, nullptr, "シンボリックリンクが循環しています"},
    {ErrorReason::NoMemory, nullptr, "メモリが足りません"},
    {ErrorReason::NotPlain, nullptr, "通常のファイルではありません"},
    {ErrorReason::FileTooLarge, nullptr, "ファイルが大きすぎます"},
    {ErrorReason::NotBmp, nullptr, "ビットマップ画像ではありません"},
    {ErrorReason::Truncated, nullptr, "ファイルが壊れています（途中で切れています）"},
    {ErrorReason::Corrupt, nullptr, "ファイルが壊れています"},
    {ErrorReason::UnknownHeader, nullptr, "対応していない形式のビットマップです"},
    {ErrorReason::Rle, nullptr, "RLE 圧縮のビットマップには対応していません"},
    {ErrorReason::Embedded, nullptr, "JPEG や PNG を埋め込んだビットマップには対応していません"},
    {ErrorReason::Compression, nullptr, "対応していない圧縮形式のビットマップです"},
    {ErrorReason::BitCount, nullptr, "対応していない色数のビットマップです"},
    {ErrorReason::BadMasks, nullptr, "ファイルが壊れています（色のビット配置が正しくありません）"},
    {ErrorReason::Planes, nullptr, "ファイルが壊れています（プレーン数が 1 ではありません）"},
    {ErrorReason::ZeroSize, nullptr, "画像の幅か高さが 0 です"},
    {ErrorReason::NegativeWidth, nullptr, "ファイルが壊れています（画像の幅が負です）"},
    {ErrorReason::TooLarge, nullptr, "画像が大きすぎます"},
    {ErrorReason::BadPixelOffset, nullptr,
     "ファイルが壊れています（画素データの位置が正しくありません）"},
    {ErrorReason::NoPalette, nullptr, "ファイルが壊れています（パレットがありません）"},
    {ErrorReason::BadIndex, nullptr, "ファイルが壊れています（パレットにない色番号があります）"},
    {ErrorReason::NoFontEngine, "フォントを描く FreeType を初期化できません。", nullptr},
    {ErrorReason::NoFace,
     "日本語のフォントが見つかりません。fonts-ipafont-gothic "
     "パッケージをインストールしてください。",
     nullptr},
    {ErrorReason::FontUnopenable, nullptr, "ファイルを開けません。"},
    {ErrorReason::NotScalable, nullptr, "拡大縮小できるフォントではありません。"},
    {ErrorReason::NotFont, nullptr, "フォントのファイルではありません。"},
};

// The table in the enumeration's order, so a reason finds its row by its value.
constexpr bool InOrder() {
  int n = 0;
  for (const Words& w : kTable) {
    if (static_cast<int>(w.Reason) != n++ || (w.Alone == nullptr && w.Named == nullptr))
      return false;
  }
  return n == kErrorReasonCount;
}
static_assert(InOrder(), "one row for every reason, in the enumeration's order");

}  // namespace

const char* ErrorText(ErrorReason reason, bool named) {
  const auto n = static_cast<size_t>(reason);
  if (n >= std::size(kTable)) return kTable[static_cast<int>(ErrorReason::Io)].Alone;
  const Words& w = kTable[n];
  // A reason that only one kind of message meets reads the same in the other.
  const char* text = named ? w.Named : w.Alone;
  return text ? text : named ? w.Alone : w.Named;
}

std::string ErrorMessage(ErrorReason reason, int errorCode, const std::string& file) {
  std::string message = file.empty() ? std::string() : file + " を読み込めません: ";
  const std::string_view text = ErrorText(reason, !file.empty());
  const size_t at = text.find("%d");
  if (at == std::string_view::npos) return message.append(text);
  return message.append(text.substr(0, at))
      .append(std::to_string(errorCode))
      .append(text.substr(at + 2));
}

ErrorReason SystemReason(int errorCode) {
  switch (errorCode) {
    case ENOENT: return ErrorReason::NotFound;
    case EACCES:
    case EPERM: return ErrorReason::Denied;
    case EMFILE:
    case ENFILE: return ErrorReason::TooManyOpen;
    default: return ErrorReason::Io;
  }
}
