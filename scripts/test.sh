#!/usr/bin/env bash
# Command 2: installs what is missing, builds everything with the tests into
# build/ and runs every test; checks the Debian package; then the unit tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer, the threaded
# code's tests under ThreadSanitizer, and a bounded fuzzing run (under a
# minute). The package check mostly waits on the Debian mirror, so it runs
# beside the sanitizer phases, which mostly compile.
# Prints one line per phase with its wall time, and the total. Exits non-zero
# when any of them fails; a phase that fails does not stop the ones after it,
# except that nothing runs without the build.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/build_env.sh"
started=$SECONDS
table=()
failed=0

# Sets cpu to the CPU seconds used so far by the programs this shell ran and
# waited for; on a machine shared with other work the wall times swell, these
# do not. Not from a subshell, whose count starts at zero.
cpu_now() {
  local self user sys
  times >"$logs/.times"
  { read -r self; read -r user sys; } <"$logs/.times"
  cpu=$(awk -v u="$user" -v s="$sys" 'function sec(t) { split(t, p, "m"); return p[1] * 60 + p[2] }
    BEGIN { printf "%d", sec(u) + sec(s) }')
}
# Runs PHASE-NAME COMMAND...; records its wall time and whether it passed.
phase() {
  local name=$1 start=$SECONDS cpu start_cpu rc
  cpu_now
  start_cpu=$cpu
  shift
  echo "==== $name"
  "$@"
  rc=$?
  cpu_now
  record "$name" $((SECONDS - start)) $((cpu - start_cpu)) $rc
  return $rc
}
record() {  # NAME WALL-SECONDS CPU-SECONDS RC [NOTE]
  local result=ok
  (($4 == 0)) || { result="FAILED (exit $4)"; failed=1; }
  table+=("$(printf '%-10s %6d s %7d s  %s%s' "$1" "$2" "$3" "$result" "${5:+  $5}")")
  echo "==== $1: $2 s, $result"
}
summary() {
  echo
  echo "phase       wall time  CPU time"
  printf '%s\n' "${table[@]}"
  local cpu
  cpu_now
  printf '%-10s %6d s %7d s\n' total $((SECONDS - started)) "$cpu"
  # The tests CTest ran in build/, the package's among them.
  local passed=0 failures=0 total line
  for log in "$logs"/ctest-*.log; do
    [[ -f "$log" ]] || continue
    line="$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)"
    [[ -n "$line" ]] || continue
    total="$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")"
    failures=$((failures + $(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$line")))
    passed=$((passed + total - $(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$line")))
  done
  echo "ctest: $passed passed, $failures failed"
}

logs="$root/build/test-logs"
mkdir -p "$logs"
rm -f "$logs"/ctest-*.log "$logs/package.result"
build_tree() {
  # A new compiler warning fails the run.
  cmake -S "$root" -B "$root/build" "${vs_launcher[@]}" -DVITRASOL_BUILD_TESTS=ON \
      -DVS_WARNINGS_AS_ERRORS=ON >/dev/null &&
    cmake --build "$root/build" -j2
}
run_tests() {
  ctest --test-dir "$root/build" --output-on-failure -j2 -LE '^package$' 2>&1 | tee "$logs/ctest-tests.log"
}
run_package_checks() {
  # The package build compiles the programs once more; the cache serves a
  # second run. debhelper points HOME elsewhere, so the cache is named.
  if ((${#vs_launcher[@]})); then
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_DIR="${CCACHE_DIR:-$(ccache -k cache_dir)}"
  fi
  ctest --test-dir "$root/build" --output-on-failure -L '^package$' >"$logs/ctest-package.log" 2>&1
}

phase setup bash "$root/scripts/setup.sh" || { summary; exit 1; }
# ccache may have come with the packages just installed.
source "$root/scripts/build_env.sh"
phase build build_tree || { summary; exit 1; }
phase tests run_tests

# Its own end time, since it may finish before the phases beside it.
(
  start=$SECONDS
  run_package_checks
  rc=$?
  cpu_now
  echo "$((SECONDS - start)) $cpu $rc" >"$logs/package.result"
) &
package_pid=$!

phase asan-ubsan bash "$root/scripts/sanitize.sh"
phase tsan bash "$root/scripts/tsan.sh"
phase fuzz bash "$root/scripts/fuzz.sh"

wait "$package_pid"
echo "==== package (beside the sanitizer phases)"
cat "$logs/ctest-package.log"
read -r package_seconds package_cpu package_rc <"$logs/package.result" ||
  { package_seconds=0 package_cpu=0 package_rc=1; }
record package "$package_seconds" "$package_cpu" "$package_rc" "beside asan-ubsan, tsan and fuzz"

summary
exit $failed
