#!/usr/bin/env bash
# Another process holds the save's lock: the goal screen is drawn while the save waits for it,
# the ranking is saved all the same within about two seconds, and SIGTERM during the wait ends
# the game at once with the run saved.
# shellcheck source=tests/window/lib.sh
source "$(dirname "$0")/lib.sh"

[ -x "${KYU_GOAL_BOX:-}" ] || Fail "KYU_GOAL_BOX does not name the goal-box program"
KYU_BIN=$KYU_GOAL_BOX
export KYU_GOAL_SAVES=1

# How many pixels of colour RRGGBB the w x h area at (x, y) of the last screenshot holds.
Count() {
  convert "$SHOT" -crop "$3x$4+$1+$2" +repage -format %c histogram:info: |
    awk -v c="#$5" 'toupper($0) ~ toupper(c) {gsub(":", "", $1); n += $1} END {print n + 0}'
}
ShowsGoalBanner() { Shot && (($(Count 76 100 252 46 FF0000) > 300)); }
Saved() { ! cmp -s "$GAME_DIR/data.dat" "$WORK/data.dat"; }

HOLDER=""
# The holder and its sleep, a session of their own.
StopHolder() {
  [ -z "$HOLDER" ] || kill -- "-$HOLDER" 2>/dev/null || true
  HOLDER=""
}
trap 'StopHolder; Cleanup' EXIT

# Starts the game beside a lock held by another process and takes it to the goal.
ToTheGoalBesideAHeldLock() {
  SeedFiles
  cp "$GAME_DIR/data.dat" "$WORK/data.dat"
  setsid flock "$GAME_DIR/data.dat.lock" sleep 60 >/dev/null 2>&1 &
  HOLDER=$!
  WaitUntil 5 "the lock to be held" test -e "$GAME_DIR/data.dat.lock"
  StartGame
  FindGameWindow
  PressKey Up
  PressKey Up
  WaitUntil 1 "the goal screen while the save waits" ShowsGoalBanner
  ! Saved || Fail "saved at once beside a held lock"
}

StartDisplay
ToTheGoalBesideAHeldLock
WaitUntil 4 "the save after the wait" Saved
GameRunning || Fail "the game ended after the wait"
PressKey Escape
kill -TERM "$KYU_PID"
WaitGameEnd 2
StopHolder

ToTheGoalBesideAHeldLock
kill -TERM "$KYU_PID"
WaitGameEnd 1
[ "$KYU_STATUS" = 0 ] || Fail "SIGTERM while the save waited ended with status $KYU_STATUS"
Saved || Fail "the run was not saved when SIGTERM ended the wait"
echo "ok"
