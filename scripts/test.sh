#!/usr/bin/env bash
# Builds everything and runs every test: the sources' layout, unit and headless screen tests,
# the real window under Xvfb, the install and the Debian package, the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, a bounded fuzz run of the sheet, the ranking
# file, the game and the settings, and the browser version. Stops at the first failure.
#   --only PHASE   runs one phase (and the build it needs): layout, unit, no-fonts, window,
#                  install, asan, fuzz or web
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
jobs=$(nproc)
fuzz_seconds=${KYU_FUZZ_SECONDS:-30}

step() { echo; echo "=== $* ==="; }
wanted() { [ -z "$only" ] || [ "$only" = "$1" ]; }

if wanted layout; then
  step "layout of the sources (clang-format)"
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
fi

if wanted unit || wanted no-fonts || wanted window || wanted install; then
  step "release build"
  cmake --preset release
  cmake --build --preset release -j "$jobs"
fi

if wanted unit; then
  step "unit and headless tests"
  ctest --preset release -LE 'window|install' -j "$jobs"
fi

if wanted no-fonts; then
  step "the rules' tests on a machine without fonts"
  no_fonts=$(mktemp)
  printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$no_fonts"
  FONTCONFIG_FILE=$no_fonts ctest --preset release -L rules -j "$jobs"
  rm -f "$no_fonts"
fi

if wanted window; then
  # Each test on an X server of its own, one after another: side by side, a busy machine now
  # and then loses a key or a click between xdotool and the game.
  step "real window tests (Xvfb, each test its own)"
  ctest --preset release -L window
fi

if wanted install; then
  step "install: a staging install, and the Debian package installed, played and removed"
  ctest --preset release -L install
fi

if wanted asan; then
  step "sanitizer build"
  cmake --preset asan
  cmake --build --preset asan -j "$jobs"
  step "unit and headless tests under ASan and UBSan"
  ctest --preset asan -L 'unit|rules' -j "$jobs"
fi

if wanted fuzz; then
  step "fuzz build"
  cmake --preset fuzz
  cmake --build --preset fuzz -j "$jobs"
  # The fuzzers side by side, each on its own copy of its corpus; each one's output is shown
  # after all have ended, and any failure fails the step.
  names=(bmp records game settings)
  step "fuzz ${names[*]} for ${fuzz_seconds}s each, side by side"
  pids=()
  for name in "${names[@]}"; do
    corpus="build/fuzz/corpus-$name"
    mkdir -p "$corpus"
    cp -n fuzz/corpus/$name/* "$corpus/" 2>/dev/null || true
    (cd build/fuzz && exec "./fuzz/fuzz_$name" -max_total_time="$fuzz_seconds" \
       -print_final_stats=1 "$src/$corpus") >"build/fuzz/fuzz_$name.log" 2>&1 &
    pids+=($!)
  done
  failed=()
  for k in "${!names[@]}"; do
    wait "${pids[$k]}" || failed+=("${names[$k]}")
  done
  for name in "${names[@]}"; do
    step "fuzz $name"
    tail -n 25 "build/fuzz/fuzz_$name.log"
  done
  [ ${#failed[@]} -eq 0 ] ||
    { echo "fuzzing found a fault in: ${failed[*]} (logs in build/fuzz/)" >&2; exit 1; }
fi

if wanted web; then
  step "browser version"
  bash web/test.sh
fi

echo
if [ -n "$only" ]; then echo "Phase $only passed."; else echo "All tests passed."; fi
