#!/usr/bin/env bash
# The launcher's failure, handed over in KYU_LAUNCHER_ERROR: the game's own box shows it, the
# same box on a server with core fonts and on one without, the game does not start, and the
# status is 1 once it is dismissed.
# shellcheck source=tests/window/lib.sh
source "$(dirname "$0")/lib.sh"

message="データを置くフォルダ /nonexistent/player/.local/share/kyu を作れません: 読み取り専用のファイルシステムです"
Check() {
  StartServer "$1"
  SeedFiles
  (cd "$GAME_DIR" && KYU_LAUNCHER_ERROR="$message" exec setsid "$KYU_BIN") >"$WORK/kyu.out" 2>&1 &
  KYU_PID=$!
  WaitForErrorBox
  read -r w h <<<"$(BoxSize)"
  WaitUntil 5 "the game's own box ($1)" eval 'ShotBox && ShowsOwnBox "$w" "$h"'
  # The text is wider than one line allows: a second line of text below the first.
  HasBlack 68 42 $((w - 90)) 16 || Fail "the message's second line is missing ($1)"
  cp "$SHOT" "$WORK/box-$1.png"
  tree=$(xwininfo -root -tree)
  ! grep -qF '"キュー":' <<<"$tree" || Fail "the game's window was opened for a launcher error"
  GameRunning || Fail "the game ended before the box was dismissed"
  DismissErrorBox
  WaitGameEnd 10
  [ "$KYU_STATUS" = 1 ] || Fail "ended with status $KYU_STATUS after the launcher's error ($1)"
  ! grep -q 'キュー:' "$WORK/kyu.out" || Fail "the message went to stderr: $(cat "$WORK/kyu.out")"
  StopDisplay
}

Check fonts
Check bare
SameShot "$WORK/box-fonts.png" "$WORK/box-bare.png" ||
  Fail "the box differs with core fonts and without: $(identify "$WORK"/box-*.png)"
echo "ok"
