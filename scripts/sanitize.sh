#!/usr/bin/env bash
# Builds the unit tests with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ and runs them there (offscreen); the programs, benchmarks
# and whole-program tests are not built. The whole-program tests are left
# out: any labelled e2e, any test program with "e2e" in its path, any test
# that is a shell script and any whose program this tree does not build
# (they drive the installed or built programs, most on Xvfb); so are tests
# labelled timing, whose wall-clock limits do not hold at the sanitizers'
# speed. The fuzz corpus replays belong to scripts/fuzz.sh.
# Exits non-zero when a test fails or a sanitizer reports.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/build_env.sh"
build="$root/build-asan"
compiler=()
[[ -n "${CXX:-}" ]] && compiler=(-DCMAKE_CXX_COMPILER="$CXX")

start=$SECONDS
cmake -S "$root" -B "$build" "${compiler[@]}" "${vs_launcher[@]}" -DVS_SANITIZE=ON -DVS_FUZZ=OFF \
    -DVITRASOL_BUILD_TESTS=ON >/dev/null
# Test discovery runs the test programs while building; leaks are judged in the run below.
ASAN_OPTIONS=detect_leaks=0 cmake --build "$build" -j2 --target unit_tests
echo "sanitize: build took $((SECONDS - start)) s"

export QT_QPA_PLATFORM=offscreen
# intercept_tls_get_addr=0: the leak checker of GCC 12's runtime misreads a
# thread's dynamic TLS block by chance and its tracer dies with signal 11 at
# exit (newer runtimes fixed it); leaks are still found without it.
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:intercept_tls_get_addr=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

left_out="$(ctest --test-dir "$build" --show-only=json-v1 | python3 -c '
import json, os, re, sys
names = []
for t in json.load(sys.stdin)["tests"]:
    # A program this tree does not build (the whole-program tests) has no command.
    program = (t.get("command") or [""])[0]
    labels = [l for p in t.get("properties", []) if p["name"] == "LABELS" for l in p["value"]]
    if (not program or "e2e" in os.path.basename(program) or "/tests/e2e/" in program
            or program.endswith(".sh") or {"e2e", "timing", "fuzz"} & set(labels)):
        names.append(re.escape(t["name"]))
print(f"sanitize: leaving out {len(names)} whole-program and timing tests", file=sys.stderr)
print("^(" + "|".join(names) + ")$" if names else "^$")
')"

start=$SECONDS
status=0
ctest --test-dir "$build" --output-on-failure --no-tests=error -j2 -E "$left_out" || status=$?
echo "sanitize: tests took $((SECONDS - start)) s"
exit $status
