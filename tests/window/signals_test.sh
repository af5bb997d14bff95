#!/usr/bin/env bash
# How signals end the game. SIGHUP on the title ends it as SIGTERM and SIGINT do: status 0 on
# the normal path, the player's choice of full screen kept. With SDL's box up (a server with
# core fonts, where SDL shows the box from a process it forks), a signal that kills the game
# takes that process with it: no box window and no process of the game left, SIGKILL included.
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

KYU_BIN=$KYU_GOAL_BOX
for sig in KILL QUIT ABRT SEGV USR1 PIPE ALRM; do
  StartGame
  FindGameWindow
  PressKey Up
  PressKey Up
  WaitForErrorBox
  SessionProcesses "$KYU_SID" | grep -qvx "$KYU_PID" ||
    Fail "SDL's box is up in no process of its own: SIG$sig would prove nothing"
  kill "-$sig" "$KYU_PID"
  WaitGameEnd 5
  [ "$KYU_STATUS" = $((128 + $(kill -l "$sig"))) ] ||
    Fail "SIG$sig ended the game with status $KYU_STATUS, not by the signal"
  WaitUntil 2 "no box left after SIG$sig" ErrorBoxGone
  WaitUntil 2 "no process left after SIG$sig" NothingLeftIn "$KYU_SID"
done
echo "ok"
