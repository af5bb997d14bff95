#!/usr/bin/env bash
# Writes the offline worker into a built site: web/sw.js with the list of the page's files and
# a version that is the hash of those files, so a new build's worker replaces the old cache.
#   bash web/stamp-worker.sh SITE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
site=${1:?usage: stamp-worker.sh SITE}
files=(index.html kyu.js kyu.wasm gra.bmp data.dat kyu-gothic.woff2 kyu-32.png kyu-64.png
       kyu-128.png kyu-192.png kyu-512.png kyu.webmanifest)
for f in "${files[@]}"; do
  [ -f "$site/$f" ] || { echo "stamp-worker.sh: $site/$f is missing" >&2; exit 1; }
done
version=$(cd "$site" && sha256sum "${files[@]}" | sha256sum | cut -c1-16)
list=$(printf "', '%s" "${files[@]}")
list=${list:4}
sed -e "s|@VERSION@|$version|" -e "s|@FILES@|$list|" "$here/sw.js" > "$site/sw.js"
echo "sw.js: cache kyu-$version"
