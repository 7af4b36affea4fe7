#!/bin/bash
# `cmake --install` into a fresh prefix: every file in its freedesktop place,
# and the installed programs run from there.
# Usage: install_test.sh BUILD_DIR
set -u
build=$1
work=$(mktemp -d)
xvfb=""
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; cat "$work/log" 2>/dev/null; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/log" 2>&1 || fail "cmake --install"

expected="bin/vitrasol
bin/vitrasolset
share/applications/vitrasolset.desktop
share/icons/hicolor/16x16/apps/vitrasolset.png
share/icons/hicolor/32x32/apps/vitrasolset.png
share/icons/hicolor/32x32/apps/vitrasol.png
share/xscreensaver/config/vitrasol.xml
share/applications/screensavers/vitrasol.desktop"
for f in $expected; do
    [ -s "$prefix/$f" ] || fail "missing $f"
done
for f in bin/vitrasol bin/vitrasolset; do
    [ -x "$prefix/$f" ] || fail "$f not executable"
done
for size in 16 32; do
    for png in "$prefix"/share/icons/hicolor/${size}x${size}/apps/*.png; do
        identify -format '%wx%h' "$png" | grep -qx "${size}x${size}" || fail "$png is not ${size}x${size}"
    done
done
# The desktop entry starts a program that was installed, under an icon that was.
desktop=$prefix/share/applications/vitrasolset.desktop
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
icon_name=$(sed -n 's/^Icon=//p' "$desktop")
[ -x "$prefix/bin/$exec_name" ] || fail "Exec=$exec_name is not an installed program"
[ -e "$prefix/share/icons/hicolor/32x32/apps/$icon_name.png" ] || fail "Icon=$icon_name is not installed"
# XScreenSaver reads the config by the saver's name and runs its command.
xml=$prefix/share/xscreensaver/config/vitrasol.xml
python3 -c 'import sys, xml.dom.minidom as m; d = m.parse(sys.argv[1]).documentElement
assert d.tagName == "screensaver" and d.getAttribute("name") == "vitrasol"' "$xml" || fail "vitrasol.xml"
# MATE's screen saver runs only savers from XScreenSaver's folder: its entry
# names the saver by the link installed there.
mate=$prefix/share/applications/screensavers/vitrasol.desktop
grep -qx 'TryExec=/usr/libexec/xscreensaver/vitrasol' "$mate" || fail "TryExec in $mate"
grep -qx 'Exec=/usr/libexec/xscreensaver/vitrasol --root' "$mate" || fail "Exec in $mate"
grep -qx 'OnlyShowIn=MATE;' "$mate" || fail "OnlyShowIn in $mate"
[ -L "$prefix/libexec/xscreensaver/vitrasol" ] || fail "no saver link in libexec/xscreensaver"

# Only the installed files: no build tree on the way.
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb || fail "no virtual display"
export DISPLAY=$display XDG_CONFIG_HOME=$work/cfg TEMP=$work/tmp QT_QPA_PLATFORM=xcb
mkdir -p "$work/tmp"
cd "$work"

# A preview of window 0 has nothing to draw into and ends at once.
timeout 10 "$prefix/bin/vitrasol" /p 0 >"$work/log" 2>&1
rc=$?
[ $rc = 0 ] || fail "vitrasol /p 0 gave $rc"

"$prefix/bin/vitrasolset" >"$work/log" 2>&1 &
pid=$!
wait_for_window '^Nastavitve Zelmora$' || { kill $pid; fail "installed vitrasolset showed no dialog"; }
keys_until_end $pid Escape || { kill $pid; fail "vitrasolset still running after Escape"; }
wait $pid || fail "vitrasolset exit code $?"
echo PASS
