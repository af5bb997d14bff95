#!/usr/bin/env bash
# A failed save at the goal in the real window, on a server with core fonts and on one without:
# the game's own box, the same on both, stands over the goal screen, drawn in full. SIGTERM,
# SIGINT, SIGHUP, closing the box or the game's window by the window manager while it is up end
# the program within two seconds with status 0, leaving no box and no process behind and data.dat
# untouched.
# OK leaves the goal screen, the ranking repainted where the box stood, until a key.
# shellcheck source=tests/window/lib.sh
source "$(dirname "$0")/lib.sh"

[ -x "${KYU_GOAL_BOX:-}" ] || Fail "KYU_GOAL_BOX does not name the goal-box program"
KYU_BIN=$KYU_GOAL_BOX

# How many pixels of colour RRGGBB the w x h area at (x, y) of the last screenshot holds.
Count() {
  convert "$SHOT" -crop "$3x$4+$1+$2" +repage -format %c histogram:info: |
    awk -v c="#$5" 'toupper($0) ~ toupper(c) {gsub(":", "", $1); n += $1} END {print n + 0}'
}

# The rows COVER_TOP..COVER_BOTTOM of the game window that the box stood over, once it is up.
COVER_TOP=0 COVER_BOTTOM=0

# A text line of the result box in white, $3 wide from ($1, $2), where the box does not hide it.
LineShown() {
  (($2 + 16 > COVER_TOP && $2 < COVER_BOTTOM)) || (($(Count "$1" "$2" "$3" 16 FFFFFF) > 40))
}

# The goal banner in red above the box; the clear-time line and the place line in white on
# the black result box below it.
# The goal banner in red, 46 rows from y 100, where the box does not hide it: the rows above the
# box and below it, each part in proportion.
BannerShown() {
  local top=100 bottom=146 rows=0 red=0
  if ((COVER_TOP > top)); then
    rows=$(((COVER_TOP < bottom ? COVER_TOP : bottom) - top))
    red=$(Count 76 $top 252 $rows FF0000)
  fi
  if ((COVER_BOTTOM < bottom)); then
    local from=$((COVER_BOTTOM > top ? COVER_BOTTOM : top))
    rows=$((rows + bottom - from))
    red=$((red + $(Count 76 $from 252 $((bottom - from)) FF0000)))
  fi
  ((rows == 0 || red > 300 * rows / 46))
}
ShowsGoal() {
  Shot && BannerShown && LineShown 92 272 240 && LineShown 100 302 220
}

# The box's area inside the game window as X Y W H.
BoxArea() {
  local bx by gx gy
  bx=$(xwininfo -id "$BOX" | awk '/Absolute upper-left X:/ {print $4}')
  by=$(xwininfo -id "$BOX" | awk '/Absolute upper-left Y:/ {print $4}')
  gx=$(xwininfo -id "$WIN" | awk '/Absolute upper-left X:/ {print $4}')
  gy=$(xwininfo -id "$WIN" | awk '/Absolute upper-left Y:/ {print $4}')
  echo "$((bx - gx)) $((by - gy)) $(BoxSize)"
}

ToTheGoal() {
  StartGame
  FindGameWindow
  PressKey Up
  PressKey Up
  WaitForErrorBox
  local x y w h
  read -r x y w h <<<"$(BoxArea)"
  COVER_TOP=$y COVER_BOTTOM=$((y + h))
  WaitUntil 5 "the goal screen under the box" ShowsGoal
}

RunCase() {
  local server=$1 way=$2
  ToTheGoal
  read -r w h <<<"$(BoxSize)"
  WaitUntil 5 "the game's own box ($server)" eval 'ShotBox && ShowsOwnBox "$w" "$h"'
  [ "$way" != TERM ] || cp "$SHOT" "$WORK/box-$server.png"
  case $way in
    TERM | INT | HUP) kill "-$way" "$KYU_PID" ;;
    box) CloseByWm "$BOX" ;;
    window) CloseByWm "$WIN" ;;
    ok)
      read -r x y w h <<<"$(BoxArea)"
      DismissErrorBox
      WaitUntil 5 "the box to go" ErrorBoxGone
      # Where the box overlapped the window, the ranking's white page; the goal screen elsewhere.
      local x2=$((x + w < 576 ? x + w : 576)) y2=$((y + h < 416 ? y + h : 416))
      x=$((x < 0 ? 0 : x)) y=$((y < 0 ? 0 : y))
      w=$((x2 - x - 4)) h=$((y2 - y - 4))
      ((w > 4 && h > 4)) || { w=0 h=0; }
      RepaintedUnderBox() {
        Shot && { ((w == 0)) || (($(Count $((x + 2)) $((y + 2)) $w $h FFFFFF) > w * h / 2)); }
      }
      WaitUntil 5 "the ranking where the box stood" RepaintedUnderBox
      ShowsGoal || Fail "the goal screen around the box was not kept"
      sleep 1
      ShowsGoal || Fail "the goal screen changed by itself"
      PressKey a
      WaitForTitle 5
      PressKey Escape
      ;;
  esac
  WaitGameEnd 2
  [ "$KYU_STATUS" = 0 ] || Fail "$way with the box up ($server) ended with status $KYU_STATUS"
  WaitUntil 2 "no box left after $way" ErrorBoxGone
  WaitUntil 2 "no process left after $way" NothingLeftIn "$KYU_SID"
  cmp -s "$GAME_DIR/data.dat" "$WORK/data.dat" || Fail "data.dat changed ($way, $server)"
}

for server in fonts bare; do
  StartServer "$server"
  SeedFiles
  cp "$GAME_DIR/data.dat" "$WORK/data.dat"
  for way in TERM INT HUP box window ok; do RunCase "$server" "$way"; done
  StopDisplay
done
SameShot "$WORK/box-fonts.png" "$WORK/box-bare.png" ||
  Fail "the box differs with core fonts and without: $(identify "$WORK"/box-*.png)"
echo "ok"
