#!/usr/bin/env bash
# Installs the Debian packages that are missing: for playing ("play"), for testing ("test"),
# for building the browser version ("web") or for testing it too ("web-test").
set -euo pipefail

play=(g++ cmake ninja-build pkg-config libsdl2-dev libfreetype-dev libfontconfig-dev
      libstb-dev fonts-ipafont-gothic)
# The window tests need an X server with core fonts (xfonts-base), to show that the game's box
# looks the same with them and without and for SDL's box where the game has no face, xset for
# Num Lock (x11-xserver-utils), a window manager for full screen (openbox) and ps for what a
# killed game leaves (procps); llvm gives the sanitizers and fuzzers their source lines;
# lintian and appstream judge the package; clang-format keeps the one layout; python3 reads the
# build's graph of links.
test=("${play[@]}" googletest libgtest-dev libgmock-dev libbenchmark-dev clang clang-format
      libclang-rt-14-dev llvm xvfb xfonts-base x11-xserver-utils xdotool imagemagick x11-utils
      openbox procps dpkg-dev file desktop-file-utils lintian appstream python3)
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

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "deps.sh: 必要なパッケージがありません。root で実行してください (as root, run): apt-get install ${missing[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
