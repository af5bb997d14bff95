#!/usr/bin/env bash
# A staging install of this build: the exact file list under two prefixes, the launcher and the
# program executable, the menu entry naming the launcher and passing desktop-file-validate, the
# AppStream metadata passing appstreamcli, the manual pages and changelog compressed without a
# time stamp, the shipped files and icons as in data/; then the staged launcher: where it
# prepares the player's directory, the rules for the player's sheet, that it never replaces a
# ranking, that it starts the program there, that it passes --help and --version on before
# making any folder, and its errors, which reach the program to show.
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

for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || Fail "$tool is not installed (bash scripts/deps.sh test)"
done

APP_ID=example.c_seed_f78196bc.noreply.users.kyu
EXPECTED="games/kyu
lib/games/kyu/kyu
share/applications/$APP_ID.desktop
share/doc/kyu/changelog.Debian.gz
share/doc/kyu/copyright
share/games/kyu/data.dat
share/games/kyu/gra.bmp
share/icons/hicolor/128x128/apps/kyu.png
share/icons/hicolor/32x32/apps/kyu.png
share/icons/hicolor/64x64/apps/kyu.png
share/lintian/overrides/kyu
share/man/ja/man6/kyu.6.gz
share/man/man6/kyu.6.gz
share/metainfo/$APP_ID.metainfo.xml"

for prefix in /usr /usr/local; do
  stage="$WORK/stage$prefix"
  DESTDIR="$WORK/stage" cmake --install "$BUILD" --prefix "$prefix" >"$WORK/install.log" 2>&1 ||
    Fail "cmake --install --prefix $prefix: $(cat "$WORK/install.log")"
  files=$(cd "$stage" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
  [ "$files" = "$EXPECTED" ] || Fail "files under $prefix:"$'\n'"$files"
  [ "$(stat -c %a "$stage/games/kyu")" = 755 ] || Fail "the launcher is not mode 755"
  [ -x "$stage/lib/games/kyu/kyu" ] || Fail "the program is not executable"
  desktop="$stage/share/applications/$APP_ID.desktop"
  grep -qx "Exec=$prefix/games/kyu" "$desktop" || Fail "the entry does not start $prefix/games/kyu"
  grep -qx 'Name=キュー' "$desktop" && grep -qx 'Icon=kyu' "$desktop" &&
    grep -q '^Categories=Game;' "$desktop" && grep -q '^Comment=' "$desktop" &&
    grep -q '^Comment\[ja\]=' "$desktop" ||
    Fail "the entry lacks its name, icon, category or comments"
  out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ] || Fail "desktop-file-validate: $out"
  # Errors and warnings fail; the one info says the validator does not know the .example domain.
  out=$(appstreamcli validate --no-net --no-color "$stage/share/metainfo/$APP_ID.metainfo.xml" 2>&1) &&
    ! grep -q '^[EW]:' <<<"$out" || Fail "appstreamcli validate: $out"
  for gz in share/man/man6/kyu.6.gz share/man/ja/man6/kyu.6.gz share/doc/kyu/changelog.Debian.gz; do
    gzip -dc "$stage/$gz" | gzip -9n | cmp -s - "$stage/$gz" ||
      Fail "$gz is not compressed with gzip -9n (a name or time stamp inside?)"
  done
  gzip -dc "$stage/share/man/ja/man6/kyu.6.gz" | grep -q '^\.SH 名前$' ||
    Fail "the Japanese manual page has no 名前 section"
  cmp -s "$stage/share/games/kyu/gra.bmp" "$SRC/data/gra.bmp" &&
    cmp -s "$stage/share/games/kyu/data.dat" "$SRC/data/data.dat" ||
    Fail "the shipped files differ from data/"
  for side in 32 64 128; do
    icon="share/icons/hicolor/${side}x$side/apps/kyu.png"
    cmp -s "$stage/$icon" "$SRC/data/icons/kyu-$side.png" ||
      Fail "the ${side}x$side icon differs from data/icons"
  done
done

# The launcher, with the program replaced by a stand-in that tells where it was started, with
# which arguments, and which launcher error it was given.
stage="$WORK/stage/usr"
launcher="$stage/games/kyu"
shipped="$stage/share/games/kyu/gra.bmp"
cp "$stage/lib/games/kyu/kyu" "$WORK/real-kyu"
printf '#!/bin/sh\n{ pwd; echo "$#"; echo "$*"; echo "${KYU_LAUNCHER_ERROR-none}"; } >"%s"\n' \
  "$WORK/started" >"$stage/lib/games/kyu/kyu"

# Runs the launcher with a fresh environment: HOME and XDG_DATA_HOME as given ("-" for unset),
# then the launcher (or another command) and its arguments.
Launch() {
  local home=$1 xdg=$2
  shift 2
  rm -f "$WORK/started"
  local vars=(PATH="$PATH" LC_ALL=C.UTF-8)
  [ "$home" = - ] || vars+=(HOME="$home")
  [ "$xdg" = - ] || vars+=(XDG_DATA_HOME="$xdg")
  (cd "$WORK" && env -i "${vars[@]}" "${@:-$launcher}") >"$WORK/out" 2>&1
}

# Line n of what the stand-in wrote: 1 its directory, 2 the argument count, 3 the arguments,
# 4 the launcher's error ("none" without one).
Started() { sed -n "$1p" "$WORK/started"; }

StartedIn() {
  [ -f "$WORK/started" ] && [ "$(Started 1)" = "$1" ] && [ "$(Started 2)" = 0 ] &&
    [ "$(Started 4)" = none ] ||
    Fail "the program was not started in $1: $(cat "$WORK/started" 2>/dev/null) $(cat "$WORK/out")"
}

# The player's sheet is a link to the installed one, and the ranking the shipped empty one.
SeededIn() {
  [ -L "$1/gra.bmp" ] && [ "$(readlink -f "$1/gra.bmp")" = "$(readlink -f "$shipped")" ] &&
    cmp -s "$1/data.dat" "$SRC/data/data.dat" ||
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
  SeededIn "$dir"
  [ "$(ls -A "$dir" | wc -l)" = 2 ] || Fail "more than the two files in $dir: $(ls -A "$dir")"
done
[ ! -e "$h/b/.local" ] || Fail "HOME was used although XDG_DATA_HOME was set"

# The sheet's rules, a fresh player each: what gra.bmp is before the start, and whether it is
# then a link to the installed sheet or kept exactly as it was.
own="$WORK/own.bmp"
printf 'a sheet of the player' >"$own"
Prepare() {
  case $1 in
    missing) ;;
    dangling) ln -s "$WORK/nowhere.bmp" "$2" ;;
    resolving) ln -s "$own" "$2" ;;
    copy) cp "$shipped" "$2" ;;
    own) cp "$own" "$2" ;;
    folder) mkdir "$2" ;;
  esac
}
sheets=(
  "missing linked"
  "dangling linked"
  "resolving kept"
  "copy linked"
  "own kept"
  "folder kept"
)
for row in "${sheets[@]}"; do
  read -r before after <<<"$row"
  dir="$h/sheet-$before/.local/share/kyu"
  mkdir -p "$dir"
  Prepare "$before" "$dir/gra.bmp"
  was=$(ls -lad --time-style=+%s.%N "$dir/gra.bmp" 2>/dev/null || true)
  Launch "$h/sheet-$before" - || Fail "a start with the sheet $before: $(cat "$WORK/out")"
  StartedIn "$dir"
  if [ "$after" = linked ]; then
    SeededIn "$dir"
  else
    [ "$(ls -lad --time-style=+%s.%N "$dir/gra.bmp")" = "$was" ] ||
      Fail "the sheet ($before) was not kept: $(ls -la "$dir")"
  fi
  [ "$(ls -A "$dir" | wc -l)" = 2 ] || Fail "the sheet $before left more than two files: $(ls -A "$dir")"
done
[ "$(cat "$own")" = "a sheet of the player" ] || Fail "the player's linked sheet was changed"

# A player's ranking stays as it is, also a link that leads nowhere; only a missing one is seeded.
dir="$h/a/.local/share/kyu"
printf 'a ranking of the player' >"$dir/data.dat"
Launch "$h/a" - || Fail "a second start: $(cat "$WORK/out")"
StartedIn "$dir"
[ "$(cat "$dir/data.dat")" = "a ranking of the player" ] || Fail "the ranking was replaced"
mkdir -p "$h/r/.local/share/kyu"
ln -s "$WORK/unmounted/data.dat" "$h/r/.local/share/kyu/data.dat"
Launch "$h/r" - || Fail "a start with a dangling ranking: $(cat "$WORK/out")"
[ "$(readlink "$h/r/.local/share/kyu/data.dat")" = "$WORK/unmounted/data.dat" ] ||
  Fail "the ranking's link was replaced"

# Started through a link from elsewhere, the launcher still finds its files.
mkdir -p "$WORK/bin"
ln -s "$launcher" "$WORK/bin/kyu"
Launch "$h/f" - "$WORK/bin/kyu" || Fail "through a link: $(cat "$WORK/out")"
SeededIn "$h/f/.local/share/kyu"

# Arguments go to the program as they are, before any folder is made.
for args in "--help" "--version" "--bogus" "--help extra"; do
  read -ra words <<<"$args"
  Launch "$h/args" - "$launcher" "${words[@]}" || Fail "kyu $args: $(cat "$WORK/out")"
  [ "$(Started 2)" = "${#words[@]}" ] && [ "$(Started 3)" = "$args" ] &&
    [ "$(Started 4)" = none ] || Fail "kyu $args reached the program as: $(cat "$WORK/started")"
  [ ! -e "$h/args" ] || Fail "kyu $args made $(find "$h/args")"
done

# Errors: the message on stderr and, for a player who started from the menu, in the program's
# error box: the program is started with the message and without arguments.
LauncherError() {
  grep -qxF "キュー: $1" "$WORK/out" || Fail "the message on stderr is not \"$1\": $(cat "$WORK/out")"
  [ -f "$WORK/started" ] && [ "$(Started 4)" = "$1" ] && [ "$(Started 2)" = 0 ] ||
    Fail "the program was not started to show \"$1\": $(cat "$WORK/started" 2>/dev/null)"
}
Launch - - || Fail "the error run's status: $(cat "$WORK/out")"
LauncherError "HOME が設定されていません"
touch "$WORK/a-file"
Launch "$h/g" "$WORK/a-file" || Fail "the error run's status: $(cat "$WORK/out")"
LauncherError "フォルダ $WORK/a-file/kyu を作れません"
mv "$stage/share/games/kyu/data.dat" "$WORK/data.dat.away"
Launch "$h/i" - || Fail "the error run's status: $(cat "$WORK/out")"
LauncherError "$h/i/.local/share/kyu に data.dat を用意できません"
[ "$(ls -A "$h/i/.local/share/kyu")" = gra.bmp ] ||
  Fail "a failed seeding left: $(ls -A "$h/i/.local/share/kyu")"
mv "$WORK/data.dat.away" "$stage/share/games/kyu/data.dat"
# Without the program nothing can show the message: stderr alone, and status 1.
mv "$stage/lib/games/kyu/kyu" "$WORK/stand-in"
status=0
Launch - - || status=$?
[ "$status" = 1 ] && grep -q '^キュー: ゲームの本体が見つかりません: ' "$WORK/out" ||
  Fail "without the program (status $status): $(cat "$WORK/out")"
mv "$WORK/stand-in" "$stage/lib/games/kyu/kyu"

# An upgrade changes the installed sheet: a link shows the new sheet at once, and a copy that an
# older release seeded (a sheet in the launcher's list) gives way to the link.
grep -qF "$(sha256sum <"$SRC/data/gra.bmp" | cut -d' ' -f1)" "$launcher" ||
  Fail "data/gra.bmp's SHA-256 is not among the launcher's shipped sheets (packaging/kyu.in)"
cp "$SRC/data/gra.bmp" "$WORK/v2.bmp"
printf '\1\2\3' | dd of="$WORK/v2.bmp" bs=1 seek=1000 conv=notrunc status=none
cmp -s "$WORK/v2.bmp" "$SRC/data/gra.bmp" && Fail "the second sheet does not differ"
cp "$WORK/v2.bmp" "$shipped"
cmp -s "$h/a/.local/share/kyu/gra.bmp" "$WORK/v2.bmp" || Fail "a linked sheet does not show the upgrade"
dir="$h/old/.local/share/kyu"
mkdir -p "$dir"
cp "$SRC/data/gra.bmp" "$dir/gra.bmp"
Launch "$h/old" - || Fail "a start with an older release's sheet: $(cat "$WORK/out")"
SeededIn "$dir"
cmp -s "$dir/gra.bmp" "$WORK/v2.bmp" || Fail "the older release's sheet was not replaced"
cp "$SRC/data/gra.bmp" "$shipped"

# The real program behind the launcher: --help and --version answer with no display (Launch
# passes none) and make no folder; without a display the game says so, which shows it started.
cp "$WORK/real-kyu" "$stage/lib/games/kyu/kyu"
Launch "$h/real" - "$launcher" --version || Fail "kyu --version: $(cat "$WORK/out")"
grep -qxE 'キュー \(kyu\) [0-9]+\.[0-9]+\.[0-9]+' "$WORK/out" || Fail "kyu --version: $(cat "$WORK/out")"
Launch "$h/real" - "$launcher" --help || Fail "kyu --help: $(cat "$WORK/out")"
grep -q '^使い方 / usage: kyu \[--help | --version\]$' "$WORK/out" || Fail "kyu --help: $(cat "$WORK/out")"
for args in "--bogus" "--help extra" "-h"; do
  read -ra words <<<"$args"
  status=0
  Launch "$h/real" - "$launcher" "${words[@]}" || status=$?
  [ "$status" = 2 ] && [ "$(wc -l <"$WORK/out")" = 2 ] &&
    grep -qxF "キュー: 不明な引数です / unknown argument: ${words[-1]}" "$WORK/out" &&
    grep -qxF '使い方 / usage: kyu [--help | --version]' "$WORK/out" ||
    Fail "kyu $args (status $status): $(cat "$WORK/out")"
done
# An answer that cannot be written is no success.
(env -i PATH="$PATH" HOME="$h/real" "$launcher" --version >/dev/full 2>/dev/null) &&
  Fail "kyu --version succeeded on a full disk"
[ ! -e "$h/real" ] || Fail "kyu with arguments made a folder"
mkdir -m 700 "$WORK/runtime"
(cd "$WORK" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$h/h" XDG_RUNTIME_DIR="$WORK/runtime" \
  "$launcher") >"$WORK/out" 2>&1 && Fail "the program ran without a display"
grep -q '^キュー: 画面を開けません' "$WORK/out" || Fail "the real program: $(cat "$WORK/out")"
SeededIn "$h/h/.local/share/kyu"
echo "ok"
