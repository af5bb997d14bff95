#!/usr/bin/env bash
# Builds everything and runs every test: the sources' layout, unit and headless screen tests,
# the real window under Xvfb, the install and the Debian package, the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, a bounded fuzz run of the sheet, the ranking
# file, the game and the settings, and the browser version. Stops at the first failure.
#   --only PHASE   runs one phase (and the build it needs): layout, unit, no-fonts, window,
#                  install, asan, fuzz or web
# A whole run builds and tests the sanitizer, fuzz and browser versions in the background while
# the release build and its tests run, the window tests side by side on X servers of their own.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
cd "$src"
phases=(layout unit no-fonts window install asan fuzz web)
only=
case "${1:-}" in
  "") ;;
  --only)
    only=${2:-}
    [[ " ${phases[*]} " == *" $only "* ]] ||
      { echo "test.sh: --only takes one of: ${phases[*]}" >&2; exit 2; }
    ;;
  *) echo "usage: test.sh [--only PHASE]; phases: ${phases[*]}" >&2; exit 2 ;;
esac
bash scripts/deps.sh test
# The browser's packages too, now: the background phases must not run apt side by side.
[ -n "$only" ] && [ "$only" != web ] || bash scripts/deps.sh web-test
jobs=$(nproc)
# Beside the release build the sanitizer build, the longest, takes as many jobs; the fuzz and
# browser builds, which then test for a fixed time, a third each.
side_jobs=$(((jobs + 2) / 3))
fuzz_seconds=${KYU_FUZZ_SECONDS:-30}

# Each step with the seconds since the run began, so a slow phase shows itself.
step() { echo; echo "=== $* === [${SECONDS}s]"; }
wanted() { [ -z "$only" ] || [ "$only" = "$1" ]; }

phase_layout() {
  step "layout of the sources (clang-format)"
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
}

phase_release_build() {
  step "release build"
  cmake --preset release
  cmake --build --preset release -j "$jobs"
}

phase_unit() {
  step "unit and headless tests"
  ctest --preset release -LE 'window|install' -j "$jobs"
}

phase_no_fonts() {
  step "the rules' tests on a machine without fonts"
  local no_fonts
  no_fonts=$(mktemp)
  printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$no_fonts"
  FONTCONFIG_FILE=$no_fonts ctest --preset rules
  rm -f "$no_fonts"
}

phase_window() {
  step "real window tests (Xvfb, each test its own, side by side)"
  ctest --preset release -L window -j 8
}

phase_install() {
  step "install: a staging install, and the Debian package installed, played and removed"
  ctest --preset release -L install
}

phase_asan() {
  step "sanitizer build"
  cmake --preset asan
  cmake --build --preset asan -j "$1"
  step "unit and headless tests under ASan and UBSan"
  ctest --preset asan -L 'unit|rules' -j "$jobs"
}

phase_fuzz() {
  step "fuzz build"
  cmake --preset fuzz
  cmake --build --preset fuzz -j "$1"
  # The fuzzers side by side, each on its own copy of its corpus; each one's output is shown
  # after all have ended, and any failure fails the step.
  local names=(bmp records game settings replay day) pids=() failed=() name k corpus
  step "fuzz ${names[*]} for ${fuzz_seconds}s each, side by side"
  for name in "${names[@]}"; do
    corpus="build/fuzz/corpus-$name"
    mkdir -p "$corpus"
    cp -n fuzz/corpus/$name/* "$corpus/" 2>/dev/null || true
    (cd build/fuzz && exec "./fuzz/fuzz_$name" -max_total_time="$fuzz_seconds" \
       -print_final_stats=1 "$src/$corpus") >"build/fuzz/fuzz_$name.log" 2>&1 &
    pids+=($!)
  done
  for k in "${!names[@]}"; do
    wait "${pids[$k]}" || failed+=("${names[$k]}")
  done
  for name in "${names[@]}"; do
    step "fuzz $name"
    tail -n 25 "build/fuzz/fuzz_$name.log"
  done
  [ ${#failed[@]} -eq 0 ] ||
    { echo "fuzzing found a fault in: ${failed[*]} (logs in build/fuzz/)" >&2; return 1; }
}

phase_web() {
  step "browser version"
  KYU_WEB_JOBS=$1 bash web/test.sh
}

if [ -n "$only" ]; then
  case "$only" in
    layout) phase_layout ;;
    unit) phase_release_build; phase_unit ;;
    no-fonts) phase_release_build; phase_no_fonts ;;
    window) phase_release_build; phase_window ;;
    install) phase_release_build; phase_install ;;
    asan) phase_asan "$jobs" ;;
    fuzz) phase_fuzz "$jobs" ;;
    web) phase_web "$jobs" ;;
  esac
  echo
  echo "Phase $only passed."
  exit 0
fi

phase_layout
# The background phases, each with its output in build/logs/, shown once it has ended; each in
# a process group of its own (job control), so that whatever ends this script ends them too.
mkdir -p build/logs
background=(asan fuzz web)
declare -A pid
set -m
for name in "${background[@]}"; do
  share=$side_jobs
  [ "$name" != asan ] || share=$jobs
  # At a lower priority: the window tests beside them drive a real X server and its timing.
  (renice -n 10 -p "$BASHPID" >/dev/null && "phase_$name" "$share") >"build/logs/$name.log" 2>&1 &
  pid[$name]=$!
done
set +m
trap 'for p in "${pid[@]}"; do kill -- "-$p" 2>/dev/null || true; done' EXIT
phase_release_build
phase_unit
phase_no_fonts
phase_window
phase_install
failed=()
for name in "${background[@]}"; do
  if wait "${pid[$name]}"; then status=passed; else status=FAILED; failed+=("$name"); fi
  step "$name ($status; its output, from build/logs/$name.log)"
  cat "build/logs/$name.log"
done
trap - EXIT
[ ${#failed[@]} -eq 0 ] || { echo "test.sh: failed: ${failed[*]}" >&2; exit 1; }
echo
echo "All tests passed."
