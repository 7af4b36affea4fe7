#!/bin/bash
# Under LC_ALL=sl_SI.UTF-8 (a decimal comma), 2.5 typed into the minutes box is
# stored as 2.5, and the next start shows it and confirms it as 2.5, not 2.
# Usage: decimal_comma_test.sh VITRASOLSET  (LOCPATH names the generated locale)
set -u
program=$1
work=$(mktemp -d)
xvfb=""
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; cat "$work/stderr" 2>/dev/null; exit 1; }

export LC_ALL=sl_SI.UTF-8
[ "$(locale decimal_point 2>/dev/null)" = "," ] || fail "locale sl_SI.UTF-8 is not available"
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb || fail "no virtual display"
export DISPLAY=$display XDG_CONFIG_HOME=$work/cfg QT_QPA_PLATFORM=xcb
ini=$work/cfg/Zelmora.ini

# confirm KEYS...: starts the program, sends the keys, then Return until it ends.
confirm() {
    "$program" 2>"$work/stderr" &
    local pid=$!
    wait_for_window '^Nastavitve Zelmora$' || fail "no window"
    # The dialog opens with the focus in the minutes box. The keys are sent
    # again until it ends; ctrl+a first makes a repeat type the same text again.
    keys_until_end $pid "$@" Return || { kill $pid; fail "still running after Return"; }
    wait $pid || fail "exit code $?"
}

confirm ctrl+a 2 period 5
grep -qxF 'PoveziSstreznikom=2.5' "$ini" || fail "stored: $(grep PoveziSstreznikom "$ini")"
# The next start shows 2,5 and reads it back from the box as 2.5.
confirm
grep -qxF 'PoveziSstreznikom=2.5' "$ini" || fail "after the next start: $(grep PoveziSstreznikom "$ini")"
grep -qxF 'ZamenjajNovico=20' "$ini" || fail "seconds: $(grep ZamenjajNovico "$ini")"
echo PASS
