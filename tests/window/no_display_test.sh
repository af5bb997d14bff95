#!/usr/bin/env bash
# Without a display the game says so in a line, and what to do in a second, and ends with a
# failure status, rather than settling for SDL's invisible window and running unseen.
# shellcheck source=tests/window/lib.sh
source "$(dirname "$0")/lib.sh"

SeedFiles
mkdir "$WORK/runtime"
(cd "$GAME_DIR" &&
  exec env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$WORK/runtime" setsid "$KYU_BIN") \
  >"$WORK/kyu.out" 2>&1 &
KYU_PID=$!
WaitGameEnd 10
[ "$KYU_STATUS" = 1 ] || Fail "ended with status $KYU_STATUS without a display"
out=$(cat "$WORK/kyu.out")
[ "$(wc -l <"$WORK/kyu.out")" = 2 ] && [[ "$out" == "キュー: 画面を開けません"* ]] &&
  [[ "$(sed -n 2p "$WORK/kyu.out")" == *"DISPLAY か WAYLAND_DISPLAY"* ]] ||
  Fail "not a line saying the screen cannot be opened and one saying what to do: $out"
echo "ok"
