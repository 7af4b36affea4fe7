#!/usr/bin/env bash
# Command 2: installs what is missing, builds everything with the tests into
# build/ and runs every test; then the unit tests again under AddressSanitizer
# and UndefinedBehaviorSanitizer, the threaded code's tests under
# ThreadSanitizer, and a bounded fuzzing run (under a minute).
# Exits non-zero when any of them fails.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"

# A new compiler warning fails the run.
cmake -S "$root" -B "$root/build" -DVITRASOL_BUILD_TESTS=ON -DVS_WARNINGS_AS_ERRORS=ON
cmake --build "$root/build" -j2
ctest --test-dir "$root/build" --output-on-failure -j2
bash "$root/scripts/sanitize.sh"
bash "$root/scripts/tsan.sh"
bash "$root/scripts/fuzz.sh"
