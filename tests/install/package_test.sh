#!/usr/bin/env bash
# The Debian package: builds it from a Release build, checks its fields and contents, has
# lintian and appstreamcli find nothing to say, installs it with apt-get, starts `kyu` from the
# PATH under Xvfb in a fresh HOME, sees the title, plays to a game over and back, finds the
# player's directory prepared; then upgrades to a second version with another sheet (made from
# the first by dpkg-deb) and finds that sheet reaching the player through the link, a player's
# own sheet and a prepared ranking kept; then removes the package and finds the player's files
# untouched. It removes the package again on any failure. Needs root (it installs on this
# machine); skipped otherwise.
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
for tool in lintian appstreamcli; do
  command -v "$tool" >/dev/null || Fail "$tool is not installed (bash scripts/deps.sh test)"
done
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
APP_ID=example.c_seed_f78196bc.noreply.users.kyu

# Debian's and AppStream's checkers: no error and no warning, nor anything else said.
lintian "$DEB" >"$WORK/lintian.log" 2>&1 || Fail "lintian failed: $(cat "$WORK/lintian.log")"
grep -v '^running with root privileges is not recommended!$' "$WORK/lintian.log" >"$WORK/lintian.said" || true
[ ! -s "$WORK/lintian.said" ] || Fail "lintian on $DEB:"$'\n'"$(cat "$WORK/lintian.said")"
mkdir "$WORK/unpacked"
dpkg-deb -x "$DEB" "$WORK/unpacked"
for check in "validate $WORK/unpacked/usr/share/metainfo/$APP_ID.metainfo.xml" \
  "validate-tree $WORK/unpacked"; do
  read -ra words <<<"$check"
  out=$(appstreamcli "${words[@]}" --no-net --no-color 2>&1) && ! grep -q '^ *[EW]:' <<<"$out" ||
    Fail "appstreamcli ${words[0]}:"$'\n'"$out"
done
echo "lintian: nothing to report; appstreamcli: ${out##*$'\n'}"

# The fields, and the libraries' packages found by dpkg-shlibdeps beside the font.
Field() { dpkg-deb -f "$DEB" "$1"; }
[ "$(Field Package)" = kyu ] && [ "$(Field Section)" = games ] && [ -n "$(Field Maintainer)" ] &&
  [ -z "$(Field Recommends)" ] ||
  Fail "the package's fields: $(dpkg-deb -f "$DEB")"
depends=$(Field Depends)
names=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
for pkg in fonts-ipafont-gothic libsdl2-2.0-0 libfreetype6 libfontconfig1 libstdc++6 libc6; do
  grep -qxF "$pkg" <<<"$names" || Fail "Depends lacks $pkg: $depends"
done
contents=$(dpkg-deb -c "$DEB" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | LC_ALL=C sort)
expected="usr/games/kyu
usr/lib/games/kyu/kyu
usr/share/applications/$APP_ID.desktop
usr/share/doc/kyu/changelog.Debian.gz
usr/share/doc/kyu/copyright
usr/share/games/kyu/data.dat
usr/share/games/kyu/gra.bmp
usr/share/icons/hicolor/128x128/apps/kyu.png
usr/share/icons/hicolor/32x32/apps/kyu.png
usr/share/icons/hicolor/64x64/apps/kyu.png
usr/share/lintian/overrides/kyu
usr/share/man/ja/man6/kyu.6.gz
usr/share/man/man6/kyu.6.gz
usr/share/metainfo/$APP_ID.metainfo.xml"
[ "$contents" = "$expected" ] || Fail "the package holds:"$'\n'"$contents"

INSTALLED_HERE=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$DEB" >"$WORK/apt.log" 2>&1 ||
  Fail "apt-get install: $(cat "$WORK/apt.log")"
Installed || Fail "kyu is not installed after apt-get install"
[ -f "/usr/share/applications/$APP_ID.desktop" ] && [ -f /usr/share/icons/hicolor/64x64/apps/kyu.png ] ||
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

# The launcher's own failure reaches a player who started from the menu: the game's error box
# says it, and the game ends with status 1 once it is dismissed.
(cd / && exec env -u HOME -u XDG_DATA_HOME setsid kyu) >"$WORK/kyu.out" 2>&1 &
KYU_PID=$!
WaitForErrorBox
DismissErrorBox
WaitGameEnd 10
[ "$KYU_STATUS" = 1 ] && grep -qxF 'キュー: HOME が設定されていません' "$WORK/kyu.out" ||
  Fail "the launcher's error (status $KYU_STATUS): $(cat "$WORK/kyu.out")"

dir="$home/.local/share/kyu"
sheet=/usr/share/games/kyu/gra.bmp
[ "$(readlink "$dir/gra.bmp")" = "$sheet" ] && cmp -s "$dir/data.dat" "$SRC/data/data.dat" ||
  Fail "the player's directory: $(ls -la "$dir" 2>&1)"

# Starts the installed launcher for a player without a display: the folder is prepared, then
# the game says it has no screen.
mkdir -m 700 "$WORK/runtime"
LaunchFor() {
  (cd / && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_DATA_HOME HOME="$1" \
    XDG_RUNTIME_DIR="$WORK/runtime" kyu) >"$WORK/launch.out" 2>&1 &&
    Fail "kyu ran without a display: $(cat "$WORK/launch.out")"
  grep -q '^キュー: 画面を開けません' "$WORK/launch.out" || Fail "kyu for $1: $(cat "$WORK/launch.out")"
}
# Players before the upgrade: one with a ranking of 123.45 s at level 5, one with a sheet of
# their own; and one whose copy of this sheet an older release seeded, who starts only after.
{ printf '\x39\x30\0\0'; head -c 76 /dev/zero; printf '\5\0\0\0'; head -c 76 /dev/zero | tr '\0' '\377'; } \
  >"$WORK/ranking"
cp "$WORK/ranking" "$dir/data.dat"
mine="$WORK/home-mine/.local/share/kyu"
mkdir -p "$mine"
cp "$sheet" "$mine/gra.bmp"
printf '\7\7\7' | dd of="$mine/gra.bmp" bs=1 seek=2000 conv=notrunc status=none
cp "$mine/gra.bmp" "$WORK/mine.bmp"
LaunchFor "$WORK/home-mine"
old="$WORK/home-old/.local/share/kyu"
mkdir -p "$old"
cp "$sheet" "$old/gra.bmp"

# The second version: the first unpacked, another version and another sheet, repacked.
v1=$(Field Version)
v2=$v1+2
dpkg --compare-versions "$v2" gt "$v1" || Fail "$v2 does not follow $v1"
dpkg-deb -R "$DEB" "$WORK/v2"
sed -i "s/^Version: .*/Version: $v2/" "$WORK/v2/DEBIAN/control"
printf '\1\2\3' | dd of="$WORK/v2/usr/share/games/kyu/gra.bmp" bs=1 seek=1000 conv=notrunc status=none
cmp -s "$WORK/v2/usr/share/games/kyu/gra.bmp" "$sheet" && Fail "the second sheet does not differ"
cp "$WORK/v2/usr/share/games/kyu/gra.bmp" "$WORK/v2.bmp"
(cd "$WORK/v2" && sed -i "s|^[0-9a-f]*  usr/share/games/kyu/gra.bmp\$|$(md5sum usr/share/games/kyu/gra.bmp)|" \
  DEBIAN/md5sums)
dpkg-deb --root-owner-group -b "$WORK/v2" "$WORK/kyu_v2.deb" >"$WORK/v2.log" 2>&1 ||
  Fail "dpkg-deb -b: $(cat "$WORK/v2.log")"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$WORK/kyu_v2.deb" >"$WORK/apt2.log" 2>&1 ||
  Fail "apt-get install of $v2: $(cat "$WORK/apt2.log")"
[ "$(dpkg-query -W -f='${Version}' kyu)" = "$v2" ] || Fail "kyu $v2 is not installed after the upgrade"
dpkg --verify kyu || Fail "the upgraded package's files do not match their sums"

# The upgrade reaches the player at once, and after a start everything of theirs is as it was.
cmp -s "$dir/gra.bmp" "$WORK/v2.bmp" || Fail "the player's sheet does not show $v2's sheet"
LaunchFor "$home"
[ "$(readlink "$dir/gra.bmp")" = "$sheet" ] && cmp -s "$dir/gra.bmp" "$WORK/v2.bmp" ||
  Fail "after the upgrade, the player's sheet: $(ls -la "$dir")"
cmp -s "$dir/data.dat" "$WORK/ranking" || Fail "the upgrade or the start changed the ranking"
LaunchFor "$WORK/home-mine"
[ ! -L "$mine/gra.bmp" ] && cmp -s "$mine/gra.bmp" "$WORK/mine.bmp" ||
  Fail "the player's own sheet was not kept: $(ls -la "$mine")"
LaunchFor "$WORK/home-old"
[ "$(readlink "$old/gra.bmp")" = "$sheet" ] && cmp -s "$old/gra.bmp" "$WORK/v2.bmp" ||
  Fail "the older release's copy did not give way to $v2's sheet: $(ls -la "$old")"

# The player's files outlive the package; the link waits for the next install.
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq kyu >"$WORK/remove.log" 2>&1 ||
  Fail "apt-get remove: $(cat "$WORK/remove.log")"
INSTALLED_HERE=""
! Installed && [ ! -e /usr/games/kyu ] && [ ! -e /usr/lib/games/kyu/kyu ] ||
  Fail "kyu is still installed after apt-get remove"
cmp -s "$dir/data.dat" "$WORK/ranking" || Fail "removing kyu touched the ranking"
[ "$(readlink "$dir/gra.bmp")" = "$sheet" ] || Fail "removing kyu touched the player's link"
cmp -s "$mine/gra.bmp" "$WORK/mine.bmp" || Fail "removing kyu touched the player's own sheet"
echo "ok"
