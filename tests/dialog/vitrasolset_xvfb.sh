#!/bin/bash
# vitrasolset on a virtual display.
#   keys: opens centred; Esc ends it without writing, Return ends it after
#         writing all four keys.
#   own:  an address typed in the box of a feed of one's own is saved in Link
#         once the dialog has read a feed there (a feed served on 127.0.0.1),
#         and the next confirmation keeps it.
#   viri: the further feeds kept in Viri: one typed in the list's box is
#         added beside the stored one, the next confirmation keeps both, and
#         one taken off the list with Delete is gone from Viri.
# Usage: vitrasolset_xvfb.sh PATH_TO_VITRASOLSET [keys|own|viri]
set -u
program=$1 scenario=${2:-keys}
work=$(mktemp -d)
xvfb="" site=""
trap 'kill $xvfb $site 2>/dev/null; rm -rf "$work"' EXIT

. "$(dirname "$0")/../support/xvfb.sh"
fail() { echo "FAIL: $*"; cat "$work/stderr" 2>/dev/null; exit 1; }
start_xvfb || fail "no virtual display"
export DISPLAY=$display XDG_CONFIG_HOME=$work/cfg QT_QPA_PLATFORM=xcb
# The feed served here is fetched directly, whatever proxy the environment names.
export no_proxy=127.0.0.1,localhost NO_PROXY=127.0.0.1,localhost
ini=$work/cfg/Zelmora.ini

# start: starts the program and waits for its window; sets $pid and $win.
start() {
    "$program" --ignored /c 2>"$work/stderr" &
    pid=$!
    wait_for_window '^Nastavitve Zelmora$' || fail "no window"
}

# finish: waits for the program to end by itself, with status 0.
finish() {
    for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    kill -0 $pid 2>/dev/null && { kill $pid; fail "still running after $1"; }
    wait $pid || fail "exit code $? after $1"
}

# run KEY: starts the program, checks its place, presses KEY, waits for the end.
run() {
    start
    local geo
    geo=$(xwininfo -id "$win" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
        /Width/{w=$NF} /Height/{h=$NF} END{print x, y, w, h}')
    [ "$geo" = "428 238 423 547" ] || fail "window at $geo, expected centred 428 238 423 547"
    keys_until_end $pid "$1"
    finish "$1"
}

link() { sed -n 's/^Link=//p' "$ini"; }

if [ "$scenario" = keys ]; then
    run Escape
    [ -e "$ini" ] && fail "Esc wrote the settings"
    run Return
    [ "$(grep -c '^\(PoveziSstreznikom\|ZamenjajNovico\|Kanal\|Link\)=' "$ini")" = 4 ] ||
        fail "Return did not write the four keys"
    echo PASS
    exit 0
fi

# The dialog keeps only an address that gives a feed: one served here.
mkdir -p "$work/site"
printf '<?xml version="1.0"?>\n<rss version="2.0"><channel><title>Lastni</title>\n<item><title>A</title></item>\n</channel></rss>\n' \
    >"$work/site/rss.xml"
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/site" >"$work/site.out" 2>"$work/site.log" &
site=$!
port=""
for _ in $(seq 100); do
    port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/site.out" | head -1)
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || fail "the feed server did not start"
own=http://127.0.0.1:$port/rss.xml?a=1

viri() { sed -n 's/^Viri=//p' "$ini"; }

# asked PATTERN: waits until the server was asked for an address matching it.
asked() {
    for _ in $(seq 100); do grep -q "$1" "$work/site.log" && return 0; sleep 0.1; done
    fail "the dialog never asked for $1"
}

if [ "$scenario" = viri ]; then
    stored=http://127.0.0.1:$port/rss.xml?stari=1
    link=http://127.0.0.1:$port/rss.xml?link=1
    mkdir -p "$work/cfg"
    printf '[Nastavitve]\nKanal=2\nLink=%s\nViri=%s\n' "$link" "$stored" >"$ini"
    # The dialog checks Link once it runs its events: keys sent then are read.
    # Tab from the minutes box to the list's box: seconds, the feed of one's
    # own, its address box, the list, the box.
    start
    asked "rss.xml?link=1"
    xdotool windowfocus --sync "$win" 2>/dev/null
    xdotool key --delay 100 Tab Tab Tab Tab Tab
    xdotool type --delay 30 "$own"
    xdotool key Return
    finish "adding a feed"
    [ "$(viri)" = "$stored $own" ] || fail "Viri is '$(viri)', expected '$stored $own'"
    : >"$work/site.log"
    run Return
    [ "$(viri)" = "$stored $own" ] || fail "the next confirmation stored '$(viri)'"
    # Delete in the list takes its current feed, the first.
    : >"$work/site.log"
    start
    asked "rss.xml?link=1"
    xdotool windowfocus --sync "$win" 2>/dev/null
    xdotool key --delay 100 Tab Tab Tab Tab Delete Return
    finish "removing a feed"
    [ "$(viri)" = "$own" ] || fail "after Delete Viri is '$(viri)', expected $own"
    [ "$(link)" = "$link" ] || fail "Link changed: $(cat "$ini")"
    echo PASS
    exit 0
fi

# Keys typed once, so the program must be reading them: a stored Link of
# one's own is checked as soon as the dialog runs its events, and keys sent
# then are read. Tab until the focus is in the address box (minutes,
# seconds, the chosen channel, the box), and type over it.
mkdir -p "$work/cfg"
printf '[Nastavitve]\nKanal=0\nLink=http://127.0.0.1:%s/rss.xml?link=1\n' "$port" >"$ini"
start
asked "rss.xml?link=1"
xdotool windowfocus --sync "$win" 2>/dev/null
xdotool key --delay 100 Tab Tab Tab
xdotool type --delay 30 "$own"
xdotool key Return
finish "typing the address"
[ "$(link)" = "$own" ] || fail "Link is '$(link)', expected $own"
[ "$(sed -n 's/^Kanal=//p' "$ini")" = 0 ] || fail "Kanal changed: $(cat "$ini")"
run Return
[ "$(link)" = "$own" ] || fail "the next confirmation stored '$(link)', expected $own"
echo PASS
