#!/usr/bin/env bash
# A staging install of this build: the exact file list under two prefixes, the launcher and the
# program executable, the menu entry naming the launcher and passing desktop-file-validate, the
# shipped files and icons as in data/; then the staged launcher: where it seeds the player's
# directory, that it never replaces a player's files, that it starts the program there, and
# its errors.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
export LC_ALL=C.UTF-8
BUILD=${1:?the build directory}
SRC=${2:?the source directory}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kyu-install.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

Fail() {
  echo "FAIL: $*" >&2
  exit 1
}

EXPECTED="games/kyu
lib/games/kyu/kyu
share/applications/kyu.desktop
share/games/kyu/data.dat
share/games/kyu/gra.bmp
share/icons/hicolor/128x128/apps/kyu.png
share/icons/hicolor/32x32/apps/kyu.png
share/icons/hicolor/64x64/apps/kyu.png"

for prefix in /usr /usr/local; do
  stage="$WORK/stage$prefix"
  DESTDIR="$WORK/stage" cmake --install "$BUILD" --prefix "$prefix" >"$WORK/install.log" 2>&1 ||
    Fail "cmake --install --prefix $prefix: $(cat "$WORK/install.log")"
  files=$(cd "$stage" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
  [ "$files" = "$EXPECTED" ] || Fail "files under $prefix:"$'\n'"$files"
  [ "$(stat -c %a "$stage/games/kyu")" = 755 ] || Fail "the launcher is not mode 755"
  [ -x "$stage/lib/games/kyu/kyu" ] || Fail "the program is not executable"
  desktop="$stage/share/applications/kyu.desktop"
  grep -qx "Exec=$prefix/games/kyu" "$desktop" || Fail "the entry does not start $prefix/games/kyu"
  grep -qx 'Name=キュー' "$desktop" && grep -qx 'Icon=kyu' "$desktop" &&
    grep -q '^Categories=Game;' "$desktop" && grep -q '^Comment=' "$desktop" &&
    grep -q '^Comment\[ja\]=' "$desktop" ||
    Fail "the entry lacks its name, icon, category or comments"
  if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ] ||
      Fail "desktop-file-validate: $out"
  else
    echo "note: desktop-file-validate is not installed; the entry was not validated"
  fi
  cmp -s "$stage/share/games/kyu/gra.bmp" "$SRC/data/gra.bmp" &&
    cmp -s "$stage/share/games/kyu/data.dat" "$SRC/data/data.dat" ||
    Fail "the shipped files differ from data/"
  for side in 32 64 128; do
    icon="share/icons/hicolor/${side}x$side/apps/kyu.png"
    cmp -s "$stage/$icon" "$SRC/data/icons/kyu-$side.png" ||
      Fail "the ${side}x$side icon differs from data/icons"
  done
done

# The launcher, with the program replaced by a stand-in that tells where it was started.
stage="$WORK/stage/usr"
launcher="$stage/games/kyu"
cp "$stage/lib/games/kyu/kyu" "$WORK/real-kyu"
printf '#!/bin/sh\npwd > "%s"\necho "$#" >> "%s"\n' "$WORK/started" "$WORK/started" \
  >"$stage/lib/games/kyu/kyu"

# Runs the launcher with a fresh environment: HOME and XDG_DATA_HOME as given ("-" for unset).
Launch() {
  local home=$1 xdg=$2
  shift 2
  rm -f "$WORK/started"
  local vars=(PATH="$PATH" LC_ALL=C.UTF-8)
  [ "$home" = - ] || vars+=(HOME="$home")
  [ "$xdg" = - ] || vars+=(XDG_DATA_HOME="$xdg")
  (cd "$WORK" && env -i "${vars[@]}" "${@:-$launcher}") >"$WORK/out" 2>&1
}

StartedIn() {
  [ -f "$WORK/started" ] && [ "$(head -n 1 "$WORK/started")" = "$1" ] ||
    Fail "the program was not started in $1: $(cat "$WORK/started" 2>/dev/null) $(cat "$WORK/out")"
}

SeededIn() {
  cmp -s "$1/gra.bmp" "$SRC/data/gra.bmp" && cmp -s "$1/data.dat" "$SRC/data/data.dat" ||
    Fail "$1 is not seeded with the shipped files: $(ls -la "$1" 2>&1)"
}

# Each row: HOME, XDG_DATA_HOME, the directory the game must start in.
h="$WORK/home"
cases=(
  "$h/a - $h/a/.local/share/kyu"
  "$h/b $WORK/xdg/b $WORK/xdg/b/kyu"
  "$h/c relative/path $h/c/.local/share/kyu"
  "$h/d '' $h/d/.local/share/kyu"
  "- $WORK/xdg/e $WORK/xdg/e/kyu"
)
for row in "${cases[@]}"; do
  read -r home xdg dir <<<"$row"
  [ "$xdg" = "''" ] && xdg=""
  [ "$home" = - ] || mkdir -p "$home"
  Launch "$home" "$xdg" || Fail "HOME=$home XDG_DATA_HOME=$xdg: $(cat "$WORK/out")"
  StartedIn "$dir"
  [ "$(sed -n 2p "$WORK/started")" = 0 ] || Fail "the program was given arguments"
  SeededIn "$dir"
  [ "$(ls -A "$dir" | wc -l)" = 2 ] || Fail "more than the two files in $dir: $(ls -A "$dir")"
done
[ ! -e "$h/b/.local" ] || Fail "HOME was used although XDG_DATA_HOME was set"

# A player's own files stay as they are; only a missing one is seeded.
dir="$h/a/.local/share/kyu"
printf 'a ranking of the player' >"$dir/data.dat"
Launch "$h/a" - || Fail "a second start: $(cat "$WORK/out")"
StartedIn "$dir"
[ "$(cat "$dir/data.dat")" = "a ranking of the player" ] || Fail "the ranking was replaced"
rm "$dir/gra.bmp"
Launch "$h/a" - || Fail "a start without the sheet: $(cat "$WORK/out")"
cmp -s "$dir/gra.bmp" "$SRC/data/gra.bmp" || Fail "the missing sheet was not seeded"
[ "$(cat "$dir/data.dat")" = "a ranking of the player" ] || Fail "the ranking was replaced"

# Started through a link from elsewhere, the launcher still finds its files.
mkdir -p "$WORK/bin"
ln -s "$launcher" "$WORK/bin/kyu"
Launch "$h/f" - "$WORK/bin/kyu" || Fail "through a link: $(cat "$WORK/out")"
SeededIn "$h/f/.local/share/kyu"

# Errors: no home at all, and a directory that cannot be made; the program is not started.
Launch - - && Fail "started without HOME or XDG_DATA_HOME"
grep -q '^キュー: HOME が設定されていません$' "$WORK/out" || Fail "no HOME: $(cat "$WORK/out")"
[ ! -e "$WORK/started" ] || Fail "the program was started without a directory"
touch "$WORK/a-file"
Launch "$h/g" "$WORK/a-file" && Fail "started although $WORK/a-file/kyu cannot be made"
grep -q "^キュー: フォルダ $WORK/a-file/kyu を作れません$" "$WORK/out" ||
  Fail "an unmakeable directory: $(cat "$WORK/out")"
[ ! -e "$WORK/started" ] || Fail "the program was started without its directory"

# The real program behind the launcher: without a display it says so, which shows it started.
cp "$WORK/real-kyu" "$stage/lib/games/kyu/kyu"
mkdir -m 700 "$WORK/runtime"
(cd "$WORK" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$h/h" XDG_RUNTIME_DIR="$WORK/runtime" \
  "$launcher") >"$WORK/out" 2>&1 && Fail "the program ran without a display"
grep -q '^キュー: 画面を開けません' "$WORK/out" || Fail "the real program: $(cat "$WORK/out")"
SeededIn "$h/h/.local/share/kyu"
echo "ok"
