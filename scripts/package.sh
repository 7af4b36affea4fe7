#!/usr/bin/env bash
# Builds the Debian package: installs what is missing, builds the programs
# (Release) into build-release/ and runs CPack there. Prints the .deb's path.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-release"

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVITRASOL_BUILD_TESTS=OFF
cmake --build "$build" -j2
(cd "$build" && cpack -G DEB)
ls "$build"/vitrasol_*.deb
