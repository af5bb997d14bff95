#!/usr/bin/env bash
# Builds everything and runs every test: unit and headless screen tests, the real window under
# Xvfb, the install and the Debian package, the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a bounded fuzz run of each file decoder. Stops at the first
# failure.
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

step "release build"
cmake -S . -B build/release -G Ninja -DKYU_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j "$jobs"

step "unit and headless tests"
ctest --test-dir build/release -LE 'window|install' --output-on-failure -j "$jobs"

step "real window tests (Xvfb $DISPLAY)"
ctest --test-dir build/release -L window --output-on-failure

step "install: a staging install, and the Debian package installed, played and removed"
ctest --test-dir build/release -L install --output-on-failure

step "sanitizer build"
cmake -S . -B build/asan -G Ninja -DKYU_WERROR=ON -DKYU_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/asan -j "$jobs"

step "unit and headless tests under ASan and UBSan"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan -L unit --output-on-failure -j "$jobs"

step "fuzz build"
cmake -S . -B build/fuzz -G Ninja -DKYU_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build/fuzz -j "$jobs"

for name in bmp records game; do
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
