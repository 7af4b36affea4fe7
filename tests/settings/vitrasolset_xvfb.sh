#!/bin/bash
# vitrasolset on a virtual display: opens centred; Esc ends it without writing,
# Return ends it after writing all four keys.
# Usage: vitrasolset_xvfb.sh PATH_TO_VITRASOLSET
set -u
program=$1
work=$(mktemp -d)
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display") XDG_CONFIG_HOME=$work/cfg QT_QPA_PLATFORM=xcb
fail() { echo "FAIL: $*"; exit 1; }

# run KEY: starts the program, checks its place, presses KEY, waits for the end.
run() {
    "$program" --ignored /c 2>/dev/null &
    local pid=$! win=""
    for _ in $(seq 100); do
        win=$(xdotool search --name '^Nastavitve Zelmora$' 2>/dev/null | head -1)
        [ -n "$win" ] && break
        sleep 0.1
    done
    [ -n "$win" ] || fail "no window"
    sleep 0.3
    local geo
    geo=$(xwininfo -id "$win" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
        /Width/{w=$NF} /Height/{h=$NF} END{print x, y, w, h}')
    [ "$geo" = "428 340 423 343" ] || fail "window at $geo, expected centred 428 340 423 343"
    xdotool key --window "$win" "$1" 2>/dev/null
    for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    kill -0 $pid 2>/dev/null && { kill $pid; fail "still running after $1"; }
    wait $pid || fail "exit code $? after $1"
}

run Escape
[ -e "$work/cfg/Zelmora.ini" ] && fail "Esc wrote the settings"
run Return
[ "$(grep -c '^\(PoveziSstreznikom\|ZamenjajNovico\|Kanal\|Link\)=' "$work/cfg/Zelmora.ini")" = 4 ] ||
    fail "Return did not write the four keys"
echo PASS
