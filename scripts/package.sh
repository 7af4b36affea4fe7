#!/usr/bin/env bash
# Builds the Debian package: installs what is missing, then builds the binary
# package with dpkg-buildpackage from a copy of the source in build-release/,
# where it leaves the .deb. Prints the .deb's path.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$root/scripts/setup.sh"
bash "$root/packaging/build_deb.sh" "$root/build-release" -b
