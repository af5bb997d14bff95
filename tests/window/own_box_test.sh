#!/usr/bin/env bash
# The game's own box, on an X server with core fonts and on one without: found by its caption,
# drawn as the game draws it, dismissed by each of Enter, keypad Enter, Space, Esc and a click
# on OK, and the same box on both servers, pixel for pixel. The start-up goes on after it:
# without data.dat, the title follows.
# shellcheck source=tests/window/lib.sh
source "$(dirname "$0")/lib.sh"

for server in fonts bare; do
  StartServer "$server"
  SeedFiles
  for way in Return KP_Enter space Escape click; do
    rm -f "$GAME_DIR/data.dat"
    StartGame
    WaitForErrorBox
    read -r w h <<<"$(BoxSize)"
    WaitUntil 5 "the game's own box ($way, $server)" eval 'ShotBox && ShowsOwnBox "$w" "$h"'
    [ "$way" != Return ] || cp "$SHOT" "$WORK/own-box-$server.png"
    if GameWindowExists && IsViewable "$WIN"; then Fail "the window is shown before the box"; fi
    if [ "$way" = click ]; then
      # A click the server gives the box before its window takes the pointer's events (a busy
      # machine running other tests beside) is clicked again, as a player would; three at most.
      # The pointer is moved once: xdotool's --sync waits for a motion, which a pointer already
      # in place never makes.
      timeout 10 xdotool mousemove --sync --window "$BOX" $((w - 64)) $((h - 24)) ||
        Fail "could not move the pointer onto OK"
      for _ in 1 2 3; do
        timeout 10 xdotool click 1 || Fail "could not click OK"
        for _ in $(seq 20); do ErrorBoxGone && break 2; sleep 0.1; done
      done
    else
      DismissErrorBox "$way"
    fi
    WaitUntil 5 "the box to go after $way ($server)" ErrorBoxGone
    FindGameWindow
    WaitForTitle 5
    PressKey Escape
    WaitGameEnd 10
    [ "$KYU_STATUS" = 0 ] || Fail "Esc on the title after $way ($server) ended with status $KYU_STATUS"
    ! grep -q 'キュー:' "$WORK/kyu.out" || Fail "the message went to stderr too: $(cat "$WORK/kyu.out")"
  done
  StopDisplay
done
SameShot "$WORK/own-box-fonts.png" "$WORK/own-box-bare.png" ||
  Fail "the box differs with core fonts and without: $(identify "$WORK"/own-box-*.png)"
[ -z "${KYU_KEEP_SHOT:-}" ] || cp "$WORK/own-box-bare.png" "$KYU_KEEP_SHOT"
echo "ok"
