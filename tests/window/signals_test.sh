#!/usr/bin/env bash
# How signals end the game. SIGHUP on the title ends it as SIGTERM and SIGINT do: status 0 on
# the normal path, the player's choice of full screen kept. With the game's own box up (a window
# of the game's process, none of its own), the quit signals end the game as on the title, with
# status 0, and the others by the signal; either way no box window and no process is left.
# shellcheck source=tests/window/lib.sh
source "$(dirname "$0")/lib.sh"

[ -x "${KYU_GOAL_BOX:-}" ] || Fail "KYU_GOAL_BOX does not name the goal-box program"
GAME_BIN=$KYU_BIN
SETTINGS="$XDG_CONFIG_HOME/kyu/settings"
# The signals that dump core would write one into the game's folder; a sanitizer build would
# take SIGSEGV for a fault of its own, report it and end with status 1.
ulimit -c 0
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_segv=0"

StartXvfb 1280x1024
SeedFiles

KYU_BIN=$GAME_BIN
for sig in TERM INT HUP; do
  rm -f "$SETTINGS"
  StartGame
  FindGameWindow
  WaitForTitle 5
  # Without a window manager the window keeps its size, but the choice is made all the same.
  PressKey F11
  kill "-$sig" "$KYU_PID"
  WaitGameEnd 5
  [ "$KYU_STATUS" = 0 ] || Fail "SIG$sig on the title ended the game with status $KYU_STATUS"
  [ "$(tr '\n' ' ' <"$SETTINGS" 2>/dev/null)" = "scale=1 fullscreen=1 " ] ||
    Fail "SIG$sig on the title did not keep the choice of full screen: '$(cat "$SETTINGS" 2>&1)'"
done

# The window as it opens by default, the box at the scale its probes are written for.
rm -f "$SETTINGS"
KYU_BIN=$KYU_GOAL_BOX
for sig in TERM INT HUP KILL QUIT ABRT SEGV USR1 PIPE ALRM; do
  StartGame
  FindGameWindow
  PressKey Up
  PressKey Up
  WaitForErrorBox
  read -r w h <<<"$(BoxSize)"
  WaitUntil 5 "the game's own box (SIG$sig)" eval 'ShotBox && ShowsOwnBox "$w" "$h"'
  [ "$(SessionProcesses "$KYU_SID")" = "$KYU_PID" ] ||
    Fail "the box came with a process of its own: $(ps -o pid=,args= -s "$KYU_SID")"
  kill "-$sig" "$KYU_PID"
  WaitGameEnd 2
  case $sig in
    TERM | INT | HUP) expected=0 ;;
    *) expected=$((128 + $(kill -l "$sig"))) ;;
  esac
  [ "$KYU_STATUS" = "$expected" ] ||
    Fail "SIG$sig with the box up ended the game with status $KYU_STATUS, not $expected"
  WaitUntil 2 "no box left after SIG$sig" ErrorBoxGone
  WaitUntil 2 "no process left after SIG$sig" NothingLeftIn "$KYU_SID"
done
echo "ok"
