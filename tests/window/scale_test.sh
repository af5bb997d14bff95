#!/usr/bin/env bash
# The window on a large screen: at 1280 x 1024 the title is shown as it is drawn, 576 x 416; at
# 3840 x 2160 the window is four times as large and centred, and every canvas
# pixel is a sharp 4 x 4 block of the same colour as at scale 1. The window's icon is the
# player's figure, pixel for pixel the 64 x 64 desktop icon.
# shellcheck source=tests/window/lib.sh
source "$(dirname "$0")/lib.sh"

REFERENCE="$WORK/scale1.png"

StopDisplay() {
  kill "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=""
  unset DISPLAY
}

# Checks the client size, the resizable hints and the centring of a window of `scale`.
CheckWindow() {
  local w=$((576 * $1)) h=$((416 * $1)) info hints root x y
  info=$(xwininfo -id "$WIN")
  grep -q "Width: $w\$" <<<"$info" && grep -q "Height: $h\$" <<<"$info" ||
    Fail "the client area is not ${w}x${h} on $(RootSize): $info"
  hints=$(xprop -id "$WIN" WM_NORMAL_HINTS)
  grep -q "minimum size: 576 by 416" <<<"$hints" && ! grep -q "maximum size" <<<"$hints" ||
    Fail "the ${w}x${h} window is not resizable down to 576 x 416: $hints"
  root=$(RootSize)
  x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
  y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
  ((x == (${root%x*} - w) / 2 && y == (${root#*x} - h) / 2)) ||
    Fail "window at ($x, $y), not centred on the $root screen"
}

# The icon property as one number per line: width, height, then 0xAARRGGBB pixels.
WindowIconNumbers() {
  xprop -id "$WIN" -notype -f _NET_WM_ICON 32c _NET_WM_ICON |
    sed 's/^[^=]*= //' | tr ',' '\n' | tr -d ' '
}

PngNumbers() {
  echo 64
  echo 64
  convert "$1" -depth 8 RGBA:- | od -An -v -tu1 -w4 |
    awk '{printf "%.0f\n", $4 * 16777216 + $1 * 65536 + $2 * 256 + $3}'
}

# True when a new screenshot, sampled once per $1 x $1 block, is the reference frame and each
# block holds that one pixel throughout.
ShotIsReference() {
  local w=$((576 * $1)) h=$((416 * $1))
  Shot &&
    convert "$SHOT" -sample 576x416\! "$WORK/sampled.png" &&
    [ "$(compare -metric AE "$WORK/sampled.png" "$REFERENCE" null: 2>&1)" = 0 ] &&
    convert "$WORK/sampled.png" -sample "${w}x${h}"\! "$WORK/blocks.png" &&
    [ "$(compare -metric AE "$WORK/blocks.png" "$SHOT" null: 2>&1)" = 0 ]
}

SeedFiles

StartDisplay 1280x1024
StartGame
FindGameWindow
CheckWindow 1
WaitForTitle 5
cp "$SHOT" "$REFERENCE"
[ "$(WindowIconNumbers)" = "$(PngNumbers "$DATA_DIR/icons/kyu-64.png")" ] ||
  Fail "the window's icon is not the 64 x 64 figure of data/icons"
PressKey Escape
WaitGameEnd 10
StopDisplay

# The scale the table gives 3840 x 2160, without a panel: 4.
StartDisplay 3840x2160
StartGame
FindGameWindow
CheckWindow 4
WaitUntil 10 "the title, each pixel a sharp 4 x 4 block" ShotIsReference 4
PressKey Escape
WaitGameEnd 10
[ "$KYU_STATUS" = 0 ] || Fail "Esc on the title ended the game with status $KYU_STATUS"
echo "ok"
