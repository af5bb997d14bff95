# shellcheck shell=bash
# Shared by the window tests: a display, the game in a scratch directory, screenshots and
# pixel probes. Sourced with the game's binary and the source data folder as $1 and $2.
# Every wait is bounded and fails loudly; everything started here is stopped on exit.
set -euo pipefail
export LC_ALL=C.UTF-8
# For a sanitizer build: what SDL's libraries keep to the end is not the game's leak.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

KYU_BIN=${1:?the game binary}
DATA_DIR=${2:?the data folder}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kyu-window.XXXXXX")
XVFB_PID=""
WM_PID=""
KYU_PID=""
KYU_SID=""
KYU_STATUS=""
WIN=""
SHOT="$WORK/shot.png"
# The game keeps its window settings here, never in the tester's own home.
export XDG_CONFIG_HOME="$WORK/config"

Fail() {
  echo "FAIL: $*" >&2
  # What the game said, and whether it still runs, tell a lost key from a game that ended.
  if [ -s "$WORK/kyu.out" ]; then
    echo "--- the game's output:" >&2
    cat "$WORK/kyu.out" >&2
  fi
  if [ -n "$KYU_PID" ]; then
    if kill -0 "$KYU_PID" 2>/dev/null; then echo "(the game still runs)" >&2; else
      echo "(the game has ended)" >&2; fi
  fi
  exit 1
}

# Every tool the window tests drive, with the Debian package that brings it: a missing one
# fails here by name, not later as a wait that timed out.
for tool in Xvfb:xvfb xdotool:xdotool xwininfo:x11-utils xdpyinfo:x11-utils xlsfonts:x11-utils \
  import:imagemagick convert:imagemagick compare:imagemagick identify:imagemagick \
  xmessage:x11-utils xset:x11-xserver-utils setsid:util-linux flock:util-linux ps:procps timeout:coreutils; do
  command -v "${tool%%:*}" >/dev/null ||
    Fail "${tool%%:*} is not installed (Debian's ${tool#*:}; bash scripts/deps.sh test)"
done

Cleanup() {
  # The game runs in a session of its own, so its error-box child goes with it.
  if [ -n "$KYU_PID" ] && kill -0 "$KYU_PID" 2>/dev/null; then
    kill -TERM -- "-$KYU_PID" 2>/dev/null || true
    sleep 0.2
    kill -KILL -- "-$KYU_PID" 2>/dev/null || true
  fi
  # What outlived the game in its session, such as a box's process.
  if [ -n "$KYU_SID" ] && [ -n "$(SessionProcesses "$KYU_SID")" ]; then
    kill -KILL -- "-$KYU_SID" 2>/dev/null || true
  fi
  if [ -n "$WM_PID" ]; then
    kill "$WM_PID" 2>/dev/null || true
    wait "$WM_PID" 2>/dev/null || true
  fi
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap Cleanup EXIT

# Polls `command...` every 0.1 s for up to `seconds`; fails with `what` when it never held.
WaitUntil() {
  local seconds=$1 what=$2
  shift 2
  local tries=$((seconds * 10))
  while ((tries-- > 0)); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  Fail "timed out after ${seconds} s waiting for: $what"
}

DisplayAnswers() { xwininfo -root >/dev/null 2>&1; }

# The screen's size as WIDTHxHEIGHT.
RootSize() {
  xwininfo -root 2>/dev/null | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'
}

# Starts Xvfb of `size` with the further arguments given, on a free display.
StartXvfb() {
  local size=$1
  shift
  command -v Xvfb >/dev/null || Fail "Xvfb is not installed"
  local fdFile="$WORK/display"
  rm -f "$fdFile"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -noreset -nolisten tcp "$@" 3>"$fdFile" \
    >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  WaitUntil 10 "Xvfb to pick a display" test -s "$fdFile"
  DISPLAY=":$(tr -d '[:space:]' <"$fdFile")"
  export DISPLAY
  WaitUntil 10 "Xvfb on $DISPLAY to answer" DisplayAnswers
  NoAutoRepeat
}

# xdotool's press and release of a key may lie further apart than the server's repeat delay on
# a busy machine; a repeat would then be a second turn.
NoAutoRepeat() { xset r off || Fail "xset could not switch off the keys' auto-repeat on $DISPLAY"; }

# Starts Xvfb of `size` (1280x1024 unless given) on a free display: every test has a server of
# its own, so tests run side by side and none sees another's windows or keys.
StartDisplay() { StartXvfb "${1:-1280x1024}"; }

# Which window manages the display: empty until a manager has said so on the root window.
ManagerCheck() { xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*' || true; }
ManagerAnswers() {
  kill -0 "$WM_PID" 2>/dev/null || Fail "openbox ended at its start: $(cat "$WORK/openbox.log")"
  [ -n "$(ManagerCheck)" ]
}

# Starts a window manager on the display started before: openbox, with a configuration of
# its own (no key or mouse bindings of the desktop's) and nothing written to the tester's home.
# SDL's full screen is a request to a manager, so only the tests of full screen need one.
StartWindowManager() {
  [ -n "${DISPLAY:-}" ] || Fail "StartWindowManager needs a display started first"
  command -v openbox >/dev/null ||
    Fail "openbox is not installed (Debian's openbox; bash scripts/deps.sh test)"
  command -v xprop >/dev/null || Fail "xprop is not installed (Debian's x11-utils)"
  [ -z "$(ManagerCheck)" ] || Fail "the display $DISPLAY already has a window manager"
  local rc="$WORK/openbox-rc.xml"
  printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' \
    '<openbox_config xmlns="http://openbox.org/3.4/rc"/>' >"$rc"
  XDG_CACHE_HOME="$WORK/cache" XDG_DATA_HOME="$WORK/data" \
    openbox --sm-disable --config-file "$rc" >"$WORK/openbox.log" 2>&1 &
  WM_PID=$!
  WaitUntil 10 "openbox to manage $DISPLAY" ManagerAnswers
}

# A server without core fonts: an empty font folder leaves it only its built-in "fixed" and
# "cursor". The game's own box draws with the game's face and looks the same there; SDL's box,
# the fallback without a face, finds no font and fails.
StartBareDisplay() {
  mkdir -p "$WORK/no-fonts"
  StartXvfb 1280x1024 -fp "$WORK/no-fonts"
}

CoreFontCount() { xlsfonts 2>/dev/null | wc -l; }

# Starts a server of `kind` on a free display: "fonts", with the machine's core fonts, or
# "bare", without any.
StartServer() {
  case $1 in
    fonts)
      StartDisplay
      (($(CoreFontCount) > 100)) ||
        Fail "the X server has no core fonts (Debian's xfonts-base; bash scripts/deps.sh test)"
      ;;
    bare) StartBareDisplay ;;
    *) Fail "no such server: $1" ;;
  esac
}

# Stops the display started last, for a test that goes on with another.
StopDisplay() {
  kill "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=""
}

# The game's files: the shipped ones, or stand-ins while they are not built.
# shellcheck source=tests/support/game_files.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/game_files.sh"

# The game's directory with both files beside it.
SeedFiles() {
  GAME_DIR="$WORK/game"
  SeedGameDir "$GAME_DIR" "$DATA_DIR" || Fail "could not seed the game's files in $GAME_DIR"
}

# Starts the game in its directory, with the arguments given.
StartGame() {
  (cd "$GAME_DIR" && exec setsid "$KYU_BIN" "$@") >"$WORK/kyu.out" 2>&1 &
  KYU_PID=$!
  KYU_SID=$KYU_PID
}

# The live processes of session `sid` (the game's, as setsid started it): the game and what it
# forked, such as its box's process. A zombie has ended already and waits for the reaper.
SessionProcesses() { ps -o stat=,pid= -s "$1" 2>/dev/null | awk '$1 !~ /^Z/ {print $2}'; }
NothingLeftIn() { [ -z "$(SessionProcesses "$1")" ]; }

GameWindowExists() {
  WIN=$(xdotool search --pid "$KYU_PID" 2>/dev/null | head -n 1)
  [ -n "$WIN" ]
}

IsViewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# Waits for the game's window to be shown; sets WIN.
FindGameWindow() {
  WaitUntil 10 "the game's window" GameWindowExists
  WaitUntil 10 "the game's window to be shown" IsViewable "$WIN"
}

GameRunning() { kill -0 "$KYU_PID" 2>/dev/null; }
GameEnded() { ! GameRunning; }

# Waits for the game to end and puts its exit status in KYU_STATUS.
WaitGameEnd() {
  WaitUntil "$1" "the game to end" GameEnded
  local status=0
  wait "$KYU_PID" || status=$?
  KYU_STATUS=$status
  KYU_PID=""
}

Shot() { timeout 10 import -window "$WIN" png:"$SHOT" || Fail "no screenshot of $WIN"; }

# The colour at (x, y) of the last screenshot, as RRGGBB.
Pixel() { convert "$SHOT" -format "%[hex:u.p{$1,$2}]" info: | cut -c1-6; }

# How many distinct colours the w x h area at (x, y) of the last screenshot holds.
Colours() { convert "$SHOT" -crop "$3x$4+$1+$2" +repage -format %k info:; }

# True when the last screenshot holds exactly `level` icons in the title's band: an icon's
# square holds the figure (more than the band's one colour), a place past the level is gray.
ShowsLevel() {
  local level=$1 n
  [ "$(Pixel 5 340)" = 808080 ] || return 1
  for n in 1 2 3 4 5 6 7 8 9 10; do
    local colours
    colours=$(Colours $((32 * n + 87)) 324 32 32)
    if ((n <= level)); then
      ((colours > 1)) || return 1
    else
      ((colours == 1)) || return 1
    fi
  done
}

# The level number, red on white at (169, 362).
ShowsLevelNumber() {
  local histogram
  histogram=$(convert "$SHOT" -crop 12x20+169+362 +repage -format %c histogram:info:)
  grep -q '#FFFFFF' <<<"$histogram" && grep -q '#FF0000' <<<"$histogram"
}

# A fingerprint of the level number's pixels, to tell one number from another.
LevelNumberPrint() { convert "$SHOT" -crop 40x20+169+362 +repage -format %# info:; }

ShotShowsLevel() { Shot && ShowsLevel "$1"; }

WaitForTitle() { WaitUntil 10 "the title with $1 icons" ShotShowsLevel "$1"; }

# Keys go through the X server's keyboard (XTEST, not events sent to a window), as a player's
# would, to the focused window; bounded, and failing loudly when the focus cannot be given.
PressKeyIn() {
  local window=$1
  shift
  timeout 10 xdotool windowfocus --sync "$window" key "$@" ||
    Fail "xdotool could not press $* in window $window"
}
PressKey() { PressKeyIn "$WIN" "$@"; }

ErrorBoxId() {
  xwininfo -root -tree | grep -F '"キュー - エラー"' | awk '{print $1}' | head -n 1
}

ErrorBoxShown() {
  BOX=$(ErrorBoxId)
  [ -n "$BOX" ] && IsViewable "$BOX"
}

WaitForErrorBox() { WaitUntil 10 "the error box" ErrorBoxShown; }

# The key goes to the box through the focus, which the box may not have taken yet (SDL's takes
# none), so the focus is given first.
DismissErrorBox() { PressKeyIn "$BOX" "${1:-Return}"; }

ErrorBoxGone() { [ -z "$(ErrorBoxId)" ]; }

# Asks `window` to close as a window manager does.
CloseByWm() {
  [ -n "${KYU_WM_CLOSE:-}" ] || Fail "KYU_WM_CLOSE does not name the wm_close helper"
  "$KYU_WM_CLOSE" "$1" || Fail "could not ask window $1 to close"
}

# The box's size as W H.
BoxSize() { xwininfo -id "$BOX" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}'; }

ShotBox() { timeout 10 import -window "$BOX" png:"$SHOT" || Fail "no screenshot of the box $BOX"; }

# True when the screenshots `a` and `b` are of one size and alike in every pixel (compare alone
# takes a smaller picture found inside a larger one for alike).
SameShot() {
  [ "$(identify -format %wx%h "$1")" = "$(identify -format %wx%h "$2")" ] &&
    compare -metric AE "$1" "$2" null: >/dev/null 2>&1
}

# The game's own box in the last screenshot (of the box, w x h): white page with the red sign
# at its top left, the gray band with the OK button's blue frame at its bottom right, and
# dark text right of the sign.
ShowsOwnBox() {
  local w=$1 h=$2
  [ "$(Pixel 5 5)" = FFFFFF ] && [ "$(Pixel 36 28)" = D01010 ] &&
    [ "$(Pixel 5 $((h - 5)))" = F0F0F0 ] && [ "$(Pixel $((w - 108)) $((h - 24)))" = 0078D7 ] &&
    [ "$(Pixel $((w - 64)) $((h - 34)))" = E1E1E1 ] && HasBlack 68 20 $((w - 90)) 30
}

# True when the w x h area at (x, y) of the last screenshot holds black (text at full ink).
HasBlack() {
  local histogram
  histogram=$(convert "$SHOT" -crop "$3x$4+$1+$2" +repage -format %c histogram:info:)
  grep -q '#000000' <<<"$histogram"
}

# The picture's place in the game's window as "SCALE X Y": the largest whole-number scale the
# window's size holds, centred, as the game lays it out.
PicturePlace() {
  local w h s
  read -r w h <<<"$(xwininfo -id "$WIN" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}')"
  s=$((w / 576 < h / 416 ? w / 576 : h / 416))
  ((s >= 1)) || s=1
  echo "$s $(((w - 576 * s) / 2)) $(((h - 416 * s) / 2))"
}

# A left click at window pixel (x, y) of the game's window, through the X server's pointer.
ClickWindow() {
  timeout 10 xdotool mousemove --window "$WIN" "$1" "$2" click 1 ||
    Fail "xdotool could not click at ($1, $2) of window $WIN"
}

# A left click at client point (x, y), wherever the window's scale puts it.
ClickClient() {
  local s ox oy
  read -r s ox oy <<<"$(PicturePlace)"
  ClickWindow $((ox + $1 * s + s / 2)) $((oy + $2 * s + s / 2))
}

# A screenshot of the game's window brought back to the picture's 576 x 416 pixels, so the
# probes above read it at any scale.
ShotClient() {
  local s ox oy
  read -r s ox oy <<<"$(PicturePlace)"
  Shot
  ((s == 1 && ox == 0 && oy == 0)) && return 0
  convert "$SHOT" -crop "$((576 * s))x$((416 * s))+$ox+$oy" +repage -sample '576x416!' "$SHOT" ||
    Fail "could not bring the screenshot back to 576 x 416"
}

# Starts the pad program ($KYU_PAD) on `stage` in the game's directory, its script read from a
# pipe that Pad writes to; waits until its virtual pad is attached.
StartPad() {
  [ -x "${KYU_PAD:-}" ] || Fail "KYU_PAD does not name the pad program"
  rm -f "$WORK/pad.in"
  mkfifo "$WORK/pad.in"
  (cd "$GAME_DIR" && exec env KYU_PAD_STAGE="$1" setsid "$KYU_PAD" <"$WORK/pad.in") \
    >"$WORK/kyu.out" 2>&1 &
  KYU_PID=$!
  KYU_SID=$KYU_PID
  exec 3>"$WORK/pad.in"
  PAD_N=0
  WaitUntil 20 "the virtual pad" grep -q '^#0 attach: ok$' "$WORK/kyu.out"
}

PadAnswer() { sed -n "s/^#$PAD_N [^:]*: //p" "$WORK/kyu.out"; }
PadAnswered() { [ -n "$(PadAnswer)" ]; }

# Sends one line of script to the pad program and checks its answer.
Pad() {
  local want=${2:-ok}
  PAD_N=$((PAD_N + 1))
  echo "$1" >&3
  WaitUntil 60 "the pad's answer to: $1" PadAnswered
  [ "$(PadAnswer)" = "$want" ] || Fail "pad: '$1' answered '$(PadAnswer)', not '$want'"
}
