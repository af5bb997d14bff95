#!/usr/bin/env bash
# The ranking in the real window: a prepared data.dat is read at start-up, F2 on the title
# shows its places, and any key leads back to the title.
# shellcheck source=tests/window/lib.sh
source "$(dirname "$0")/lib.sh"

# Place 1: level 7 in 2 分 03 秒 45 (12345 hundredths); places 2..20 empty.
WriteOnePlaceRanking() {
  {
    printf '\x39\x30\x00\x00'
    head -c 76 /dev/zero
    printf '\x07\x00\x00\x00'
    head -c 76 /dev/zero | tr '\0' '\377'
  } >"$1"
}

# True when the w x h area at (x, y) of the last screenshot holds text in the colour RRGGBB
# on white: a pixel at least half covered, on the line from white to that colour.
Holds() {
  local target=$5
  convert "$SHOT" -crop "$3x$4+$1+$2" +repage -depth 8 txt:- |
    awk -v tr=$((16#${target:0:2})) -v tg=$((16#${target:2:2})) -v tb=$((16#${target:4:2})) '
      NR > 1 && match($0, /\([0-9]+,[0-9]+,[0-9]+/) {
        split(substr($0, RSTART + 1, RLENGTH - 1), c, ",")
        a = (765 - c[1] - c[2] - c[3]) / (765 - tr - tg - tb)
        r = c[1] - 255 - (tr - 255) * a; g = c[2] - 255 - (tg - 255) * a
        b = c[3] - 255 - (tb - 255) * a; e = r * r + g * g + b * b
        if (a >= 0.5 && e < 400) found = 1
      }
      END { exit !found }'
}

ShowsRanking() {
  Shot && [ "$(Pixel 5 5)" = FFFFFF ] && [ "$(Pixel 570 410)" = FFFFFF ] &&
    Holds 116 2 40 16 008000 &&                       # the header 順位 in green
    Holds 123 24 12 16 808000 &&                      # place 1 in olive
    Holds 216 24 12 16 000000 &&                      # its level, 7, in black
    Holds 316 24 120 16 000080 &&                     # its time's units in navy
    Holds 191 42 200 16 808080 &&                     # place 2: No Entry in gray
    Holds 82 394 300 16 0000FF &&                     # the footer in blue
    [ "$(Pixel 100 21)" = 000000 ]                    # the rule under the headers
}

StartDisplay
SeedFiles
WriteOnePlaceRanking "$GAME_DIR/data.dat"
StartGame
FindGameWindow
WaitForTitle 5

PressKey F2
WaitUntil 10 "the ranking screen" ShowsRanking
Holds 123 24 12 16 FF0000 && Fail "a place is red on a ranking no run has just entered"

PressKey a
WaitForTitle 5

PressKey Escape
WaitGameEnd 10
[ "$KYU_STATUS" = 0 ] || Fail "Esc on the title ended the game with status $KYU_STATUS"
echo "ok"
