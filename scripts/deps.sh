#!/usr/bin/env bash
# Installs the Debian packages that are missing: for playing ("play"), for testing ("test"),
# for building the browser version ("web") or for testing it too ("web-test").
set -euo pipefail

play=(g++ cmake ninja-build pkg-config libsdl2-dev libfreetype-dev libfontconfig-dev
      libstb-dev fonts-ipafont-gothic)
test=("${play[@]}" googletest libgtest-dev libgmock-dev libbenchmark-dev clang
      libclang-rt-14-dev xvfb xdotool imagemagick x11-utils dpkg-dev file desktop-file-utils)
web=("${play[@]}" fontconfig emscripten fonttools python3-brotli)
web_test=("${web[@]}" googletest libgtest-dev chromium)

case "${1:-}" in
  play) wanted=("${play[@]}") ;;
  test) wanted=("${test[@]}") ;;
  web) wanted=("${web[@]}") ;;
  web-test) wanted=("${web_test[@]}") ;;
  *) echo "usage: deps.sh play|test|web|web-test" >&2; exit 2 ;;
esac
# The browser tests run on node and npm: the machine's own where it has them, else Debian's.
if [[ $1 == web-test ]]; then
  command -v node >/dev/null || wanted+=(nodejs)
  command -v npm >/dev/null || wanted+=(npm)
fi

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
