#!/usr/bin/env bash
# Builds the tests of the code that runs on more than one thread (downloads
# and their workers, finding a site's feed, the refresh and the engine tick
# that takes its results, the settings dialog's check, the temporary-file registry, every end path, the faults)
# with ThreadSanitizer into build-tsan/ and runs them
# there (offscreen). Only those test programs are built. Tests labelled
# timing, memory figures and ten-thousand-item runs are left out: their
# limits do not hold at its speed.
# Exits non-zero when a test fails or ThreadSanitizer reports a race.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/build_env.sh"
build="$root/build-tsan"
targets=(feed_read_tests feed_fetch_tests feed_tests display_tests platform_tests shell_tests fault_tests
         dialog_tests)
compiler=()
[[ -n "${CXX:-}" ]] && compiler=(-DCMAKE_CXX_COMPILER="$CXX")

start=$SECONDS
cmake -S "$root" -B "$build" "${compiler[@]}" "${vs_launcher[@]}" -DVS_TSAN=ON -DVS_SANITIZE=OFF -DVS_FUZZ=OFF \
    -DVITRASOL_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j2 --target "${targets[@]}"
echo "tsan: build took $((SECONDS - start)) s"

export QT_QPA_PLATFORM=offscreen
# Every report fails the run; the suppressions file says why each entry is there.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp:${TSAN_OPTIONS:-}"

pattern="^($(IFS='|'; echo "${targets[*]}"))$"
# The tests are chosen by number: a regular expression of several hundred
# names is more than CTest compiles, and it then runs nothing.
numbers="$(ctest --test-dir "$build" --show-only=json-v1 | python3 -c '
import json, re, sys
wanted = re.compile(sys.argv[1])
numbers = []
for number, t in enumerate(json.load(sys.stdin)["tests"], 1):
    program = (t.get("command") or [""])[0].rsplit("/", 1)[-1]
    labels = [l for p in t.get("properties", []) if p["name"] == "LABELS" for l in p["value"]]
    # Memory figures, runs of ten thousand items and a ten-megabyte item
    # measure the saver, not its threads, and their limits do not hold at
    # the cost of the sanitizer.
    skipped = re.search(r"^(Soak|FaultMemory)\.|TenThousand|TenMegabyte", t["name"])
    if wanted.match(program) and "timing" not in labels and not skipped:
        numbers.append(str(number))
print(f"tsan: running {len(numbers)} tests", file=sys.stderr)
print(",".join(numbers))
' "$pattern")"
[[ -n "$numbers" ]] || { echo "tsan: no test of ${targets[*]} was found" >&2; exit 1; }

start=$SECONDS
status=0
ctest --test-dir "$build" --output-on-failure -j2 --no-tests=error -I "0,0,0,$numbers" || status=$?
echo "tsan: tests took $((SECONDS - start)) s"
exit $status
