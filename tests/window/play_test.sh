#!/usr/bin/env bash
# A run in the real window: F1 starts it, the countdown's banners appear on the view, the clock
# counts, each of the 27 keys of the three blocks takes a turn while a key without meaning takes
# none, and Esc gives up: the game-over banner, then the title.
# shellcheck source=tests/window/lib.sh
source "$(dirname "$0")/lib.sh"

# How many pixels of colour RRGGBB the w x h area at (x, y) of the last screenshot holds.
Count() {
  convert "$SHOT" -crop "$3x$4+$1+$2" +repage -format %c histogram:info: |
    awk -v c="#$5" 'toupper($0) ~ toupper(c) {gsub(":", "", $1); n += $1} END {print n + 0}'
}

# A fingerprint of an area of the last screenshot.
Print() { convert "$SHOT" -crop "$3x$4+$1+$2" +repage -format %# info:; }

ShowsThree() { Shot && (($(Count 165 54 80 120 FFFFFF) > 200)) && [ "$(Pixel 500 5)" = 000000 ]; }
# "Ｇｏ!" reaches left of the digits' place, where "３" never does.
ShowsGo() { Shot && (($(Count 102 54 60 120 FFFFFF) > 100)); }
ShowsGameOver() { Shot && (($(Count 80 100 261 48 FF0000) > 300)); }

PlayerPrint() { Shot && Print 192 192 32 32; }
ClockPrint() { Shot && Print 446 195 110 20; }
PlayerChanged() { [ "$(PlayerPrint)" != "$1" ]; }
ClockChanged() { [ "$(ClockPrint)" != "$1" ]; }

command -v xset >/dev/null ||
  Fail "xset is not installed (x11-xserver-utils): the keypad keys need Num Lock's state"
NumLockOn() { xset q | grep -q 'Num Lock: *on'; }
SetNumLock() {
  local want=$1
  if [ "$want" = on ] && ! NumLockOn; then xdotool key Num_Lock; fi
  if [ "$want" = off ] && NumLockOn; then xdotool key Num_Lock; fi
}

StartDisplay
SeedFiles
StartGame
FindGameWindow
WaitForTitle 5
# Level 1, where enemies are rarest: fewer steps become blows.
for _ in 1 2 3 4; do PressKey Left; done
WaitForTitle 1

PressKey F1
WaitUntil 10 "the countdown's ３ on the view" ShowsThree
cp "$SHOT" "$WORK/three.png"
WaitUntil 10 "Ｇｏ! on the view" ShowsGo

clock=$(ClockPrint)
WaitUntil 5 "the clock to count" ClockChanged "$clock"

# Each block in keypad order 8 7 9 4 5 6 1 2 3: up three rows and back, kept within the start
# band (rows 250..256, open ground in every column) from row 253, so every key is a step, a rest
# or a blow, even when an enemy in the way turns a few steps into blows. The keypad goes as raw
# keycodes: with Num Lock off its 5 is the cursor block's Clear.
for _ in 1 2 3; do
  before=$(PlayerPrint)
  PressKey Up
  WaitUntil 5 "a step up to take a turn" PlayerChanged "$before"
done
cursor=(Up Home Prior Left 84 Right End Down Next)
keypad=(80 79 81 83 84 85 87 88 89)
letters=(p o bracketleft l semicolon apostrophe period slash 97)
SetNumLock off
for key in "${cursor[@]}"; do
  before=$(PlayerPrint)
  PressKey "$key"
  WaitUntil 5 "cursor block key $key to take a turn" PlayerChanged "$before"
done
SetNumLock on
for key in "${keypad[@]}"; do
  before=$(PlayerPrint)
  PressKey "$key"
  WaitUntil 5 "keypad key $key to take a turn" PlayerChanged "$before"
done
SetNumLock off
for key in "${letters[@]}"; do
  before=$(PlayerPrint)
  PressKey "$key"
  WaitUntil 5 "letter block key $key to take a turn" PlayerChanged "$before"
done

before=$(PlayerPrint)
PressKey a
PressKey F3
sleep 0.5
[ "$(PlayerPrint)" = "$before" ] || Fail "a key without meaning took a turn"

PressKey Escape
WaitUntil 5 "the game-over banner" ShowsGameOver
WaitForTitle 1  # about 3.3 s later, at the level chosen before

PressKey Escape
WaitGameEnd 10
[ "$KYU_STATUS" = 0 ] || Fail "Esc on the title ended the game with status $KYU_STATUS"
echo "ok"
