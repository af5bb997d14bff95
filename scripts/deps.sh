#!/usr/bin/env bash
# Installs the Debian packages that are missing for playing ("play") or for testing ("test").
set -euo pipefail

play=(g++ cmake ninja-build pkg-config libsdl2-dev libfreetype-dev libfontconfig-dev
      libstb-dev fonts-ipafont-gothic)
test=("${play[@]}" googletest libgtest-dev libgmock-dev libbenchmark-dev clang
      libclang-rt-14-dev xvfb xdotool imagemagick x11-utils dpkg-dev file desktop-file-utils)

case "${1:-}" in
  play) wanted=("${play[@]}") ;;
  test) wanted=("${test[@]}") ;;
  *) echo "usage: deps.sh play|test" >&2; exit 2 ;;
esac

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
