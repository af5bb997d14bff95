/*
 * Reads the command line and picks one action: start the game, print the version or help, check a
 * replay, or start the game playing one. Wrong arguments print a message and the usage to stderr
 * and exit with 2, so scripts can tell them from a failed print, which exits with 1.
 */
#include <cstdio>
#include <cstring>

#include "Verify.h"
#include "backends/sdl/SdlApp.h"
#include "core/Replay.h"

namespace {

constexpr const char* Usage =
    "使い方 / usage: kyu [--help | --version | --verify FILE | --replay FILE]\n";

// Printed before anything starts: no window, no SDL, no file read.
int Answer(const char* head, const char* usage = "", const char* tail = "") {
  // The three parts go out in order, which lets the help text put the shared usage line in its
  // middle.
  std::fputs(head, stdout);
  std::fputs(usage, stdout);
  std::fputs(tail, stdout);
  // A full disk or a closed pipe must not pass for a printed answer.
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

bool Is(const char* arg, const char* option) { return std::strcmp(arg, option) == 0; }

}  // namespace

int main(int argc, char** argv) {
  // Also covers an argc of 0, where argv[1] must not be read.
  if (argc <= 1) return RunDesktop();
  // KYU_VERSION has to be a string literal, since it is joined to its neighbours at compile time.
  if (argc == 2 && Is(argv[1], "--version")) return Answer("キュー (kyu) " KYU_VERSION "\n");
  if (argc == 2 && Is(argv[1], "--help"))
    return Answer(
        "キュー: キーボードで遊ぶターン制の山登りゲーム\n"
        "Kyu: a turn-based climbing game played on the keyboard\n\n",
        Usage,
        "  引数なしでゲームを始めます / without arguments, starts the game\n"
        "  --help     この説明を表示します / shows this help\n"
        "  --version  版を表示します / shows the version\n"
        "  --verify FILE  リプレイを画面なしで再生し、記録どおりか確かめます\n"
        "                 / plays a replay without a window and checks it is as recorded\n"
        "  --replay FILE  ゲームを始めて、リプレイをウィンドウで再生します\n"
        "                 / starts the game playing a replay in its window\n\n"
        "  F3  タイトルで、今日の道を開きます (C で一行をコピー)\n"
        "      / on the title, opens today's strip (C copies its line)\n"
        "  F4  タイトルで、記録したリプレイの一覧を開きます\n"
        "      / on the title, lists the kept replays\n"
        "  再生中: Space 一時停止、→ 一手進む、1 2 4 8 速さ、Esc 戻る\n"
        "  watching: Space pauses, Right steps a turn, 1 2 4 8 set the speed, Esc leaves\n"
        "  F11, Alt+Enter  全画面とウィンドウを切り替えます / switches full screen and window\n"
        "  タイトルのキーはクリックでも押せます / the keys drawn on the title take clicks\n"
        "  コントローラー: 十字キーかスティックで移動、A 休む、Start F1、Back Esc、Y F2\n"
        "  controller: d-pad or stick to move, A rest, Start F1, Back Esc, Y F2\n");
  if (Is(argv[1], "--verify")) {
    // The check's result becomes the exit status.
    if (argc == 3) return VerifyReplay(argv[2]);
    std::fprintf(stderr,
                 "キュー: --verify にはファイルを一つ指定します / --verify takes one file\n%s",
                 Usage);
    return 2;
  }
  if (Is(argv[1], "--replay")) {
    if (argc != 3) {
      std::fprintf(stderr,
                   "キュー: --replay にはファイルを一つ指定します / --replay takes one file\n%s",
                   Usage);
      return 2;
    }
    // Read before the game starts, so an unreadable file ends the program without opening a
    // window. RunDesktop gets a pointer to this local, which stays alive until that call returns.
    Replay replay;
    if (!ReadReplayFile(argv[2], replay)) return 2;
    return RunDesktop({}, &replay);
  }
  // These two options get this far only with extra arguments, so the extra one is named: "kyu
  // --help x" complains of x, while "kyu x" complains of its first argument.
  const bool known = Is(argv[1], "--help") || Is(argv[1], "--version");
  std::fprintf(stderr, "キュー: 不明な引数です / unknown argument: %s\n%s", argv[known ? 2 : 1],
               Usage);
  return 2;
}
