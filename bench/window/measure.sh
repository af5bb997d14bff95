#!/usr/bin/env bash
# Measures the game's window against minimal_sdl, in a window of the game's size, in one run
# under Xvfb: the time from exec to the first frame shown, the peak memory (beside
# minimal_sdl_face, which opens the game's face too), the CPU and wake-ups of the game and of
# the X server over IDLE_SECONDS of the idle title and of a run left to its clock, and the cost
# of one present, the game's own (conversion included) and minimal_sdl's. With BASELINE=KYU2
# another build of the game is measured beside it in the same run (its start-up and peak memory
# in the same rounds). It reports; it asserts nothing.
#   measure.sh KYU MINIMAL_SDL MINIMAL_SDL_FACE FIRST_FRAME_PROBE DATA_DIR
#     (RUNS, IDLE_SECONDS, BASELINE)
set -euo pipefail
export LC_ALL=C.UTF-8

KYU=${1:?the game binary}
MINIMAL=${2:?minimal_sdl}
MINIMAL_FACE=${3:?minimal_sdl_face}
PROBE=${4:?the first-frame probe library}
DATA_DIR=${5:?the data folder}
RUNS=${RUNS:-15}
IDLE_SECONDS=${IDLE_SECONDS:-10}
BASELINE=${BASELINE:-}

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kyu-measure.XXXXXX")
XVFB_PID=""
IDLE_PID=""
Cleanup() {
  if [ -n "$IDLE_PID" ]; then kill "$IDLE_PID" 2>/dev/null || true; fi
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap Cleanup EXIT
Fail() {
  echo "measure: $*" >&2
  exit 1
}

if [ -z "${DISPLAY:-}" ]; then
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp 3>"$WORK/display" \
    >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
  [ -s "$WORK/display" ] || Fail "Xvfb did not start"
  DISPLAY=":$(tr -d '[:space:]' <"$WORK/display")"
  export DISPLAY
  for _ in $(seq 100); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
fi

# The game's files, seeded as the window tests seed them.
# shellcheck source=tests/support/game_files.sh
source "$(dirname "$0")/../../tests/support/game_files.sh"
GAME_DIR="$WORK/game"
SeedGameDir "$GAME_DIR" "$DATA_DIR" || Fail "could not seed the game's files"

# The size of the game's window on this display, as WxH, into WINDOW_SIZE.
GameSize() {
  (cd "$GAME_DIR" && exec "$KYU") >/dev/null 2>&1 &
  IDLE_PID=$!
  local win WIDTH=0 HEIGHT=0
  win=$(timeout 10 xdotool search --sync --onlyvisible --pid "$IDLE_PID" | head -n 1) ||
    Fail "no window of $KYU"
  eval "$(xdotool getwindowgeometry --shell "$win" | grep -E '^(WIDTH|HEIGHT)=[0-9]+$')"
  kill -TERM "$IDLE_PID"
  wait "$IDLE_PID" || true
  IDLE_PID=""
  if [ "$WIDTH" -le 0 ] || [ "$HEIGHT" -le 0 ]; then Fail "no size of the game's window"; fi
  WINDOW_SIZE="${WIDTH}x${HEIGHT}"
}

Median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# Milliseconds from exec to the first title frame on the screen (the probe's stamp, taken as
# the present returns and before the process ends), or to the first frame of any kind when $2
# is "any".
StartupMs() {
  local t0 any=""
  if [ "${2:-}" = any ]; then any=1; fi
  rm -f "$WORK/stamp"
  t0=$EPOCHREALTIME
  (cd "$GAME_DIR" && exec timeout 20 env ${any:+FIRST_FRAME_ANY=1} FIRST_FRAME_STAMP="$WORK/stamp" \
    LD_PRELOAD="$PROBE" "$1") >/dev/null 2>&1 || Fail "$1 did not show its first frame"
  [ -s "$WORK/stamp" ] || Fail "$1 left no stamp of its first frame"
  awk -v a="$t0" '{printf "%.2f\n", ($1 - a) * 1000}' "$WORK/stamp"
}

# Peak resident memory in kB of a start to the first frame.
PeakKb() {
  (cd "$GAME_DIR" && exec /usr/bin/time -f %M -o "$WORK/rss" \
    timeout 20 env LD_PRELOAD="$PROBE" "$1") >/dev/null 2>&1 || Fail "$1 did not show its first frame"
  tail -n 1 "$WORK/rss"
}

# CPU time in ns of all threads of process $1.
CpuNs() { cat /proc/"$1"/task/*/schedstat | awk '{s += $1} END {print s}'; }
Wakeups() { awk '/^voluntary_ctxt_switches/ {print $2}' /proc/"$1"/status; }

# The X server's process: ours, or the one serving $DISPLAY.
XPid() {
  if [ -n "$XVFB_PID" ]; then echo "$XVFB_PID"; return; fi
  pgrep -f "^Xvfb ${DISPLAY}( |\$)" | head -n 1 || true
}

# Runs `program` for IDLE_SECONDS on its first screen ("title") or, for the game, in a run
# started with F1 and left to its clock ("run"), its presents timed by the probe:
# "cpu% wakeups/s rss_kB xcpu% present_us".
Idle() {
  local mode=${2:-title} log="$WORK/presents.$RANDOM"
  (cd "$GAME_DIR" && exec env PRESENT_LOG="$log" LD_PRELOAD="$PROBE" "$1") >/dev/null 2>&1 &
  IDLE_PID=$!
  local win
  win=$(timeout 10 xdotool search --sync --pid "$IDLE_PID" | head -n 1) || Fail "no window of $1"
  sleep 1
  if [ "$mode" = run ]; then
    xdotool key --window "$win" F1
    sleep 4  # past the countdown, into the timed run
  fi
  : >"$log"
  local c0 w0 c1 w1 x0 x1 rss xpid
  xpid=$(XPid)
  c0=$(CpuNs "$IDLE_PID")
  w0=$(Wakeups "$IDLE_PID")
  x0=$(if [ -n "$xpid" ]; then CpuNs "$xpid"; else echo 0; fi)
  sleep "$IDLE_SECONDS"
  c1=$(CpuNs "$IDLE_PID")
  w1=$(Wakeups "$IDLE_PID")
  x1=$(if [ -n "$xpid" ]; then CpuNs "$xpid"; else echo 0; fi)
  rss=$(awk '/^VmRSS/ {print $2}' /proc/"$IDLE_PID"/status)
  kill -TERM "$IDLE_PID"
  wait "$IDLE_PID" || true
  IDLE_PID=""
  local present
  present=$(if [ -s "$log" ]; then Median <"$log"; else echo nan; fi)
  awk -v c0="$c0" -v c1="$c1" -v s="$IDLE_SECONDS" -v w=$((w1 - w0)) -v r="$rss" \
    -v x0="$x0" -v x1="$x1" -v p="$present" \
    'BEGIN {printf "%.3f %.1f %d %.3f %s\n", (c1 - c0) / (s * 1e7), w / s, r, (x1 - x0) / (s * 1e7), p}'
}

# minimal_sdl and minimal_sdl_face open their window at the game's size.
GameSize
export WINDOW_SIZE

: >"$WORK/kyu.ms"
: >"$WORK/kyu-any.ms"
: >"$WORK/min.ms"
: >"$WORK/kyu.kb"
: >"$WORK/min.kb"
: >"$WORK/face.kb"
: >"$WORK/base.ms"
: >"$WORK/base.kb"
StartupMs "$KYU" >/dev/null
StartupMs "$MINIMAL" >/dev/null
if [ -n "$BASELINE" ]; then StartupMs "$BASELINE" >/dev/null; fi
for _ in $(seq "$RUNS"); do
  StartupMs "$KYU" >>"$WORK/kyu.ms"
  StartupMs "$KYU" any >>"$WORK/kyu-any.ms"
  StartupMs "$MINIMAL" >>"$WORK/min.ms"
  PeakKb "$KYU" >>"$WORK/kyu.kb"
  PeakKb "$MINIMAL" >>"$WORK/min.kb"
  PeakKb "$MINIMAL_FACE" >>"$WORK/face.kb"
  if [ -n "$BASELINE" ]; then
    StartupMs "$BASELINE" >>"$WORK/base.ms"
    PeakKb "$BASELINE" >>"$WORK/base.kb"
  fi
done
kyuMs=$(Median <"$WORK/kyu.ms")
kyuAnyMs=$(Median <"$WORK/kyu-any.ms")
minMs=$(Median <"$WORK/min.ms")
kyuKb=$(Median <"$WORK/kyu.kb")
minKb=$(Median <"$WORK/min.kb")
faceKb=$(Median <"$WORK/face.kb")

read -r kyuCpu kyuWake kyuRss kyuX kyuTitlePresent <<<"$(Idle "$KYU")"
read -r minCpu minWake minRss minX _ <<<"$(Idle "$MINIMAL")"
read -r runCpu runWake _ runX runPresent <<<"$(Idle "$KYU" run)"
if [ -n "$BASELINE" ]; then
  read -r baseCpu baseWake _ baseX _ <<<"$(Idle "$BASELINE")"
  read -r baseRunCpu baseRunWake _ baseRunX basePresent <<<"$(Idle "$BASELINE" run)"
fi
presentUs=$(timeout 60 "$MINIMAL" presents 1000) || Fail "minimal_sdl could not present"

echo "display $DISPLAY, window $WINDOW_SIZE, $RUNS runs each, medians"
awk -v k="$kyuMs" -v a="$kyuAnyMs" -v m="$minMs" 'BEGIN {
  printf "start to first frame: minimal_sdl %.1f ms; kyu window shown %.1f ms (ratio %.2f), title %.1f ms (ratio %.2f, goal 1.15: %s)\n",
    m, a, a / m, k, k / m, (k <= 1.15 * m) ? "met" : "missed" }'
awk -v k="$kyuKb" -v m="$minKb" -v f="$faceKb" 'BEGIN {
  printf "peak memory: kyu %.1f MB; minimal_sdl %.1f MB, with the face (minimal_sdl_face) %.1f MB; ratio %.2f (goal 1.5: %s)\n",
    k / 1024, m / 1024, f / 1024, k / f, (k <= 1.5 * f) ? "met" : "missed" }'
if [ -n "$BASELINE" ]; then
  awk -v b="$BASELINE" -v ms="$(Median <"$WORK/base.ms")" -v kb="$(Median <"$WORK/base.kb")" \
    -v m="$minMs" -v f="$faceKb" 'BEGIN {
    printf "baseline %s: title %.1f ms (ratio %.2f), peak memory %.1f MB (ratio %.2f)\n",
      b, ms, ms / m, kb / 1024, kb / f }'
fi
awk -v s="$IDLE_SECONDS" -v kc="$kyuCpu" -v kw="$kyuWake" -v kr="$kyuRss" -v kx="$kyuX" \
  -v mc="$minCpu" -v mw="$minWake" -v mr="$minRss" -v mx="$minX" 'BEGIN {
  printf "idle title %d s: kyu %.3f %% of a core, %.1f wakeups/s, %.1f MB resident, X server %.3f %%; floor minimal_sdl %.3f %%, %.1f wakeups/s, %.1f MB, X server %.3f %% (goal: at most 1 wakeup/s, CPU as the floor)\n",
    s, kc, kw, kr / 1024, kx, mc, mw, mr / 1024, mx }'
awk -v s="$IDLE_SECONDS" -v c="$runCpu" -v w="$runWake" -v x="$runX" -v mc="$minCpu" -v mx="$minX" 'BEGIN {
  printf "run %d s (the clock alone): kyu %.3f %% + X server %.3f %% = %.3f %%, %.1f wakeups/s; floor: minimal_sdl idle %.3f %% + X server %.3f %%, 30 ticks/s as a wakeup floor while ticking\n",
    s, c, x, c + x, w, mc, mx }'
if [ -n "$BASELINE" ]; then
  awk -v c="$baseCpu" -v w="$baseWake" -v x="$baseX" -v rc="$baseRunCpu" -v rw="$baseRunWake" \
    -v rx="$baseRunX" -v b="$BASELINE" -v now="$runCpu" -v nowx="$runX" 'BEGIN {
    printf "baseline %s: idle title %.3f %% (X %.3f %%), %.1f wakeups/s; run %.3f %% + X %.3f %% = %.3f %%, %.1f wakeups/s; run ratio now/baseline %.2f (goal 0.5)\n",
      b, c, x, w, rc, rx, rc + rx, rw, (now + nowx) / (rc + rx) }'
fi
echo "one present of the game, conversion included (median of a run's presents): ${runPresent} us${BASELINE:+; baseline ${basePresent:-nan} us}"
echo "one present of minimal_sdl (SDL_UpdateWindowSurface of its whole window, mean of 1000; the floor): ${presentUs} us"
