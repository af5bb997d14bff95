#!/usr/bin/env bash
# The launcher's failure, handed over in KYU_LAUNCHER_ERROR: the box shows it, in SDL's box and
# in the game's own alike, the game does not start, and the status is 1 once it is dismissed.
# shellcheck source=tests/window/lib.sh
source "$(dirname "$0")/lib.sh"

message="データを置くフォルダ /nonexistent/player/.local/share/kyu を作れません: 読み取り専用のファイルシステムです"
Check() {
  SeedFiles
  (cd "$GAME_DIR" && KYU_LAUNCHER_ERROR="$message" exec setsid "$KYU_BIN") >"$WORK/kyu.out" 2>&1 &
  KYU_PID=$!
  WaitForErrorBox
  if [ "$1" = own ]; then
    read -r w h <<<"$(BoxSize)"
    WaitUntil 5 "the game's own box" eval 'ShotBox && ShowsOwnBox "$w" "$h"'
    # The text is wider than one line allows: a second line of text below the first.
    HasBlack 68 42 $((w - 90)) 16 || Fail "the message's second line is missing"
  fi
  tree=$(xwininfo -root -tree)
  ! grep -qF '"キュー":' <<<"$tree" || Fail "the game's window was opened for a launcher error"
  GameRunning || Fail "the game ended before the box was dismissed"
  DismissErrorBox
  WaitGameEnd 10
  [ "$KYU_STATUS" = 1 ] || Fail "ended with status $KYU_STATUS after the launcher's error"
  ! grep -q 'キュー:' "$WORK/kyu.out" || Fail "the message went to stderr: $(cat "$WORK/kyu.out")"
  kill "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=""
}

StartXvfb 1280x1024
Check sdl
StartBareDisplay
Check own
echo "ok"
