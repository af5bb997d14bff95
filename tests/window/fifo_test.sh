#!/usr/bin/env bash
# A FIFO in place of a file must not hang the game: data.dat a FIFO gives the box, then the
# title; gra.bmp a FIFO gives the box, then the end with status 1.
# shellcheck source=tests/window/lib.sh
source "$(dirname "$0")/lib.sh"

StartDisplay
SeedFiles
rm "$GAME_DIR/data.dat"
mkfifo "$GAME_DIR/data.dat"
StartGame
WaitForErrorBox
DismissErrorBox
FindGameWindow
WaitForTitle 5
PressKey Escape
WaitGameEnd 10
[ "$KYU_STATUS" = 0 ] || Fail "Esc on the title ended the game with status $KYU_STATUS"
[ -p "$GAME_DIR/data.dat" ] || Fail "the FIFO data.dat was replaced without a goal"

rm "$GAME_DIR/data.dat"
WriteEmptyRanking "$GAME_DIR/data.dat"
rm "$GAME_DIR/gra.bmp"
mkfifo "$GAME_DIR/gra.bmp"
StartGame
WaitForErrorBox
DismissErrorBox
WaitGameEnd 10
[ "$KYU_STATUS" = 1 ] || Fail "ended with status $KYU_STATUS without a readable sheet"
echo "ok"
