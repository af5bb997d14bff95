#!/usr/bin/env bash
# Full screen under a window manager on a 1280 x 1024 display: the window opens at x1; F11 makes
# it cover the screen with the x2 picture (1152 x 832) centred on black at (64, 96), the very
# picture of x1 doubled, and the title's level as it was and still changing; Alt+Enter brings
# the windowed size back. Full screen left on is kept and the next start opens in it. Switching
# back and forth, one switch at a time or in a burst, leaves the windowed scale the player had:
# a size of the whole screen come late after a switch back is no choice of x2.
# shellcheck source=tests/window/lib.sh
source "$(dirname "$0")/lib.sh"

SETTINGS="$XDG_CONFIG_HOME/kyu/settings"

ClientSize() { xwininfo -id "$WIN" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'; }
HasSize() { [ "$(ClientSize)" = "$1" ]; }
# The window's top left on the screen as X,Y.
Place() { xwininfo -id "$WIN" | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4} END {print x "," y}'; }
Covers() { HasSize 1280x1024 && [ "$(Place)" = 0,0 ]; }
Settings() { tr '\n' ' ' <"$SETTINGS" 2>/dev/null; }

# Keeps the last screenshot, of the x1 window, as `name` to compare the full screen with.
Keep() { cp "$SHOT" "$WORK/$1.png"; }

# The last screenshot shows black around the x2 picture at (64, 96), and that picture, its
# pixels halved, is exactly the kept x1 screenshot `name` when one is named. The screenshot is
# left halved, so the title's probes apply to it.
ShowsFullPicture() {
  local name=$1 spot
  Shot || return 1
  for spot in 0,0 1279,0 0,1023 1279,1023 63,95 1216,928 63,500 1216,500 640,95 640,928; do
    [ "$(Pixel "${spot%,*}" "${spot#*,}")" = 000000 ] || return 1
  done
  convert "$SHOT" -crop 1152x832+64+96 +repage -sample 50% png:"$SHOT" || return 1
  [ -n "$name" ] || return 0
  local differ
  differ=$(compare -metric AE "$SHOT" "$WORK/$name.png" null: 2>&1) || return 1
  [ "$differ" = 0 ]
}
FullTitle() { ShowsFullPicture "$1" && ShowsLevel "$2"; }
WaitFullTitle() {
  WaitUntil 10 "the window covering the screen" Covers
  WaitUntil 10 "the x2 title with $2 icons centred on black" FullTitle "$1" "$2"
}
WaitWindowed() {
  WaitUntil 10 "the window back at 576 x 416" HasSize 576x416
  WaitUntil 10 "the x1 title with $1 icons in the window back at 576 x 416" ShotShowsLevel "$1"
}

SeedFiles
StartXvfb 1280x1024
StartWindowManager
StartGame
FindGameWindow
HasSize 576x416 || Fail "the window opened at $(ClientSize) on 1280 x 1024, not 576x416 (x1)"
WaitForTitle 5
Keep level5
PressKey Right
WaitForTitle 6
Keep level6
[ "$(Pixel 0 0)" != 000000 ] || Fail "the title's corner is black: the picture's edge would not show"

PressKey F11
WaitFullTitle level6 6
# The game goes on in full screen, its changes shown at the picture's place.
PressKey Right
WaitUntil 10 "the level's change shown in full screen" FullTitle "" 7
PressKey alt+Return
WaitWindowed 7
PressKey F11
WaitFullTitle "" 7
PressKey Escape
WaitGameEnd 10
[ "$KYU_STATUS" = 0 ] || Fail "Esc in full screen ended the game with status $KYU_STATUS"
[ "$(Settings)" = "scale=1 fullscreen=1 " ] ||
  Fail "the settings file holds '$(Settings)', not scale=1 and fullscreen=1"

# The next start opens in full screen. F11, Alt+Enter and F11 one at a time, then four
# switches at once: windowed at x1 each time it is back, and x1 is what the file keeps.
StartGame
FindGameWindow
WaitFullTitle level5 5
PressKey F11
WaitWindowed 5
PressKey alt+Return
WaitFullTitle level5 5
PressKey F11
WaitWindowed 5
PressKey F11 alt+Return F11 alt+Return
sleep 0.5
WaitWindowed 5
Shot
cmp -s <(convert "$SHOT" rgb:-) <(convert "$WORK/level5.png" rgb:-) ||
  Fail "after the switches the window does not show the x1 title it opened with"
PressKey Escape
WaitGameEnd 10
[ "$KYU_STATUS" = 0 ] || Fail "Esc ended the game with status $KYU_STATUS"
[ "$(Settings)" = "scale=1 fullscreen=0 " ] ||
  Fail "the settings file holds '$(Settings)', not the windowed scale=1 and fullscreen=0"
! grep -q . "$WORK/kyu.out" || Fail "the game wrote: $(cat "$WORK/kyu.out")"
echo "ok"
