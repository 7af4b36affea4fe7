#!/bin/bash
# Builds the Debian package with CPack, then checks its files and fields,
# lintian's verdict, and the programs of an unpacked copy.
# Usage: package_test.sh BUILD_DIR VERSION
set -u
build=$(cd "$1" && pwd) version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
stop() { echo "FAIL: $*"; cat "$work/log" 2>/dev/null; exit 1; }

(cd "$work" && cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake") >"$work/log" 2>&1 ||
    stop "cpack -G DEB"
deb=$(ls "$work"/out/vitrasol_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || stop "no vitrasol_*.deb in the output"
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "vitrasol_${version}_${arch}.deb" ] || fail "file name $(basename "$deb")"

# The files, each where Debian and the desktop look for it.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
for f in /usr/bin/vitrasol /usr/bin/vitrasolset \
    /usr/share/applications/vitrasolset.desktop \
    /usr/share/icons/hicolor/16x16/apps/vitrasolset.png /usr/share/icons/hicolor/32x32/apps/vitrasolset.png \
    /usr/share/icons/hicolor/32x32/apps/vitrasol.png \
    /usr/share/xscreensaver/config/vitrasol.xml /usr/share/metainfo/si.korvana.vitrasolset.metainfo.xml \
    /usr/share/man/man6/vitrasol.6.gz /usr/share/man/man1/vitrasolset.1.gz \
    /usr/share/man/sl/man6/vitrasol.6.gz /usr/share/man/sl/man1/vitrasolset.1.gz \
    /usr/share/doc/vitrasol/copyright /usr/share/doc/vitrasol/changelog.gz \
    /usr/libexec/xscreensaver/vitrasol; do
    grep -qxF "$f" "$work/files" || fail "missing $f"
done
# Nothing of the build or the tests comes along.
stray=$(grep -v '^/usr/\(bin\|share\|libexec\)/\|/$' "$work/files")
[ -z "$stray" ] || fail "unexpected files: $stray"
grep -q '_tests$\|/include/' "$work/files" && fail "test programs or headers in the package"

# The fields: the libraries come from the binaries, the rest is added.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vitrasol ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = x11 ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
depends=$(field Depends)
for dep in libqt6widgets6 libqt6gui6 libqt6core6 'libcurl4 ' libx11-6 libc6 fonts-liberation2 xdg-utils; do
    [[ "$depends, " == *"$dep"* ]] || fail "Depends lacks $dep: $depends"
done
field Description | grep -q 'Slovene' || fail "Description: $(field Description)"
field Description | grep -q 'novic' || fail "the description has no Slovene text"

# Lintian: errors fail the test; the rest is shown.
lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1
cat "$work/lintian"
grep -q '^E:' "$work/lintian" && fail "lintian reports errors"

# The programs run from an unpacked copy: stripped, complete, linked.
root=$work/root
dpkg -x "$deb" "$root" || stop "dpkg -x"
for program in vitrasol vitrasolset; do
    out=$(env -u DISPLAY "$root/usr/bin/$program" --version 2>&1)
    [ "$out" = "$program $version" ] || fail "installed $program --version: $out"
    file -L "$root/usr/bin/$program" | grep -q 'not stripped' && fail "$program is not stripped"
done
link=$root/usr/libexec/xscreensaver/vitrasol
[ "$(readlink "$link")" = ../../bin/vitrasol ] || fail "saver link points to $(readlink "$link")"
[ "$(env -u DISPLAY "$link" --version 2>&1)" = "vitrasol $version" ] || fail "the saver link does not run vitrasol"
zcat "$root/usr/share/man/man6/vitrasol.6.gz" | grep -q '^\.TH VITRASOL 6' || fail "vitrasol.6.gz"

[ "$failures" = 0 ] || exit 1
echo PASS
