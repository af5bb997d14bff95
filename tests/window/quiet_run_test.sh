#!/usr/bin/env bash
# A run left to its clock redraws the clock on every tick, yet the window is sent only what
# changed: about one present a second, as the seconds turn, not one a tick. The presents are
# counted by the first-frame probe ($KYU_PROBE), loaded into the game alone.
# shellcheck source=tests/window/lib.sh
source "$(dirname "$0")/lib.sh"

[ -n "${KYU_PROBE:-}" ] && [ -f "$KYU_PROBE" ] || Fail "the probe library (KYU_PROBE) is not built"
StartDisplay
SeedFiles
LOG="$WORK/presents"
(cd "$GAME_DIR" && exec env LD_PRELOAD="$KYU_PROBE" PRESENT_LOG="$LOG" setsid "$KYU_BIN") \
  >"$WORK/kyu.out" 2>&1 &
KYU_PID=$!
FindGameWindow
WaitForTitle 5
PressKey F1
sleep 5  # the countdown's banners and "Ｇｏ!" are gone: only the clock moves
: >"$LOG"
sleep 4
presents=$(wc -l <"$LOG")
# 4 s hold 4 or 5 turns of the seconds; 30 ticks a second would be 120 presents.
((presents >= 1 && presents <= 8)) || Fail "$presents presents in 4 s of a run left alone (want 1 to 8)"
echo "ok ($presents presents in 4 s)"
