#!/usr/bin/env bash
# A run left to its clock wakes only as the seconds turn, and the window is sent only what
# changed: about one present a second, not one a tick. The idle title, with SDL's game
# controllers started, sleeps: with no pad, and with a pad attached and left alone. The presents are counted by the
# first-frame probe ($KYU_PROBE), loaded into the game alone; the wake-ups are the game's main
# thread's voluntary context switches (its sleeps, and its waits for the X server's replies).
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
Sleeps() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$KYU_PID/task/$KYU_PID/status"; }
# The main thread's wake-ups in 4 s of the title (with `level` icons) left alone, the
# controllers started meanwhile.
IdleTitleWakes() {
  WaitForTitle "$1"
  sleep 1
  local before
  before=$(Sleeps)
  sleep 4
  echo $(($(Sleeps) - before))
}
before=$(Sleeps)
sleep 4
wakes=$(($(Sleeps) - before))
presents=$(wc -l <"$LOG")
# 4 s hold 4 or 5 turns of the seconds; 30 ticks a second would be 120 presents.
((presents >= 1 && presents <= 8)) || Fail "$presents presents in 4 s of a run left alone (want 1 to 8)"
# A turn of the seconds: one wake for the tick that shows it, one wait for the server's reply.
((wakes <= 10)) || Fail "$wakes wake-ups in 4 s of a run left alone (want at most 10)"
PressKey Escape
sleep 3.5  # the game-over banner's wait
PressKey Escape
WaitGameEnd 10

StartGame
FindGameWindow
titleWakes=$(IdleTitleWakes 5)
((titleWakes <= 10)) || Fail "$titleWakes wake-ups in 4 s of the idle title (want at most 10)"
kill -TERM "$KYU_PID"
WaitGameEnd 10

# The pad program's virtual pad has no device to wait on and changes only when its driver
# pushes an event, so it costs no wake-up while left alone. Its Left on the title shows that
# the game has opened it.
StartPad title
FindGameWindow
timeout 10 xdotool windowfocus --sync "$WIN" || Fail "could not focus the game's window"
Pad "tap left"
padWakes=$(IdleTitleWakes 4)
((padWakes <= 10)) || Fail "$padWakes wake-ups in 4 s of the idle title with a pad (want at most 10)"
Pad quit
WaitGameEnd 10
echo "ok (run: $presents presents and $wakes wake-ups in 4 s; idle title: $titleWakes wake-ups, with a pad $padWakes)"
