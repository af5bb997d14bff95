#!/usr/bin/env bash
# kyu --verify on the kept replay and on copies of it: what it prints and its exit status for a
# replay as recorded (0), one that claims another outcome (1), and files it cannot read (2); and
# on a goal recorded in the browser (web/tests/record-page-goal.mjs), and on the kept goal as the
# first format wrote it (as players' kept replays are), as recorded too.
set -euo pipefail
kyu=${1:?the game binary}
kept=${2:?the kept replay}
page=${3:?the replay recorded in the browser}
first=${4:?the kept replay in the first format}
work=$(mktemp -d "${TMPDIR:-/tmp}/kyu-verify.XXXXXX")
trap 'rm -rf "$work"' EXIT
Fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs kyu --verify FILE, its output in $work/out, and checks the exit status.
Verify() {
  local want=$1 file=$2 status=0
  "$kyu" --verify "$file" >"$work/out" 2>&1 || status=$?
  [ "$status" = "$want" ] || Fail "kyu --verify $file: status $status, not $want: $(cat "$work/out")"
}

for replay in "$kept" "$page" "$first"; do
  Verify 0 "$replay"
  grep -qx '記録どおり / as recorded: はい / yes' "$work/out" || Fail "$replay: $(cat "$work/out")"
  grep -qx '結果 / result: ゴール / goal' "$work/out" || Fail "$replay: $(cat "$work/out")"
  grep -q '^タイム / time: [0-9]*\.[0-9][0-9]$' "$work/out" || Fail "$replay: $(cat "$work/out")"
done

# Another final state claimed: played, and found not to be what the file says.
sed 's/^final \(.\)/final f\1/; s/^final \(.\{16\}\).*/final \1/' "$kept" >"$work/claims.kyu-replay"
cmp -s "$kept" "$work/claims.kyu-replay" && Fail "the copy claims the same"
Verify 1 "$work/claims.kyu-replay"
grep -qx '記録どおり / as recorded: いいえ / no' "$work/out" || Fail "a false claim: $(cat "$work/out")"
grep -q 'differs: final' "$work/out" || Fail "a false claim names no difference: $(cat "$work/out")"

# What is no replay: missing, a folder, random bytes, cut short, another rules version.
Verify 2 "$work/none"
Verify 2 "$work"
head -c 3000 /dev/urandom >"$work/random"
Verify 2 "$work/random"
head -c 400 "$kept" >"$work/cut"
Verify 2 "$work/cut"
sed 's/^rules 1$/rules 9/' "$kept" >"$work/rules"
Verify 2 "$work/rules"
grep -q 'ルール 9' "$work/out" || Fail "another rules version is not named: $(cat "$work/out")"
echo ok
