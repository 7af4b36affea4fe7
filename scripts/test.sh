#!/usr/bin/env bash
# Command 2: installs what is missing, builds everything with the tests into
# build/ and runs every test. Exits non-zero when a test fails.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"

cmake -S "$root" -B "$root/build" -DVITRASOL_BUILD_TESTS=ON
cmake --build "$root/build" -j2
ctest --test-dir "$root/build" --output-on-failure -j2
