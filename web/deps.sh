#!/usr/bin/env bash
# Installs the Debian packages the web version needs: "build" to build the page, "test" to
# test it as well (Debian's Chromium, driven from node).
set -euo pipefail

build=(g++ cmake ninja-build pkg-config libsdl2-dev libfreetype-dev libfontconfig-dev
       libstb-dev fonts-ipafont-gothic fontconfig emscripten fonttools python3-brotli)
test=("${build[@]}" googletest libgtest-dev chromium)

case "${1:-}" in
  build) wanted=("${build[@]}") ;;
  test) wanted=("${test[@]}") ;;
  *) echo "usage: deps.sh build|test" >&2; exit 2 ;;
esac
# node and npm come with the machine; Debian's own are the fallback.
command -v node >/dev/null || wanted+=(nodejs)
command -v npm >/dev/null || wanted+=(npm)

missing=()
for pkg in "${wanted[@]}"; do
  dpkg-query -W -f='${db:Status-Abbrev}' "$pkg" 2>/dev/null | grep -q '^ii' || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
