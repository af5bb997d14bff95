#!/usr/bin/env bash
# Without gra.bmp the game shows the error in a box, never shows its window, and ends with a
# failure status once the box is dismissed.
# shellcheck source=tests/window/lib.sh
source "$(dirname "$0")/lib.sh"

StartDisplay
SeedFiles
rm "$GAME_DIR/gra.bmp"
StartGame
WaitForErrorBox
if GameWindowExists && IsViewable "$WIN"; then Fail "the game's window is shown without its sheet"; fi
GameRunning || Fail "the game ended before the box was dismissed"
DismissErrorBox
WaitGameEnd 10
[ "$KYU_STATUS" != 0 ] || Fail "the game ended with status 0 without its sheet"
echo "ok"
