#!/usr/bin/env bash
# Builds the browser version into build/web/site: the program, the page, the face cut to the
# game's texts, the sheet and an empty ranking, the icons, the manifest and the offline worker,
# with a gzip copy of each large file.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
out=$src/build/web
site=$out/site
bash "$src/scripts/deps.sh" web

# Debian's emscripten finds its JavaScript tools there; a cache of its own when the shared
# one is not writable.
export NODE_PATH=/usr/share/nodejs
cache=$(em-config CACHE 2>/dev/null || true)
if [ -z "$cache" ] || [ ! -w "$cache" ]; then export EM_CACHE=$out/em-cache; fi

echo "=== the program (emscripten) ==="
(cd "$src" && cmake --preset web >/dev/null && cmake --build --preset web ${KYU_WEB_JOBS:+-j "$KYU_WEB_JOBS"})

sheet=$src/data
if [ ! -f "$sheet/gra.bmp" ] || [ ! -f "$sheet/data.dat" ] || [ ! -f "$sheet/icons/kyu-512.png" ]; then
  echo "=== the sheet (data/ has none: drawn by make-sheet) ==="
  (cd "$src" && cmake --preset web-host >/dev/null && cmake --build --preset web-host ${KYU_WEB_JOBS:+-j "$KYU_WEB_JOBS"} --target make-sheet)
  sheet=$out/sheet
  mkdir -p "$sheet"
  "$out/native/tools/make-sheet/make-sheet" "$sheet"
fi

echo "=== the page ==="
face=$(fc-match -f '%{file}' 'IPAPGothic:style=Regular')
case "$face" in *ipagp*) ;; *) echo "IPAPGothic not found (fonts-ipafont-gothic)" >&2; exit 1 ;; esac
rm -rf "$site"
mkdir -p "$site"
/usr/bin/python3 "$src/web/font/make-font.py" "$face" "$src/web/font/texts.txt" "$src/web/index.html" \
  "$site/kyu-gothic.woff2" --box="$src/web/font/box-texts.txt" "$src/src/core" "$src/src/presentation"
{
  echo "kyu-gothic.woff2 holds the glyphs of the game's texts cut from IPAPGothic (ipagp.ttf,"
  echo "Debian's fonts-ipafont-gothic), with its slash mirrored as the backslash where the"
  echo "original draws a yen sign, renamed KyuGothic as its licence asks. To use the whole"
  echo "original face instead, convert ipagp.ttf to WOFF2 under the name kyu-gothic.woff2."
  echo "Its licence, the IPA Font License Agreement v1.0, follows."
  echo
  cat /usr/share/doc/fonts-ipafont-gothic/copyright
} > "$site/kyu-gothic-LICENSE.txt"
cp "$src/web/index.html" "$src/web/kyu.webmanifest" "$out/wasm/src/backends/web/kyu.js" \
  "$out/wasm/src/backends/web/kyu.wasm" "$sheet/gra.bmp" "$sheet/data.dat" \
  "$sheet"/icons/kyu-{32,64,128,192,512}.png \
  "$site/"
bash "$src/web/stamp-worker.sh" "$site"
for f in index.html kyu.js kyu.wasm gra.bmp; do gzip -9 -n -k "$site/$f"; done

echo
echo "Built $site:"
(cd "$site" && ls -l --time-style=+ | awk 'NR > 1 { printf "  %-26s %9d bytes\n", $NF, $5 }')
