#!/bin/bash
# The demo's screenshot shows a card filled from the sample feed: its picture
# (every sample picture stands on the same meadow green) is on the screen,
# and the screen is not black alone.
# Usage: demo_test.sh DEMO_SCRIPT VITRASOL
set -u
demo=$1 saver=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; cat "$work/log" 2>/dev/null; exit 1; }

unset DISPLAY
VITRASOL_RUN_SECONDS=12 bash "$demo" "$saver" "$work/shot.png" >"$work/log" 2>&1 || fail "demo exit $?"
[ -s "$work/shot.png" ] || fail "no screenshot"
[ "$(identify -format '%wx%h' "$work/shot.png")" = 1280x800 ] || fail "screenshot size"
# Share of the screen in the meadow's colour (#3cb043, JPEG-blurred).
meadow=$(convert "$work/shot.png" -alpha off -fuzz 12% -fill black +opaque '#3cb043' \
    -fill white -opaque '#3cb043' -format '%[fx:mean]' info:)
echo "meadow share: $meadow"
# A card's picture is about 147x111 pixels, its meadow a quarter of that:
# some 0.3 % of the screen. The offline card has no green at all.
awk -v m="$meadow" 'BEGIN { exit !(m > 0.001 && m < 0.05) }' || fail "no sample picture on the screen"
echo PASS
