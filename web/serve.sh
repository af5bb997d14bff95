#!/usr/bin/env bash
# Builds the browser version and serves it on http://127.0.0.1:8000/ (another port: PORT=...).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
bash "$src/web/build.sh"
exec node "$src/web/server.mjs" "$src/build/web/site" "${PORT:-8000}"
