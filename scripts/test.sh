#!/usr/bin/env bash
# Builds everything and runs every test: the sources' layout, unit and headless screen tests,
# the real window under Xvfb, the install and the Debian package, the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, a bounded fuzz run of the sheet, the ranking
# file and the game itself, and the browser version. Stops at the first failure.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
cd "$src"
bash scripts/deps.sh test
jobs=$(nproc)
fuzz_seconds=${KYU_FUZZ_SECONDS:-30}

step() { echo; echo "=== $* ==="; }

xvfb_pid=
cleanup() { [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  Xvfb ":$n" -screen 0 1280x1024x24 -noreset -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start on $DISPLAY" >&2; exit 1; }
fi

step "layout of the sources (clang-format)"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

step "release build"
cmake --preset release
cmake --build --preset release -j "$jobs"

step "unit and headless tests"
ctest --preset release -LE 'window|install' -j "$jobs"

step "the rules' tests on a machine without fonts"
no_fonts=$(mktemp)
printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$no_fonts"
FONTCONFIG_FILE=$no_fonts ctest --preset release -L rules -j "$jobs"
rm -f "$no_fonts"

step "real window tests (Xvfb $DISPLAY)"
ctest --preset release -L window

step "install: a staging install, and the Debian package installed, played and removed"
ctest --preset release -L install

step "sanitizer build"
cmake --preset asan
cmake --build --preset asan -j "$jobs"

step "unit and headless tests under ASan and UBSan"
ctest --preset asan -L 'unit|rules' -j "$jobs"

step "fuzz build"
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"

for name in bmp records game settings; do
  step "fuzz $name for ${fuzz_seconds}s"
  corpus="build/fuzz/corpus-$name"
  mkdir -p "$corpus"
  cp -n fuzz/corpus/$name/* "$corpus/" 2>/dev/null || true
  (cd build/fuzz && "./fuzz/fuzz_$name" -max_total_time="$fuzz_seconds" -print_final_stats=1 \
     "$src/$corpus")
done

step "browser version"
bash web/test.sh

echo
echo "All tests passed."
