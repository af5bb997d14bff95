#!/usr/bin/env bash
# Builds the game and starts it in the player's own directory, where the ranking is kept,
# through the same launcher the installed game uses (configured for the build tree).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
bash "$src/scripts/deps.sh" play
cd "$src"
cmake --preset play >/dev/null
cmake --build --preset play

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "キュー: 画面が見つかりません（DISPLAY が設定されていません）。デスクトップの端末から起動してください。" >&2
  exit 1
fi

exec "$src/build/play/kyu-play"
