#!/usr/bin/env bash
# Without a Japanese face the game says so in a box, never shows its window, and ends with a
# failure status once the box is dismissed. Without its sheet as well, the sheet is reported
# first (it is read while the face is looked for), then the face, each in a box of its own.
# shellcheck source=tests/window/lib.sh
source "$(dirname "$0")/lib.sh"

StartDisplay
SeedFiles
# A font configuration that knows no font at all.
printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$WORK/no-fonts.conf"
export FONTCONFIG_FILE="$WORK/no-fonts.conf"

# A box other than the one of size $1: a new box may reuse the window id of the last.
AnotherBox() { ErrorBoxShown && [ "$(BoxSize)" != "$1" ]; }

for boxes in 1 2; do
  [ "$boxes" = 1 ] || rm "$GAME_DIR/gra.bmp"
  StartGame
  WaitForErrorBox
  for n in $(seq "$boxes"); do
    if GameWindowExists && IsViewable "$WIN"; then Fail "the game's window is shown without a face"; fi
    GameRunning || Fail "the game ended before box $n of $boxes was dismissed"
    shown=$(BoxSize)
    DismissErrorBox
    if [ "$n" -lt "$boxes" ]; then WaitUntil 10 "box $((n + 1)) of $boxes" AnotherBox "$shown"; fi
  done
  WaitGameEnd 10
  [ "$KYU_STATUS" != 0 ] || Fail "the game ended with status 0 without a face ($boxes boxes)"
done
echo "ok"
