#!/bin/bash
# vitrasolset on a virtual display: opens centred; Esc ends it without writing,
# Return ends it after writing all four keys.
# Usage: vitrasolset_xvfb.sh PATH_TO_VITRASOLSET
set -u
program=$1
work=$(mktemp -d)
xvfb=""
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT

. "$(dirname "$0")/../support/xvfb.sh"
fail() { echo "FAIL: $*"; cat "$work/stderr" 2>/dev/null; exit 1; }
start_xvfb || fail "no virtual display"
export DISPLAY=$display XDG_CONFIG_HOME=$work/cfg QT_QPA_PLATFORM=xcb

# run KEY: starts the program, checks its place, presses KEY, waits for the end.
run() {
    "$program" --ignored /c 2>"$work/stderr" &
    local pid=$! win=""
    for _ in $(seq 200); do
        win=$(xdotool search --onlyvisible --name '^Nastavitve Zelmora$' 2>/dev/null | head -1)
        [ -n "$win" ] && break
        sleep 0.1
    done
    [ -n "$win" ] || fail "no window"
    local geo
    geo=$(xwininfo -id "$win" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
        /Width/{w=$NF} /Height/{h=$NF} END{print x, y, w, h}')
    [ "$geo" = "428 340 423 343" ] || fail "window at $geo, expected centred 428 340 423 343"
    # A key sent before the program reads its events is lost on a busy machine:
    # send it again until the program ends.
    for _ in $(seq 20); do
        xdotool key --window "$win" "$1" 2>/dev/null
        for _ in $(seq 10); do kill -0 $pid 2>/dev/null || break 2; sleep 0.1; done
    done
    kill -0 $pid 2>/dev/null && { kill $pid; fail "still running after $1"; }
    wait $pid || fail "exit code $? after $1"
}

run Escape
[ -e "$work/cfg/Zelmora.ini" ] && fail "Esc wrote the settings"
run Return
[ "$(grep -c '^\(PoveziSstreznikom\|ZamenjajNovico\|Kanal\|Link\)=' "$work/cfg/Zelmora.ini")" = 4 ] ||
    fail "Return did not write the four keys"
echo PASS
