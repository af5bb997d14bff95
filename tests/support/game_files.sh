# shellcheck shell=bash
# The game's two files in a directory of its own, for the scripts that start the real program.
# Sourced; it defines functions and nothing else, so the script keeps its own set-up and exit.

# A sheet with the layout the game expects, used while the shipped one is not built yet:
# blue terrain, the enemy figure a yellow square on black inside a white mask's black square.
WriteFallbackSheet() {
  command -v convert >/dev/null || {
    echo "ImageMagick's convert is not installed: no stand-in for gra.bmp" >&2
    return 1
  }
  convert -size 576x448 xc:'#3060a0' \
    -fill black -draw 'rectangle 160,0 191,31' -fill '#ffcc00' -draw 'rectangle 168,8 183,23' \
    -fill white -draw 'rectangle 224,0 255,31' -fill black -draw 'rectangle 232,8 247,23' \
    BMP3:"$1"
}

# An empty ranking: 20 zero times, then 20 levels of -1.
WriteEmptyRanking() {
  {
    head -c 80 /dev/zero
    head -c 80 /dev/zero | tr '\0' '\377'
  } >"$1"
}

# Makes directory $1 and puts the data folder $2's gra.bmp and data.dat in it, or stand-ins for
# those not built yet.
# Each step returns on failure, as a caller's `set -e` does not reach into `SeedGameDir || ...`.
SeedGameDir() {
  local dir=$1 data=$2
  mkdir -p "$dir" || return
  if [ -f "$data/gra.bmp" ]; then
    cp "$data/gra.bmp" "$dir/" || return
  else
    WriteFallbackSheet "$dir/gra.bmp" || return
  fi
  if [ -f "$data/data.dat" ]; then
    cp "$data/data.dat" "$dir/" || return
  else
    WriteEmptyRanking "$dir/data.dat" || return
  fi
}
