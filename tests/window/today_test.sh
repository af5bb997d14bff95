#!/usr/bin/env bash
# Today's strip in the real window: F3 opens the day, Enter starts its strip, the climb's keys
# take it to the goal, the day's record holds the goal and its replay, which --verify finds as
# recorded, the day's screen comes back after the ranking, and data.dat is byte for byte as it
# was. The day is told by a clock the helper program sets.
# shellcheck source=tests/window/lib.sh
source "$(dirname "$0")/lib.sh"

[ -x "${KYU_TODAY:-}" ] || Fail "KYU_TODAY does not name the day's program"
GAME=$KYU_BIN
KYU_BIN=$KYU_TODAY

# How many pixels of colour RRGGBB the w x h area at (x, y) of the last screenshot holds.
Count() {
  convert "$SHOT" -crop "$3x$4+$1+$2" +repage -format %c histogram:info: |
    awk -v c="#$5" 'toupper($0) ~ toupper(c) {gsub(":", "", $1); n += $1} END {print n + 0}'
}
# The title's level band is gray at its left end; no other screen is.
OffTitle() { Shot && [ "$(Pixel 5 340)" != 808080 ]; }
ShowsGo() { Shot && (($(Count 102 54 60 120 FFFFFF) > 100)); }
# The ranking's rule under its headings.
ShowsRanking() { Shot && [ "$(Pixel 100 21)" = 000000 ] && [ "$(Pixel 400 21)" = 000000 ]; }
# The day's screen's rule under its heading reaches past both ends of the ranking's.
ShowsToday() { Shot && [ "$(Pixel 30 21)" = 000000 ] && [ "$(Pixel 500 21)" = 000000 ]; }

"$KYU_TODAY" --plan "$WORK/plan" || Fail "no day the climber climbs"
KYU_TODAY_MS=$(sed -n 1p "$WORK/plan")
read -r -a keys <<<"$(sed -n 2p "$WORK/plan")"
day=$(sed -n 3p "$WORK/plan")
export KYU_TODAY_MS

StartDisplay
SeedFiles
cp "$GAME_DIR/data.dat" "$WORK/data.before"
StartGame
FindGameWindow
WaitForTitle 5
PressKey F3
WaitUntil 5 "the day's screen" OffTitle
PressKey Return
WaitUntil 10 "Ｇｏ! on the day's strip" ShowsGo
xset q | grep -q 'Num Lock: *on' && xdotool key Num_Lock
PressKey --delay 8 "${keys[@]}"
record="$GAME_DIR/today/$day.kyu-day"
HasGoal() { grep -q '^attempt 1 [0-9]* goal ' "$record" 2>/dev/null; }
WaitUntil 20 "the goal on the day's record" HasGoal
WaitUntil 10 "the day's ranking" ShowsRanking
PressKey Return
WaitUntil 10 "the day's screen after the ranking" ShowsToday
Shot
[ "$(Pixel 5 340)" != 808080 ] || Fail "the title, not the day's screen, after the day's run"

cmp -s "$GAME_DIR/data.dat" "$WORK/data.before" || Fail "data.dat changed"
replay="$GAME_DIR/today/$day-1.kyu-replay"
[ -f "$replay" ] || Fail "no replay of the attempt: $(ls "$GAME_DIR/today")"
"$GAME" --verify "$replay" >"$WORK/verify.out" 2>&1 ||
  Fail "the day's replay does not verify: $(cat "$WORK/verify.out")"

PressKey Escape
WaitForTitle 5
PressKey Escape
WaitGameEnd 10
[ "$KYU_STATUS" = 0 ] || Fail "the game ended with status $KYU_STATUS"
echo "ok"
