#!/usr/bin/env bash
# Clicks in the real window: each key drawn on the title does what its key does (← and → the
# level, F2 the ranking, F1 a run, Esc the end), a click on the ranking leads back to the title,
# a click during a run does nothing; in a window twice the picture's size the clicks find the
# keys at their scaled places, and a click on the black around the picture does nothing.
# shellcheck source=tests/window/lib.sh
source "$(dirname "$0")/lib.sh"

ShotShowsLevelAnyScale() { ShotClient && ShowsLevel "$1"; }
WaitForTitleAnyScale() { WaitUntil 10 "the title with $1 icons" ShotShowsLevelAnyScale "$1"; }
ShowsRanking() { ShotClient && [ "$(Pixel 5 5)" = FFFFFF ] && [ "$(Pixel 570 410)" = FFFFFF ]; }
# The run's frame: the view's black surround at the top right, the title's gray band gone.
ShowsRun() { ShotClient && [ "$(Pixel 500 5)" = 000000 ] && [ "$(Pixel 5 340)" != 808080 ]; }

# The middles of the keys drawn on the title.
F1=(417 372)
F2=(472 400)
ESC=(40 400)
LEFT=(279 372)
RIGHT=(309 372)

StartDisplay
SeedFiles
StartGame
FindGameWindow
WaitForTitle 5

ClickClient "${RIGHT[@]}"
WaitForTitleAnyScale 6
ClickClient "${LEFT[@]}"
ClickClient "${LEFT[@]}"
WaitForTitleAnyScale 4
ClickClient "${RIGHT[@]}"
WaitForTitleAnyScale 5
# Beside the keys the title takes no click.
ClickClient 200 200
ClickClient 345 372
sleep 0.3
WaitForTitleAnyScale 5

ClickClient "${F2[@]}"
WaitUntil 10 "the ranking after a click on F2" ShowsRanking
ClickClient 300 200
WaitForTitleAnyScale 5

ClickClient "${F1[@]}"
WaitUntil 10 "a run after a click on F1" ShowsRun
# During the run a click is no key: Esc's place gives nothing up.
ClickClient "${ESC[@]}"
sleep 0.5
GameRunning || Fail "a click during the run ended the game"
ShowsRun || Fail "a click during the run left its screen"
sleep 2.5  # Esc gives up only once the countdown is over
PressKey Escape
WaitUntil 10 "the title after giving up" ShotShowsLevelAnyScale 5

# Twice the picture's size (no window manager: the window takes the size it is given), 1200 x
# 900, all of it on the screen: the picture at scale 2 from (24, 34), black bars around it.
timeout 10 xdotool windowmove --sync "$WIN" 0 0 windowsize --sync "$WIN" 1200 900 ||
  Fail "could not move and resize the window"
WaitUntil 10 "the picture at scale 2" eval '[ "$(PicturePlace)" = "2 24 34" ] && ShotShowsLevelAnyScale 5'
ClickClient "${RIGHT[@]}"
WaitForTitleAnyScale 6
ClickClient "${F2[@]}"
WaitUntil 10 "the ranking after a click on F2 at scale 2" ShowsRanking
# On the bars around the picture a click is none, where any click inside leaves the ranking.
ClickWindow 10 450
ClickWindow 600 5
ClickWindow 1190 450
ClickWindow 600 893
sleep 0.5
ShowsRanking || Fail "a click on the black around the picture left the ranking"
ClickClient 1 1
WaitForTitleAnyScale 6

ClickClient "${ESC[@]}"
WaitGameEnd 10
[ "$KYU_STATUS" = 0 ] || Fail "a click on Esc ended the game with status $KYU_STATUS"
echo "ok"
