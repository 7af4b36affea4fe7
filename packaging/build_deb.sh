#!/usr/bin/env bash
# Builds the Debian package from a copy of the source tree in OUT_DIR, so the
# work tree stays clean, and leaves the results (.deb, .buildinfo, .changes and,
# for a source build, .dsc and .tar.xz) in OUT_DIR. Prints the .deb's path.
# Usage: build_deb.sh OUT_DIR [dpkg-buildpackage options, default -b]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mkdir -p "$1"
out="$(cd "$1" && pwd)"
shift
(($#)) || set -- -b

version="$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)"
src="$out/vitrasol-$version"
rm -rf "$src"
mkdir -p "$src"
# The files git knows, plus new ones not yet added; without git, everything
# but the build folders.
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  git -C "$root" ls-files -z --cached --others --exclude-standard |
    tar -C "$root" --null --ignore-failed-read -T - -cf - | tar -C "$src" -xf -
else
  tar -C "$root" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$src" -xf -
fi

rm -f "$out"/vitrasol_"$version"[_.]*
(cd "$src" && dpkg-buildpackage -us -uc -J2 "$@")
rm -rf "$src"
ls "$out"/vitrasol_"$version"_*.deb
