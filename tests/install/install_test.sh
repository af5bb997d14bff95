#!/usr/bin/env bash
# A staging install of this build: the exact file list under two prefixes, the launcher and the
# program executable, the menu entry naming the launcher and passing desktop-file-validate, the
# AppStream metadata passing appstreamcli, the manual pages and changelog compressed without a
# time stamp, the shipped files and icons as in data/; then the staged launcher: where it
# prepares the player's directory, what it decides for each state of the player's sheet and
# ranking (asked of its dry run, then done for real), that it never replaces a ranking, that it
# starts the program there, that a signal ends it with its helpers, that it passes --help and
# --version on before making any folder, and its errors, which reach the program to show.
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
# 4 the launcher's error ("none" without one; "4,$" for all its lines).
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

# Every sheet shipped is in the launcher's list by its size and SHA-256, this build's too.
entry="$(stat -c %s "$SRC/data/gra.bmp"):$(sha256sum <"$SRC/data/gra.bmp" | cut -d' ' -f1)"
grep -qF "$entry" "$launcher" ||
  Fail "data/gra.bmp ($entry) is not among the launcher's shipped sheets (packaging/kyu.in)"

# The launcher's decisions over the states a player's folder can be in, with a second sheet
# installed as an upgrade brings it: of data/gra.bmp's size, other bytes, in no list. So a copy
# of the installed sheet is known byte for byte, and a copy of data/gra.bmp, an older release's
# sheet, by its size and SHA-256. Each state is first asked of a dry run, which must change
# nothing and start nothing, then started for real, which must do what the dry run said; cmp
# and sha256sum are watched, so that a file of no shipped size is never read.
cp "$SRC/data/gra.bmp" "$WORK/v2.bmp"
printf '\1\2\3' | dd of="$WORK/v2.bmp" bs=1 seek=1000 conv=notrunc status=none
cmp -s "$WORK/v2.bmp" "$SRC/data/gra.bmp" && Fail "the second sheet does not differ"
cp "$WORK/v2.bmp" "$shipped"
cmp -s "$h/a/.local/share/kyu/gra.bmp" "$WORK/v2.bmp" ||
  Fail "a linked sheet does not show the upgrade"
printf 'a file of the player' >"$WORK/elsewhere"
mkdir "$WORK/watch"
for tool in cmp sha256sum; do
  printf '#!/bin/sh\necho %s >>"%s"\nexec %s "$@"\n' "$tool" "$WORK/helpers" \
    "$(command -v "$tool")" >"$WORK/watch/$tool"
  chmod +x "$WORK/watch/$tool"
done
# Makes the file $2 what $1 names.
Prepare() {
  case $1 in
    missing) ;;
    dangling) ln -s "$WORK/nowhere" "$2" ;;
    resolving) ln -s "$WORK/elsewhere" "$2" ;;
    linked) ln -s "$shipped" "$2" ;;
    current) cp "$shipped" "$2" ;;
    older) cp "$SRC/data/gra.bmp" "$2" ;;
    own) printf 'a sheet of the player' >"$2" ;;
    same-size)
      cp "$SRC/data/gra.bmp" "$2"
      printf '\0' | dd of="$2" bs=1 seek=2000 conv=notrunc status=none
      ;;
    huge) truncate -s 2G "$2" ;;
    fifo) mkfifo "$2" ;;
    folder) mkdir "$2" ;;
    ranking) printf 'a ranking of the player' >"$2" ;;
    unreadable) printf 'a ranking of the player' >"$2" && chmod 000 "$2" ;;
  esac
}
# The file as ls shows it, to the nanosecond of its change ("" where there is none).
Listed() { ls -lad --time-style=+%s.%N "$1" 2>/dev/null || true; }
# Each row: what gra.bmp and data.dat are before the start, then what the launcher does with
# each: a sheet linked or kept, a ranking seeded or kept.
states=(
  "missing   missing    link seed"
  "dangling  ranking    link keep"
  "resolving dangling   keep keep"
  "linked    resolving  keep keep"
  "current   missing    link seed"
  "older     folder     link keep"
  "own       fifo       keep keep"
  "same-size unreadable keep keep"
  "fifo      ranking    keep keep"
  "folder    missing    keep seed"
  "huge      ranking    keep keep"
)
for row in "${states[@]}"; do
  read -r sheet_state ranking_state sheet_plan ranking_plan <<<"$row"
  state="gra.bmp $sheet_state, data.dat $ranking_state"
  home="$h/state-$sheet_state-$ranking_state"
  dir="$home/.local/share/kyu"
  mkdir -p "$dir"
  Prepare "$sheet_state" "$dir/gra.bmp"
  Prepare "$ranking_state" "$dir/data.dat"
  sheet_was=$(Listed "$dir/gra.bmp")
  ranking_was=$(Listed "$dir/data.dat")
  folder_was=$(ls -la --time-style=+%s.%N "$dir")
  Launch "$home" - env KYU_LAUNCHER_DRY_RUN=1 "$launcher" ||
    Fail "a dry run ($state): $(cat "$WORK/out")"
  [ "$(cat "$WORK/out")" = "gra.bmp $sheet_plan"$'\n'"data.dat $ranking_plan" ] ||
    Fail "the dry run ($state) said: $(cat "$WORK/out")"
  [ ! -e "$WORK/started" ] && [ "$(ls -la --time-style=+%s.%N "$dir")" = "$folder_was" ] ||
    Fail "the dry run ($state) started the program or changed the folder: $(ls -la "$dir")"

  rm -f "$WORK/helpers"
  PATH="$WORK/watch:$PATH" Launch "$home" - || Fail "a start ($state): $(cat "$WORK/out")"
  StartedIn "$dir"
  if [ "$sheet_plan" = link ]; then
    [ -L "$dir/gra.bmp" ] && [ "$(readlink "$dir/gra.bmp")" = "$(readlink -f "$shipped")" ] ||
      Fail "the sheet ($state) is not linked: $(ls -la "$dir")"
  else
    [ "$(Listed "$dir/gra.bmp")" = "$sheet_was" ] ||
      Fail "the sheet ($state) was not kept: $(ls -la "$dir")"
  fi
  if [ "$ranking_plan" = seed ]; then
    [ -f "$dir/data.dat" ] && [ ! -L "$dir/data.dat" ] &&
      cmp -s "$dir/data.dat" "$SRC/data/data.dat" ||
      Fail "the ranking ($state) is not the shipped one: $(ls -la "$dir")"
  else
    [ "$(Listed "$dir/data.dat")" = "$ranking_was" ] ||
      Fail "the ranking ($state) was not kept: $(ls -la "$dir")"
  fi
  [ "$(ls -A "$dir" | wc -l)" = 2 ] ||
    Fail "a start ($state) left more than two files: $(ls -A "$dir")"
  case $sheet_state in
    own | huge)
      [ ! -e "$WORK/helpers" ] ||
        Fail "a sheet of no shipped size ($state) was read: $(cat "$WORK/helpers")"
      ;;
  esac
done
[ "$(cat "$WORK/elsewhere")" = "a file of the player" ] ||
  Fail "the file a player's link leads to was changed"
cp "$SRC/data/gra.bmp" "$shipped"

# A signal while the launcher waits for a helper (a sha256sum that never ends, on a sheet of a
# shipped size) ends the helper with the launcher, which ends by that same signal, leaves no
# file of its own behind and starts nothing. INT reaches it as from a terminal: a job started
# in the background here ignores it otherwise.
mkdir "$WORK/stall" "$WORK/tmp"
printf '#!/bin/sh\necho $$ >"%s"\nexec sleep 300\n' "$WORK/helper.pid" >"$WORK/stall/sha256sum"
chmod +x "$WORK/stall/sha256sum"
dir="$h/signal/.local/share/kyu"
mkdir -p "$dir"
Prepare same-size "$dir/gra.bmp"
for signal in TERM HUP INT; do
  rm -f "$WORK/helper.pid" "$WORK/started"
  env -i --default-signal=INT PATH="$WORK/stall:$PATH" HOME="$h/signal" TMPDIR="$WORK/tmp" \
    "$launcher" >"$WORK/out" 2>&1 &
  pid=$!
  for _ in $(seq 600); do
    [ -s "$WORK/helper.pid" ] || ! kill -0 "$pid" 2>/dev/null && break
    sleep 0.05
  done
  if [ ! -s "$WORK/helper.pid" ]; then
    kill "$pid" 2>/dev/null || true
    Fail "the launcher ran no sha256sum on a sheet of a shipped size: $(cat "$WORK/out")"
  fi
  helper=$(cat "$WORK/helper.pid")
  kill -s "$signal" "$pid"
  status=0
  wait "$pid" || status=$?
  if kill -0 "$helper" 2>/dev/null; then
    kill "$helper"
    Fail "the launcher's helper outlived the launcher's $signal"
  fi
  [ "$status" = $((128 + $(kill -l "$signal"))) ] ||
    Fail "after $signal the launcher's status is $status: $(cat "$WORK/out")"
  [ ! -e "$WORK/started" ] && [ "$(ls -A "$dir")" = gra.bmp ] && [ -z "$(ls -A "$WORK/tmp")" ] ||
    Fail "after $signal: started $(cat "$WORK/started" 2>&1), left $(ls -A "$dir" "$WORK/tmp")"
done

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

# A replay to watch starts the program as a start without arguments does, in the player's
# folder, seeded; its file is named from where the launcher was started (Launch starts it in
# $WORK).
here=$(cd "$WORK" && pwd -P)
for file in watch.kyu-replay "$WORK/some/watch.kyu-replay"; do
  Launch "$h/replay" - "$launcher" --replay "$file" || Fail "kyu --replay $file: $(cat "$WORK/out")"
  want=$file
  [ "${file#/}" != "$file" ] || want=$here/$file
  [ "$(Started 1)" = "$h/replay/.local/share/kyu" ] && [ "$(Started 2)" = 2 ] &&
    [ "$(Started 3)" = "--replay $want" ] && [ "$(Started 4)" = none ] ||
    Fail "kyu --replay $file reached the program as: $(cat "$WORK/started")"
  SeededIn "$h/replay/.local/share/kyu"
done

# Errors: the message on stderr and, for a player who started from the menu, in the program's
# error box: the program is started with the message and without arguments. A message is its
# first line and, where the first does not say it, a line with what the player can do.
LauncherError() {
  [ "$(cat "$WORK/out")" = "キュー: $1" ] || Fail "the message on stderr is not \"$1\": $(cat "$WORK/out")"
  [ -f "$WORK/started" ] && [ "$(Started '4,$')" = "$1" ] && [ "$(Started 2)" = 0 ] ||
    Fail "the program was not started to show \"$1\": $(cat "$WORK/started" 2>/dev/null)"
}
Launch - - || Fail "the error run's status: $(cat "$WORK/out")"
LauncherError "HOME が設定されていません
ホームフォルダを HOME に、またはデータを置くフォルダを XDG_DATA_HOME に指定してください"
touch "$WORK/a-file"
Launch "$h/g" "$WORK/a-file" || Fail "the error run's status: $(cat "$WORK/out")"
LauncherError "フォルダ $WORK/a-file/kyu を作れません: フォルダのあるべき場所にファイルがあります
$WORK/a-file を別の名前に変えるか、データを置くフォルダを XDG_DATA_HOME に指定してください"
# A cause the launcher has no words for: the system's, then the folder to look at.
long="$WORK/$(printf 'n%.0s' {1..300})"
Launch "$h/g" "$long" || Fail "the error run's status: $(cat "$WORK/out")"
LauncherError "フォルダ $long/kyu を作れません: File name too long
フォルダ $long/kyu を確かめるか、データを置くフォルダを XDG_DATA_HOME に指定してください"
mv "$stage/share/games/kyu/data.dat" "$WORK/data.dat.away"
Launch "$h/i" - || Fail "the error run's status: $(cat "$WORK/out")"
LauncherError "$h/i/.local/share/kyu に data.dat を用意できません: インストールされたファイルを読めません。パッケージを入れ直してください"
[ "$(ls -A "$h/i/.local/share/kyu")" = gra.bmp ] ||
  Fail "a failed seeding left: $(ls -A "$h/i/.local/share/kyu")"
mv "$WORK/data.dat.away" "$stage/share/games/kyu/data.dat"
# A player's folder on a read-only file system: the cause named, with what to do. The mount is
# made in a mount namespace of the launcher's own, where the system allows one.
mkdir -p "$h/ro/kyu"
if unshare -m true 2>/dev/null; then
  Launch - "$h/ro" unshare -m sh -c \
    'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && exec "$2"' sh "$h/ro/kyu" \
    "$launcher" || Fail "the error run's status: $(cat "$WORK/out")"
  LauncherError "$h/ro/kyu に gra.bmp を用意できません: 読み取り専用のファイルシステムです。書き込める場所を XDG_DATA_HOME に指定してください"
fi
# Without the program nothing can show the message: stderr alone, and status 1.
mv "$stage/lib/games/kyu/kyu" "$WORK/stand-in"
status=0
Launch - - || status=$?
[ "$status" = 1 ] && grep -q '^キュー: ゲームの本体が見つかりません: ' "$WORK/out" &&
  [ "$(tail -n 1 "$WORK/out")" = "パッケージを入れ直してください" ] ||
  Fail "without the program (status $status): $(cat "$WORK/out")"
mv "$WORK/stand-in" "$stage/lib/games/kyu/kyu"

# The real program behind the launcher: --help and --version answer with no display (Launch
# passes none) and make no folder; without a display the game says so, which shows it started.
cp "$WORK/real-kyu" "$stage/lib/games/kyu/kyu"
Launch "$h/real" - "$launcher" --version || Fail "kyu --version: $(cat "$WORK/out")"
grep -qxE 'キュー \(kyu\) [0-9]+\.[0-9]+\.[0-9]+' "$WORK/out" || Fail "kyu --version: $(cat "$WORK/out")"
Launch "$h/real" - "$launcher" --help || Fail "kyu --help: $(cat "$WORK/out")"
grep -q '^使い方 / usage: kyu \[--help | --version | --verify FILE | --replay FILE\]$' "$WORK/out" || Fail "kyu --help: $(cat "$WORK/out")"
for args in "--bogus" "--help extra" "-h"; do
  read -ra words <<<"$args"
  status=0
  Launch "$h/real" - "$launcher" "${words[@]}" || status=$?
  [ "$status" = 2 ] && [ "$(wc -l <"$WORK/out")" = 2 ] &&
    grep -qxF "キュー: 不明な引数です / unknown argument: ${words[-1]}" "$WORK/out" &&
    grep -qxF '使い方 / usage: kyu [--help | --version | --verify FILE | --replay FILE]' "$WORK/out" ||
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
