#!/usr/bin/env bash
# A game controller in the real window (SDL's virtual one, a standard pad, driven by the pad
# program's thread), with no window manager: the stick swept through every direction without
# coming back takes one turn, two d-pad presses together one diagonal turn, a press alone its side on release, a
# straight push of the stick its side after the chord's wait; nothing while another program's
# window has the focus; Start closes the game's own box
# while the pad's other buttons leave it up; and a seeded run climbed to its goal on the pad
# alone enters the ranking file.
# shellcheck source=tests/window/lib.sh
source "$(dirname "$0")/lib.sh"

StartDisplay
SeedFiles

# A run on an open strip with no enemy to come: each turn moves the player one cell. No window
# manager and no focus given: the pad plays all the same, as on a television's bare screen.
StartPad open
FindGameWindow
Pad turns "turns 0"
# One line: the sweep's first two places come within the chord's wait, a corner at once.
Pad "stick 1 0; stick 0.7 0.7; stick 0 1; stick -0.7 0.7; stick -1 0; stick -0.7 -0.7; stick 0 -1; stick 0.7 -0.7; stick 1 0; stick 0 0"
Pad "wait 300"
Pad turns "turns 1 moved 1 1"
Pad "press up; wait 20; press right"
Pad "release up right"
Pad "wait 300"
Pad turns "turns 2 moved 2 0"
Pad "tap left"
Pad "wait 300"
Pad turns "turns 3 moved 1 0"
Pad "stick 0 -1"
Pad "wait 300"
Pad turns "turns 4 moved 1 -1"
Pad "stick 0 0"
Pad "wait 300"
Pad turns "turns 4 moved 1 -1"
# Another program's window in front: the pad is not its; the game's again once it has the focus.
xmessage -geometry +0+0 "another program" &
OTHER_PID=$!
other=$(timeout 10 xdotool search --sync --class Xmessage | head -n 1) || true
[ -n "$other" ] || Fail "the other window did not show"
timeout 10 xdotool windowfocus --sync "$other" || Fail "could not focus the other window"
Pad "tap left"
Pad "wait 300"
Pad turns "turns 4 moved 1 -1"
timeout 10 xdotool windowfocus --sync "$WIN" || Fail "could not focus the game's window"
Pad "tap left"
Pad "wait 300"
Pad turns "turns 5 moved 0 -1"
kill "$OTHER_PID"
Pad quit
WaitGameEnd 10
[ "$KYU_STATUS" = 0 ] || Fail "the pad program ended with status $KYU_STATUS"

# Two steps up reach the goal, whose save fails: the box stands over the goal screen.
StartPad goal-box
FindGameWindow
timeout 10 xdotool windowfocus --sync "$WIN" || Fail "could not focus the game's window"
Pad "tap up"
Pad "tap up"
WaitForErrorBox
Pad "tap y"
Pad "tap a"
Pad "tap back"
Pad "tap down"
Pad "wait 500"
ErrorBoxShown || Fail "a pad button other than Start closed the box"
Pad "tap start"
WaitUntil 5 "the box to go after Start" ErrorBoxGone
GameRunning || Fail "the game ended as Start closed the box"
Pad quit
WaitGameEnd 10
[ "$KYU_STATUS" = 0 ] || Fail "the pad program ended with status $KYU_STATUS after the box"

# The whole run on the pad: Start on the title, then every step the climbing player chose on
# the headless game from the same seed.
StartPad title
FindGameWindow
timeout 10 xdotool windowfocus --sync "$WIN" || Fail "could not focus the game's window"
WaitForTitle 5
PAD_N=$((PAD_N + 1))
echo climb >&3
WaitUntil 120 "the climb to end" PadAnswered
answer=$(PadAnswer)
[[ $answer =~ ^goal\ after\ [0-9]+\ steps,\ level\ 5$ ]] || Fail "the climb: $answer"
# Place 1 of the ranking file: a time, and level 5 at byte 80.
RankedFirst() {
  read -r time level <<<"$(od -An -t d4 -j 0 -N 4 "$GAME_DIR/data.dat") $(od -An -t d4 -j 80 -N 4 "$GAME_DIR/data.dat")"
  ((time > 0 && level == 5))
}
WaitUntil 10 "the goal in the ranking file" RankedFirst
Pad quit
WaitGameEnd 10
[ "$KYU_STATUS" = 0 ] || Fail "the pad program ended with status $KYU_STATUS after the climb"
exec 3>&-
echo "ok (${answer})"
