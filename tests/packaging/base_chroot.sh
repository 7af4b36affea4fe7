#!/bin/bash
# Makes the base of the package test's chroots: a minimal Debian 12 from the
# mirror apt uses, with the manual page reader a desktop has, packed as
# TARBALL for piuparts. Usage: base_chroot.sh TARBALL MIRROR
set -euo pipefail
tarball=$1 mirror=$2
dir=$(mktemp -d -p "$(dirname "$tarball")" base.XXXXXX)
trap 'rm -rf --one-file-system "$dir"' EXIT
debootstrap --variant=minbase --include=eatmydata,man-db bookworm "$dir" "$mirror"
rm -rf "$dir"/var/cache/apt/archives/*.deb "$dir"/var/lib/apt/lists/*_Packages
tar -C "$dir" -czf "$tarball.new" .
mv "$tarball.new" "$tarball"
