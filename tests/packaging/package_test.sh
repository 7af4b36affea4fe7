#!/bin/bash
# The Debian package, built from debian/ as Debian builds it (source and
# binary): its files and fields; lintian, pedantic and informational tags
# included, with nothing left that is not overridden; then piuparts in a fresh
# Debian 12 chroot from the mirror apt uses: install (the programs run, `man
# vitrasol` shows), remove and install again, purge with nothing left, and an
# upgrade from the previous build. Exits 77 (skipped) without root or the tools.
#
# Kept between runs in the user's cache folder, outside any tree, so that a
# fresh clone on the same machine finds them (VS_PACKAGE_CACHE names another):
# the base chroot (made again when a day old; piuparts brings it up to date
# at every run) and the package last tested, which is the upgrade's starting
# point. Without one the package itself, labelled a version lower, stands in.
# Usage: package_test.sh SOURCE_DIR BUILD_DIR VERSION
set -u
source=$(cd "$1" && pwd) build=$(cd "$2" && pwd) version=$3
here=$(cd "$(dirname "$0")" && pwd)
out=$build/debian-package cache=${VS_PACKAGE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vitrasol/package-test}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
stop() { echo "FAIL: $*"; exit 1; }

[ "$(id -u)" = 0 ] || { echo "SKIP: piuparts needs root"; exit 77; }
for tool in dpkg-buildpackage dh lintian piuparts debootstrap dpkg-scanpackages; do
    command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
mkdir -p "$cache"
work=$(mktemp -d -p "$build" package-test.XXXXXX)
trap 'rm -rf --one-file-system "$work"' EXIT
started=$SECONDS

# Build.
"$source/packaging/build_deb.sh" "$out" --build=full >"$work/build.log" 2>&1 ||
    { tail -40 "$work/build.log"; stop "dpkg-buildpackage"; }
arch=$(dpkg --print-architecture)
deb=$out/vitrasol_${version}_$arch.deb changes=$out/vitrasol_${version}_$arch.changes
[ -f "$deb" ] || stop "no $(basename "$deb"): debian/changelog and CMakeLists.txt disagree on the version?"
echo "built $(basename "$deb") in $((SECONDS - started)) s"

# The files, each where Debian and the desktop look for it.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
for f in /usr/bin/vitrasol /usr/bin/vitrasolset \
    /usr/share/applications/vitrasolset.desktop /usr/share/applications/screensavers/vitrasol.desktop \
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
grep -q '_tests$\|/include/\|\.debug$' "$work/files" && fail "test programs, headers or debug files in the package"
# No maintainer scripts of its own: nothing to run twice or leave behind.
scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -vx 'control\|md5sums\|')
[ -z "$scripts" ] || fail "control members besides control and md5sums: $scripts"

# The fields: the libraries come from the binaries, the rest from debian/control.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vitrasol ] || fail "Package: $(field Package)"
[ "$(field Section)" = x11 ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
depends=$(field Depends)
for dep in libqt6widgets6 libqt6gui6 libqt6core6 'libcurl4 ' libx11-6 libc6 \
    libxml2 fonts-liberation2 fonts-dejavu-core xdg-utils qt6-image-formats-plugins qt6-translations-l10n; do
    [[ "$depends, " == *"$dep"* ]] || fail "Depends lacks $dep: $depends"
done
field Description | grep -q 'novic' || fail "the description has no Slovene text"
root=$work/root
dpkg -x "$deb" "$root" || stop "dpkg -x"
cmp -s "$root/usr/share/doc/vitrasol/copyright" "$source/debian/copyright" ||
    fail "the installed copyright file is not debian/copyright"
link=$root/usr/libexec/xscreensaver/vitrasol
[ "$(readlink "$link")" = ../../bin/vitrasol ] || fail "saver link points to $(readlink "$link")"
for program in vitrasol vitrasolset; do
    file -L "$root/usr/bin/$program" | grep -q 'not stripped' && fail "$program is not stripped"
done

# Lintian on the source and the binary package: any tag that is shown fails.
lintian --pedantic --info --tag-display-limit 0 --fail-on error,warning,info,pedantic \
    "$changes" >"$work/lintian" 2>&1
rc=$?
cat "$work/lintian"
[ $rc = 0 ] || fail "lintian exit $rc"
grep -q '^[EWIP]:' "$work/lintian" && fail "lintian shows tags"

# A package with a fault so far is not worth the chroot run.
[ "$failures" = 0 ] || exit 1

# The upgrade starts from the package last tested, offered by a local archive.
previous=$cache/previous.deb
[ -f "$previous" ] || previous=$deb
repo=$work/previous
mkdir -p "$repo"
dpkg-deb -R "$previous" "$repo/tree" || stop "dpkg-deb -R $previous"
old=$(sed -n 's/^Version: //p' "$repo/tree/DEBIAN/control")
if dpkg --compare-versions "$old" ge "$version"; then
    old=$version~previous
    sed -i "s/^Version: .*/Version: $old/" "$repo/tree/DEBIAN/control"
fi
dpkg-deb --root-owner-group -b "$repo/tree" "$repo/vitrasol_${old}_$arch.deb" >/dev/null || stop "repack $previous"
rm -rf "$repo/tree"
(cd "$repo" && dpkg-scanpackages . >Packages 2>/dev/null) || stop "dpkg-scanpackages"
echo "upgrade from $(basename "$previous") as version $old"

# The mirrors apt uses for Debian 12: the main suite's for debootstrap, the others
# (updates, security) as extra lines.
mapfile -t mirrors < <(apt-cache policy | awk '$3 ~ /^bookworm(-[a-z]+)?\/main$/ && !seen[$2 $3]++ {
    split($3, s, "/"); print $2 " " s[1] }')
debootstrap_mirror=
args=(--distribution=bookworm --tmpdir="$work" --scriptsdir="$here/piuparts"
    --bindmount="$repo" --extra-repo="deb [trusted=yes] file://$repo ./"
    --pedantic-purge-test --fail-on-broken-symlinks)
for m in "${mirrors[@]}"; do
    read -r url suite <<<"$m"
    if [ "$suite" = bookworm ] && [ -z "$debootstrap_mirror" ]; then
        args+=(--mirror="$url main")
        debootstrap_mirror=$url
    else
        args+=(--extra-repo="deb $url $suite main")
    fi
done
if [ -z "$debootstrap_mirror" ]; then
    debootstrap_mirror=http://deb.debian.org/debian
    args+=(--mirror="$debootstrap_mirror main")
fi
base=$cache/bookworm-base.tgz
find "$base" -mmin +1440 -delete 2>/dev/null
if [ ! -s "$base" ]; then
    base_started=$SECONDS
    "$here/base_chroot.sh" "$base" "$debootstrap_mirror" >"$work/debootstrap.log" 2>&1 ||
        { tail -20 "$work/debootstrap.log"; stop "debootstrap from $debootstrap_mirror"; }
    echo "made the base chroot in $((SECONDS - base_started)) s"
fi
args+=(--basetgz="$base")

# Two runs: install, remove, install again and purge; then install the
# previous build and upgrade it in place (piuparts would remove it first if
# both were asked of one run).
piuparts_run() {  # NAME [piuparts options...]
    local name=$1 run_started=$SECONDS
    shift
    piuparts "${args[@]}" --log-file="$work/$name.log" "$@" "$deb" >"$work/$name.out" 2>&1
    local rc=$?
    grep -E 'INFO: (PASS|FAIL)|ERROR: [A-Z]|^  vitrasol(set)? [0-9]|^ +vitrasol - ' "$work/$name.log" | cut -c1-200
    echo "piuparts $name took $((SECONDS - run_started)) s"
    [ $rc = 0 ] || { tail -60 "$work/$name.log"; stop "piuparts $name exit $rc"; }
}
piuparts_run install-purge --install-remove-install --no-upgrade-test
grep -q 'PASS: Installation and purging test' "$work/install-purge.log" || fail "piuparts ran no install and purge test"
piuparts_run upgrade --no-install-purge-test
grep -q 'PASS: Installation, upgrade and purging tests' "$work/upgrade.log" || fail "piuparts ran no upgrade test"
grep -qF "Unpacking vitrasol ($version) over ($old)" "$work/upgrade.log" ||
    fail "the upgrade did not replace version $old"

[ "$failures" = 0 ] || exit 1
cp "$deb" "$cache/previous.deb.new" && mv "$cache/previous.deb.new" "$cache/previous.deb"
echo "PASS in $((SECONDS - started)) s"
