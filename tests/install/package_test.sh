#!/usr/bin/env bash
# The Debian package: builds it from a Release build, checks its fields and contents, installs
# it with apt-get, starts `kyu` from the PATH under Xvfb in a fresh HOME, sees the title, plays
# to a game over and back, finds the player's directory seeded, then removes the package and
# finds the player's ranking untouched. It removes the package again on any failure. Needs
# root (it installs on this machine); skipped otherwise.
#   package_test.sh SOURCE_DIR PACKAGE_BUILD_DIR
SRC=${1:?the source directory}
PKG_BUILD=${2:?the package build directory}
# shellcheck source=tests/window/lib.sh
source "$SRC/tests/window/lib.sh" kyu "$SRC/data"

Skip() {
  echo "SKIP: $*"
  exit 77
}

[ "$(id -u)" = 0 ] || Skip "installing a package needs root; run as root to test the .deb"
command -v apt-get >/dev/null && command -v dpkg-shlibdeps >/dev/null ||
  Skip "apt-get and dpkg-shlibdeps (dpkg-dev) are needed"
Installed() { dpkg-query -W -f='${db:Status-Abbrev}' kyu 2>/dev/null | grep -q '^ii'; }
Installed && Fail "kyu is installed on this machine already; remove it (apt-get remove kyu) first"

INSTALLED_HERE=""
RemovePackage() {
  if [ -n "$INSTALLED_HERE" ] && dpkg-query -W kyu >/dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq kyu >"$WORK/remove.log" 2>&1 ||
      echo "could not remove kyu: $(cat "$WORK/remove.log")" >&2
  fi
}
trap 'RemovePackage; Cleanup' EXIT

cmake -S "$SRC" -B "$PKG_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKYU_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr >"$WORK/build.log" 2>&1 &&
  cmake --build "$PKG_BUILD" --target kyu >>"$WORK/build.log" 2>&1 ||
  Fail "the Release build: $(tail -n 30 "$WORK/build.log")"
rm -f "$PKG_BUILD"/kyu_*.deb
(cd "$PKG_BUILD" && cpack -G DEB) >"$WORK/cpack.log" 2>&1 || Fail "cpack: $(cat "$WORK/cpack.log")"
debs=("$PKG_BUILD"/kyu_*_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || Fail "no single kyu_*.deb: ${debs[*]}"
DEB=${debs[0]}

# The fields, and the libraries' packages found by dpkg-shlibdeps beside the font.
Field() { dpkg-deb -f "$DEB" "$1"; }
[ "$(Field Package)" = kyu ] && [ "$(Field Section)" = games ] && [ -n "$(Field Maintainer)" ] ||
  Fail "the package's fields: $(dpkg-deb -f "$DEB")"
depends=$(Field Depends)
names=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
for pkg in fonts-ipafont-gothic libsdl2-2.0-0 libfreetype6 libfontconfig1 libstdc++6 libc6; do
  grep -qxF "$pkg" <<<"$names" || Fail "Depends lacks $pkg: $depends"
done
contents=$(dpkg-deb -c "$DEB" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | LC_ALL=C sort)
expected="usr/games/kyu
usr/lib/games/kyu/kyu
usr/share/applications/kyu.desktop
usr/share/games/kyu/data.dat
usr/share/games/kyu/gra.bmp
usr/share/icons/hicolor/128x128/apps/kyu.png
usr/share/icons/hicolor/32x32/apps/kyu.png
usr/share/icons/hicolor/64x64/apps/kyu.png"
[ "$contents" = "$expected" ] || Fail "the package holds:"$'\n'"$contents"

INSTALLED_HERE=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$DEB" >"$WORK/apt.log" 2>&1 ||
  Fail "apt-get install: $(cat "$WORK/apt.log")"
Installed || Fail "kyu is not installed after apt-get install"
[ -f /usr/share/applications/kyu.desktop ] && [ -f /usr/share/icons/hicolor/64x64/apps/kyu.png ] ||
  Fail "no menu entry or icon after installing"

# Debian gives its users /usr/games on the PATH (root's PATH lacks it).
case ":$PATH:" in *:/usr/games:*) ;; *) PATH="$PATH:/usr/games" ;; esac
[ "$(command -v kyu)" = /usr/games/kyu ] || Fail "kyu on the PATH is $(command -v kyu)"

StartDisplay
home="$WORK/home"
mkdir -p "$home"
# The launcher replaces itself with the program, so the process found here is the game's.
(cd / && exec env -u XDG_DATA_HOME HOME="$home" setsid kyu) >"$WORK/kyu.out" 2>&1 &
KYU_PID=$!
FindGameWindow
WaitForTitle 5

# Pixels of one colour in the w x h area at (x, y) of the last screenshot.
Count() {
  convert "$SHOT" -crop "$3x$4+$1+$2" +repage -fill black +opaque "$5" -fill white -opaque "$5" \
    -format '%[fx:round(mean*w*h)]' info:
}
# "Ｇｏ!" starts left of the countdown's digits, so white there is the banner.
GoShown() { Shot && (($(Count 102 54 60 120 '#FFFFFF') > 200)); }
GameOverShown() { Shot && (($(Count 80 100 261 48 '#FF0000') > 500)); }
PressKey F1
WaitUntil 10 "the countdown to reach Ｇｏ!" GoShown
PressKey Escape
WaitUntil 5 "the game-over banner" GameOverShown
WaitForTitle 5
PressKey Escape
WaitGameEnd 10
[ "$KYU_STATUS" = 0 ] || Fail "Esc on the title ended the game with status $KYU_STATUS"

dir="$home/.local/share/kyu"
cmp -s "$dir/gra.bmp" /usr/share/games/kyu/gra.bmp && cmp -s "$dir/data.dat" "$SRC/data/data.dat" ||
  Fail "the player's directory: $(ls -la "$dir" 2>&1)"

# A ranking of the player's own outlives the package.
printf 'a ranking of the player' >"$dir/data.dat"
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq kyu >"$WORK/remove.log" 2>&1 ||
  Fail "apt-get remove: $(cat "$WORK/remove.log")"
INSTALLED_HERE=""
! Installed && [ ! -e /usr/games/kyu ] && [ ! -e /usr/lib/games/kyu/kyu ] ||
  Fail "kyu is still installed after apt-get remove"
[ "$(cat "$dir/data.dat")" = "a ranking of the player" ] || Fail "removing kyu touched the ranking"
cmp -s "$dir/gra.bmp" "$SRC/data/gra.bmp" || Fail "removing kyu touched the player's sheet"
echo "ok"
