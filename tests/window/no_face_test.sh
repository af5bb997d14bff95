#!/usr/bin/env bash
# Without a Japanese face the game cannot draw its own box and shows SDL's instead (a server
# with core fonts), never its window, and ends with status 1 once the box is dismissed. Without
# its sheet as well, the sheet is reported first (it is read while the face is looked for), then
# the face, each in a box of its own. With SDL's box up a signal ends the game at once and takes
# the box's process with it. On a server without core fonts SDL's box fails too: the messages go
# to the terminal, in the same order, and the status is 1 all the same.
# shellcheck source=tests/window/lib.sh
source "$(dirname "$0")/lib.sh"

# A font configuration that knows no font at all.
printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$WORK/no-fonts.conf"
export FONTCONFIG_FILE="$WORK/no-fonts.conf"
NO_FACE="日本語のフォントが見つかりません"

# A box other than the one of size $1: a new box may reuse the window id of the last.
AnotherBox() { ErrorBoxShown && [ "$(BoxSize)" != "$1" ]; }

StartServer fonts
SeedFiles
for boxes in 1 2; do
  [ "$boxes" = 1 ] || rm "$GAME_DIR/gra.bmp"
  StartGame
  WaitForErrorBox
  for n in $(seq "$boxes"); do
    if GameWindowExists && IsViewable "$WIN"; then Fail "the game's window is shown without a face"; fi
    GameRunning || Fail "the game ended before box $n of $boxes was dismissed"
    shown=$(BoxSize)
    DismissErrorBox
    if [ "$n" -lt "$boxes" ]; then WaitUntil 10 "box $((n + 1)) of $boxes" AnotherBox "$shown"; fi
  done
  WaitGameEnd 10
  [ "$KYU_STATUS" = 1 ] || Fail "the game ended with status $KYU_STATUS without a face ($boxes boxes)"
done

# SDL shows its box from a process it forks; the signal's default action ends the game.
SeedFiles
for sig in TERM INT HUP KILL; do
  StartGame
  WaitForErrorBox
  SessionProcesses "$KYU_SID" | grep -qvx "$KYU_PID" ||
    Fail "SDL's box is up in no process of its own: SIG$sig would prove nothing"
  kill "-$sig" "$KYU_PID"
  WaitGameEnd 2
  [ "$KYU_STATUS" = $((128 + $(kill -l "$sig"))) ] ||
    Fail "SIG$sig with SDL's box up ended the game with status $KYU_STATUS, not by the signal"
  WaitUntil 2 "no box left after SIG$sig" ErrorBoxGone
  WaitUntil 2 "no process left after SIG$sig" NothingLeftIn "$KYU_SID"
done
StopDisplay

StartBareDisplay
# Without a window SDL tries zenity first, which would show a box of its own.
! command -v zenity >/dev/null || Fail "zenity is installed: SDL's box would not fail"
SeedFiles
for boxes in 1 2; do
  [ "$boxes" = 1 ] || rm "$GAME_DIR/gra.bmp"
  StartGame
  WaitGameEnd 10
  [ "$KYU_STATUS" = 1 ] || Fail "the game ended with status $KYU_STATUS without a face ($boxes messages)"
  # Each message on a line of its own, what to do on the lines after it.
  said=$(grep -c '^キュー: ' "$WORK/kyu.out" || true)
  [ "$said" = "$boxes" ] && grep '^キュー: ' "$WORK/kyu.out" | tail -n 1 | grep -qF "$NO_FACE" &&
    grep -qF "sudo apt install fonts-ipafont-gothic" "$WORK/kyu.out" &&
    { [ "$boxes" = 1 ] || grep '^キュー: ' "$WORK/kyu.out" | head -n 1 | grep -qF gra.bmp; } ||
    Fail "not the messages on the terminal ($boxes): $(cat "$WORK/kyu.out")"
done
echo "ok"
