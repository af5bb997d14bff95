#!/usr/bin/env bash
# Keys still reach the game after its window is unmapped and mapped again on a server without a
# window manager, where SDL then delivers them with no window: ← and F2 on the title act.
# shellcheck source=tests/window/lib.sh
source "$(dirname "$0")/lib.sh"

StartDisplay
SeedFiles
StartGame
FindGameWindow
WaitForTitle 5
ROOT=$(xwininfo -root | awk '/Window id:/ {print $4}')
for round in 1 2; do
  timeout 10 xdotool windowunmap --sync "$WIN" || Fail "could not unmap the window"
  timeout 10 xdotool windowmap --sync "$WIN" || Fail "could not map the window"
  # No window manager gives the focus back; with the focus on the root window the keys go to
  # the window under the pointer, as on a desktop whose focus follows it, and SDL hears of no
  # focus coming to its window.
  timeout 10 xdotool windowfocus --sync "$ROOT" || Fail "could not focus the root window"
  timeout 10 xdotool mousemove --window "$WIN" 288 208 || Fail "could not move the pointer"
  timeout 10 xdotool key Left || Fail "xdotool could not press Left"
  WaitForTitle $((5 - round))
done
timeout 10 xdotool key F2 || Fail "xdotool could not press F2"
WaitUntil 5 "the ranking after F2" eval 'Shot && [ "$(Pixel 5 5)" = FFFFFF ]'
echo "ok"
