#!/bin/bash
# Both programs as a screen reader sees them, through the accessibility bus
# (AT-SPI) of a private D-Bus session on a virtual display:
#   the settings dialog: every focusable control has a distinct, non-empty name;
#   the saver on one monitor: one window and one card, read title, date,
#   description; no hidden loading panel and no closed side window.
# Usage: accessibility_test.sh VITRASOL VITRASOLSET DEMO_SERVER
set -u
saver=$1 settings=$2 server=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
xvfb="" pids=""
# The session bus and what it started (the accessibility bus) go with the test.
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null; done
    [ -n "${DBUS_SESSION_BUS_PID:-}" ] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null
    kill $xvfb 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

. "$here/../support/xvfb.sh"
start_xvfb || { echo "FAIL: no virtual display"; exit 1; }
mkdir -p "$work/run" "$work/cfg" "$work/tmp"
chmod 700 "$work/run"
export DISPLAY=$display XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/cfg XDG_CACHE_HOME=$work/cache TEMP=$work/tmp
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) ||
    { echo "FAIL: no D-Bus session"; exit 1; }
DBUS_SESSION_BUS_ADDRESS=$(echo "$bus" | sed -n 1p) DBUS_SESSION_BUS_PID=$(echo "$bus" | sed -n 2p)
export DBUS_SESSION_BUS_ADDRESS
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "FAIL: no D-Bus session"; exit 1; }
# The system's Python: the accessibility bindings are Debian's package.
view() { /usr/bin/python3 "$here/atspi_view.py" "$@"; }

"$settings" 2>"$work/settings.err" &
pids="$pids $!"
view dialog $! || fail "the settings dialog, as read above"

"$server" --port-file "$work/port" 2>/dev/null &
pids="$pids $!"
for _ in $(seq 300); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || { echo "FAIL: the feed server did not start"; exit 1; }
feed=http://127.0.0.1:$(cat "$work/port")/feeds/00.xml
printf '[Nastavitve]\nPoveziSstreznikom=10\nZamenjajNovico=20\nKanal=0\nLink=%s\n' "$feed" \
    >"$work/cfg/Zelmora.ini"
"$saver" /s 2>"$work/saver.err" &
pids="$pids $!"
FEED=$feed view saver $! || fail "the saver, as read above"

[ "$failures" = 0 ] || { cat "$work"/*.err; exit 1; }
echo PASS
