#!/usr/bin/env bash
# Without data.dat the game reports the file at start-up, before its window is shown, then
# shows the title once the box is dismissed; SIGTERM ends it as closing the window does.
# shellcheck source=tests/window/lib.sh
source "$(dirname "$0")/lib.sh"

StartDisplay
SeedFiles
rm "$GAME_DIR/data.dat"
StartGame
WaitForErrorBox
if GameWindowExists && IsViewable "$WIN"; then Fail "the window is shown before the box"; fi
DismissErrorBox
WaitUntil 10 "the error box to go" ErrorBoxGone
FindGameWindow
WaitForTitle 5
kill -TERM "$KYU_PID"
WaitGameEnd 10
[ "$KYU_STATUS" = 0 ] || Fail "SIGTERM ended the game with status $KYU_STATUS"
[ ! -e "$GAME_DIR/data.dat" ] || Fail "data.dat was written without a goal"
echo "ok"
