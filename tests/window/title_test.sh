#!/usr/bin/env bash
# The title in the real window: its size, caption and place, the band with the level icons
# and number, the level keys of each key block through the X keyboard, a held key's repeats,
# and Esc ending it.
# shellcheck source=tests/window/lib.sh
source "$(dirname "$0")/lib.sh"

StartDisplay
SeedFiles
StartGame
FindGameWindow

info=$(xwininfo -id "$WIN")
grep -q 'Width: 576$' <<<"$info" || Fail "client width is not 576: $info"
grep -q 'Height: 416$' <<<"$info" || Fail "client height is not 416: $info"
# On our own display no window manager adds a frame, so the client area itself is centred.
if [ -n "$XVFB_PID" ]; then
  root=$(xwininfo -root)
  screenW=$(awk '/Width:/ {print $2}' <<<"$root")
  screenH=$(awk '/Height:/ {print $2}' <<<"$root")
  x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
  y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
  ((x == (screenW - 576) / 2 && y == (screenH - 416) / 2)) ||
    Fail "window at ($x, $y), not centred on the ${screenW}x${screenH} screen"
fi

caption=$(xprop -id "$WIN" _NET_WM_NAME)
[ "$caption" = '_NET_WM_NAME(UTF8_STRING) = "キュー"' ] || Fail "caption: $caption"
hints=$(xprop -id "$WIN" WM_NORMAL_HINTS)
grep -q 'minimum size: 576 by 416' <<<"$hints" && ! grep -q 'maximum size' <<<"$hints" ||
  Fail "the window cannot be made larger, or smaller than the picture: $hints"

WaitForTitle 5
ShowsLevelNumber || Fail "no red-on-white level number at (169, 362)"
print5=$(LevelNumberPrint)

# Each row: a key as xdotool names it, then the level it leaves. Keypad 6 and 4 go as raw
# keycodes (85, 83), since xdotool flips Num Lock to make a keypad symbol; 97 is the JIS
# backslash key. Keys of other commands leave the level alone.
keys=(
  "Right 6" "Left 5" "Left 4" "Right 5"
  "apostrophe 6" "l 5"
  "85 6" "83 5" "Num_Lock 5" "85 6" "83 5" "Num_Lock 5"
  "Up 5" "semicolon 5" "97 5" "F5 5" "shift+Right 6" "Left 5"
)
for row in "${keys[@]}"; do
  read -r key level <<<"$row"
  PressKey "$key"
  WaitUntil 5 "$key to leave $level icons" ShotShowsLevel "$level"
done
[ "$(LevelNumberPrint)" = "$print5" ] || Fail "level number differs from the first 5"

# A held key repeats, and every repeat is one more key press: from 5 to the top. The server's
# repeat, off for the single presses, is on for this one.
xset r on
xdotool windowfocus --sync "$WIN" keydown Right sleep 1.5 keyup Right
NoAutoRepeat
WaitForTitle 10
[ "$(LevelNumberPrint)" != "$print5" ] || Fail "level number still reads 5 at level 10"
for _ in 1 2 3 4 5 6 7 8 9 10 11; do PressKey Left; done
WaitForTitle 1

PressKey Escape
WaitGameEnd 10
[ "$KYU_STATUS" = 0 ] || Fail "Esc on the title ended the game with status $KYU_STATUS"
echo "ok"
