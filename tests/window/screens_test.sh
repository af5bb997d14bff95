#!/usr/bin/env bash
# The window's size: at 1920 x 1080 it opens at x2 (1152 x 832); dragged to 1200 x 900 it shows
# the x2 picture centred on black; made smaller than x2 it shows x1 and that scale is kept for
# the next start. F11 and Alt+Enter reach no handler: the title's level stays as it was. This
# display runs no window manager, and SDL's full screen is a request to one: the X window keeps
# its size while SDL takes the screen's, so full screen here is seen only as the picture moving
# out of sight, and in the settings it leaves; fullscreen_test.sh shows it under openbox.
# shellcheck source=tests/window/lib.sh
source "$(dirname "$0")/lib.sh"

SETTINGS="$XDG_CONFIG_HOME/kyu/settings"

ClientSize() { xwininfo -id "$WIN" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'; }
HasSize() { [ "$(ClientSize)" = "$1" ]; }

# The title at x`s` with its top left at (x, y) of the window: the band's gray at canvas (5, 340),
# black just outside the picture's corners.
ShowsTitleAt() {
  local s=$1 x=$2 y=$3
  Shot || return 1
  [ "$(Pixel $((x + 5 * s)) $((y + 340 * s)))" = 808080 ] || return 1
  if ((x > 0 && y > 0)); then
    [ "$(Pixel $((x - 1)) $((y - 1)))" = 000000 ] &&
      [ "$(Pixel $((x + 576 * s)) $((y + 416 * s)))" = 000000 ] || return 1
  fi
}

SeedFiles
StartXvfb 1920x1080
StartGame
FindGameWindow
HasSize 1152x832 || Fail "the window opened at $(ClientSize) on 1920 x 1080, not 1152x832 (x2)"
WaitUntil 10 "the x2 title filling the window" ShowsTitleAt 2 0 0

timeout 10 xdotool windowsize "$WIN" 1200 900 || Fail "xdotool could not resize the window"
WaitUntil 10 "the window at 1200 x 900" HasSize 1200x900
WaitUntil 10 "the x2 title centred at (24, 34) on black" ShowsTitleAt 2 24 34
[ "$(Pixel 0 0)" = 000000 ] && [ "$(Pixel 1199 899)" = 000000 ] ||
  Fail "the window's corners are not black around the picture"

timeout 10 xdotool windowsize "$WIN" 700 500 || Fail "xdotool could not resize the window"
WaitUntil 10 "the window at 700 x 500" HasSize 700x500
WaitUntil 10 "the x1 title centred at (62, 42)" ShowsTitleAt 1 62 42
PressKey Escape
WaitGameEnd 10
[ "$KYU_STATUS" = 0 ] || Fail "Esc ended the game with status $KYU_STATUS"
[ "$(cat "$SETTINGS" 2>/dev/null)" = "$(printf 'scale=1\nfullscreen=0')" ] ||
  Fail "the settings file holds '$(cat "$SETTINGS" 2>/dev/null)', not scale=1 and fullscreen=0"

# The second start opens at the kept scale. The window's keys do not end the game.
StartGame
FindGameWindow
HasSize 576x416 || Fail "the second start opened at $(ClientSize), not the kept 576x416"
WaitForTitle 5
# Without a window manager SDL takes the screen's size for the window that no one resizes, so
# in full screen the centred picture lies beyond the 576 x 416 the window still shows: black.
# Leaving it brings no new size either, so the picture stays out of sight; the level is not
# probed after these keys here.
ShotBlack() { Shot && [ "$(Pixel 5 340)" = 000000 ] && [ "$(Pixel 300 200)" = 000000 ]; }
PressKey F11
WaitUntil 10 "the picture placed for the whole screen after F11" ShotBlack
PressKey alt+Return
PressKey F11
sleep 0.3
GameRunning || Fail "the game ended on F11 or Alt+Enter"
PressKey Escape
WaitGameEnd 10
# Three switches: full screen kept.
[ "$(cat "$SETTINGS" 2>/dev/null)" = "$(printf 'scale=1\nfullscreen=1')" ] ||
  Fail "the settings file holds '$(cat "$SETTINGS" 2>/dev/null)', not scale=1 and fullscreen=1"

# With nothing chosen, the file stays as it is.
printf 'scale=1\nfullscreen=0\n' >"$SETTINGS"
touch -d '2001-01-01' "$SETTINGS"
StartGame
FindGameWindow
WaitForTitle 5
PressKey Escape
WaitGameEnd 10
[ "$(stat -c %Y "$SETTINGS")" = "$(date -d 2001-01-01 +%s)" ] ||
  Fail "the settings file was written again with nothing chosen"

# A broken file is the display's own scale, silently.
printf 'scale=banana\n' >"$SETTINGS"
StartGame
FindGameWindow
HasSize 1152x832 || Fail "with a broken file the window opened at $(ClientSize), not 1152x832"
PressKey Escape
WaitGameEnd 10
! grep -q . "$WORK/kyu.out" || Fail "the game wrote: $(cat "$WORK/kyu.out")"
echo "ok"
