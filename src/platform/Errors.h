#pragma once
#include <cstdint>
#include <string>

// Every reason a file could not be used, each once with its words: X(reason, alone, named),
// `alone` the message by itself where no file is named (nullptr: never shown so) and `named` what
// follows "<file> を読み込めません: " (nullptr: never shown after a file's name). "%d" stands for
// the error number. The records file's messages (the first seven reasons' `alone`) are the
// original platform's fixed wording and must not change; tests compare reasons, the box shows
// the words.
#define KYU_ERROR_REASONS(X)                                                                     \
  X(NotFound, "ファイルが見つかりません", "ファイルが見つかりません")                            \
  X(PastEnd, "ファイルの末尾以降を読み込みました", nullptr) /* the file ended before its end */  \
  X(Denied, "ファイルへのアクセスが拒否されました", "アクセスが拒否されました")                  \
  X(DiskFull, "ディスクがいっぱいです", nullptr)  /* the bytes could not all be written */       \
  X(InvalidName, "不正なファイル名です", nullptr) /* the path leads nowhere */                   \
  X(TooManyOpen, "オープンしたファイルが多すぎます", "開いているファイルが多すぎます")           \
  X(Io, "I/O エラー (%d)", "システムエラーが起きました（エラー番号 %d）") /* any other number */ \
  X(ReadFailed, nullptr, "読み込み中に入出力エラーが起きました")          /* EIO */              \
  X(IsFolder, nullptr, "ファイルではなくフォルダです")                                           \
  X(NameTooLong, nullptr, "ファイル名が長すぎます")                                              \
  X(LinkLoop, nullptr, "シンボリックリンクが循環しています")                                     \
  X(NoMemory, nullptr, "メモリが足りません")                                                     \
  X(NotPlain, nullptr, "通常のファイルではありません") /* a FIFO, a device or a socket */        \
  X(FileTooLarge, nullptr, "ファイルが大きすぎます")   /* larger than any picture we read */     \
  X(NotBmp, nullptr, "ビットマップ画像ではありません")                                           \
  X(Truncated, nullptr, "ファイルが壊れています（途中で切れています）")                          \
  X(Corrupt, nullptr, "ファイルが壊れています")                                                  \
  X(UnknownHeader, nullptr, "対応していない形式のビットマップです")                              \
  X(Rle, nullptr, "RLE 圧縮のビットマップには対応していません")                                  \
  X(Embedded, nullptr, "JPEG や PNG を埋め込んだビットマップには対応していません")               \
  X(Compression, nullptr, "対応していない圧縮形式のビットマップです")                            \
  X(BitCount, nullptr, "対応していない色数のビットマップです")                                   \
  X(BadMasks, nullptr, "ファイルが壊れています（色のビット配置が正しくありません）")             \
  X(Planes, nullptr, "ファイルが壊れています（プレーン数が 1 ではありません）")                  \
  X(ZeroSize, nullptr, "画像の幅か高さが 0 です")                                                \
  X(NegativeWidth, nullptr, "ファイルが壊れています（画像の幅が負です）")                        \
  X(TooLarge, nullptr, "画像が大きすぎます") /* more pixels than the bounds allow */             \
  X(BadPixelOffset, nullptr, "ファイルが壊れています（画素データの位置が正しくありません）")     \
  X(NoPalette, nullptr, "ファイルが壊れています（パレットがありません）")                        \
  X(BadIndex, nullptr, "ファイルが壊れています（パレットにない色番号があります）")               \
  X(NoFontEngine, "フォントを描く FreeType を初期化できません。", nullptr)                       \
  X(NoFace,                                                                                      \
    "日本語のフォントが見つかりません。fonts-ipafont-gothic "                   \
    "パッケージをインストールしてください。",                                                    \
    nullptr)                                                                                     \
  X(FontUnopenable, nullptr, "ファイルを開けません。")                                           \
  X(NotScalable, nullptr, "拡大縮小できるフォントではありません。")                              \
  X(NotFont, nullptr, "フォントのファイルではありません。")

enum class ErrorReason : uint8_t {
#define KYU_REASON(reason, alone, named) reason,
  KYU_ERROR_REASONS(KYU_REASON)
#undef KYU_REASON
};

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
