#!/usr/bin/env bash
# Tests the browser version: builds the page, then runs the end-to-end tests in Debian's
# Chromium (the game, and the page around it: fitting, restarting, offline), the frames of a
# scripted session against the headless back end, the ranking two pages share in the storage,
# a game pad through the Gamepad API, the page under a finger: the pad, taps on the picture, and
# the replays: shared, saved, opened, and the catalogue's played as the desktop played them live,
# and today's strip: the catalogue's days, a day's run to the goal and its line shared with its
# replay's link (the key table's and the page's files' tests run with the unit tests). Installs
# what it needs first; stops at the first failure.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
out=$src/build/web
cd "$src"
bash scripts/deps.sh web-test

step() { echo; echo "=== web: $* ==="; }

step "build"
bash web/build.sh

step "native helpers"
cmake --preset web-host >/dev/null
cmake --build --preset web-host ${KYU_WEB_JOBS:+-j "$KYU_WEB_JOBS"}

step "headless frames of the scripted session, runs to the goal for two pages, a day's run, catalogue runs played live"
rm -rf "$out/frames"
mkdir -p "$out/frames"
# The same face and files as the page: IPAPGothic, and the sheet and ranking it ships.
catalogue=tests/core/catalogue
"$out/native/web/host/kyu-frames" "$(fc-match -f '%{file}' 'IPAPGothic:style=Regular')" "$out/site" "$out/frames" \
  "$catalogue/goal.kyu-replay" "$catalogue/exhausted.kyu-replay" "$catalogue/given-up.kyu-replay"

step "browser tests (Chromium $(chromium --version 2>/dev/null | awk '{print $2}'))"
(cd web/tests && npm ci --no-audit --no-fund --loglevel=error)
KYU_WEB_SITE="$out/site" KYU_WEB_FRAMES="$out/frames" \
  node --test web/tests/e2e.test.mjs web/tests/page.test.mjs web/tests/pixels.test.mjs \
  web/tests/storage.test.mjs web/tests/gamepad.test.mjs web/tests/touch.test.mjs \
  web/tests/replays.test.mjs web/tests/today.test.mjs

echo
echo "Web tests passed."
