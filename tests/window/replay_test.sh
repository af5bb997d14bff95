#!/usr/bin/env bash
# kyu --replay in the real window: the kept goal plays (sped up by 8) to its goal frame, marked as
# an ended replay, and Esc leaves it for the title; a file that is no replay, or none, is refused
# with its reason and status 2 before any window opens.
# shellcheck source=tests/window/lib.sh
source "$(dirname "$0")/lib.sh"
REPLAY="$(cd "$(dirname "$0")/../core/catalogue" && pwd)/goal.kyu-replay"

# How many pixels of colour RRGGBB the w x h area at (x, y) of the last screenshot holds.
Count() {
  convert "$SHOT" -crop "$3x$4+$1+$2" +repage -format %c histogram:info: |
    awk -v c="#$5" 'toupper($0) ~ toupper(c) {gsub(":", "", $1); n += $1} END {print n + 0}'
}

# How many pixels of the w x h area at (x, y) of the last screenshot are not black: text drawn
# on a black ground, antialiased.
Inked() { echo $(($3 * $4 - $(Count "$1" "$2" "$3" "$4" 000000))); }

# The mark in the top right corner: a black box, its first line written.
ShowsMark() { (($(Count 418 0 158 38 000000) > 4000 && $(Inked 418 0 158 20) > 40)); }
ShowsReplay() { ShotClient && ShowsMark; }
# The goal's red banner over the view, its result box below with the place written, and the
# mark, its second line now saying the playback has ended.
ShowsGoal() {
  ShotClient && (($(Count 76 100 270 48 FF0000) > 300)) && [ "$(Pixel 84 258)" = 000000 ] &&
    (($(Inked 90 296 250 30) > 100)) && ShowsMark && (($(Inked 418 20 158 18) > 20))
}
TitleBack() { ShotClient && ShowsLevel 5 && ! ShowsMark; }

StartDisplay
SeedFiles
StartGame --replay "$REPLAY"
FindGameWindow
WaitUntil 10 "the replay's mark over its frames" ShowsReplay
PressKey 8
WaitUntil 40 "the replay's goal frame, ended" ShowsGoal
cp "$SHOT" "$WORK/goal.png"
sleep 0.5
ShotClient
SameShot "$SHOT" "$WORK/goal.png" || Fail "the goal frame did not stay"
PressKey Escape
WaitUntil 10 "the title after Esc" TitleBack
PressKey Escape
WaitGameEnd 10
[ "$KYU_STATUS" = 0 ] || Fail "Esc on the title ended the game with status $KYU_STATUS"

# Refused before any window: the reason on stderr, status 2.
Refused() {
  local file=$1 why=$2 status=0
  (cd "$GAME_DIR" && timeout 10 "$KYU_BIN" --replay "$file") >"$WORK/out" 2>"$WORK/err" || status=$?
  [ "$status" = 2 ] && [ ! -s "$WORK/out" ] && grep -qxF "キュー: $file $why" "$WORK/err" ||
    Fail "kyu --replay $file (status $status): $(cat "$WORK/out" "$WORK/err")"
}
sed 's/^rules 1$/rules 9/' "$REPLAY" >"$WORK/other-rules.kyu-replay"
Refused "$WORK/other-rules.kyu-replay" "はリプレイとして読めません / not a replay: このリプレイはルール 9 のものです。このゲームのルールは 1 なので、再生できません。"
Refused "$WORK/none.kyu-replay" "を読めません / cannot read it: No such file or directory"
echo "ok"
