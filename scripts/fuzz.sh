#!/usr/bin/env bash
# Runs every libFuzzer target for a bounded time (9 s each by default, under a
# minute for all) on a scratch copy of the kept corpus. Exits non-zero when a
# target crashes, breaks an invariant or draws a sanitizer report; the input
# that did it is left in build-fuzz/fuzz-artifacts/.
#
#   scripts/fuzz.sh                          the CI run
#   FUZZ_SECONDS=300 scripts/fuzz.sh --keep  a longer run that merges what it
#                                            found into tests/fuzz/corpus/
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/build_env.sh"
build="$root/build-fuzz"
seconds="${FUZZ_SECONDS:-9}"
keep=0
[[ "${1:-}" == --keep ]] && keep=1
mkdir -p "$build"
targets=(text_scan_fuzz parse_item_fuzz win1250_fuzz present_text_fuzz feed_page_fuzz json_feed_fuzz numbers_fuzz
         feed_list_fuzz)

command -v clang++ >/dev/null || { echo "fuzz: clang++ is missing (Debian: clang-14, libclang-rt-14-dev)" >&2; exit 1; }
if ! cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ "${vs_launcher[@]}" -DVS_FUZZ=ON \
        -DVITRASOL_BUILD_TESTS=ON >"$build/configure.log" 2>&1; then
    cat "$build/configure.log" >&2
    echo "fuzz: configure failed" >&2
    exit 1
fi
if ! cmake --build "$build" -j2 --target fuzzers >"$build/build.log" 2>&1; then
    tail -n 60 "$build/build.log" >&2
    echo "fuzz: build failed" >&2
    exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/fuzz-artifacts" "$build/fuzz-logs"
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

passed=0
failed=0
for t in "${targets[@]}"; do
    # The committed corpus is only read: the fuzzer writes into the copy.
    mkdir -p "$work/$t"
    cp "$root/tests/fuzz/corpus/$t/"* "$work/$t/" 2>/dev/null || true
    log="$build/fuzz-logs/$t.log"
    start=$SECONDS
    if "$build/tests/fuzz/$t" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
            -rss_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="$build/fuzz-artifacts/$t-" "$work/$t" >"$log" 2>&1; then
        runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
        echo "fuzz: $t passed (${runs:-?} inputs in $((SECONDS - start)) s)"
        passed=$((passed + 1))
    else
        echo "fuzz: $t FAILED after $((SECONDS - start)) s; log $log"
        grep -E 'ERROR|runtime error|invariant failed|SUMMARY|Test unit written' "$log" | head -n 20
        failed=$((failed + 1))
    fi
    if ((keep)); then
        # Only inputs that reach new coverage are added.
        "$build/tests/fuzz/$t" -merge=1 -max_len=4096 "$root/tests/fuzz/corpus/$t" "$work/$t" \
            >>"$log" 2>&1 || echo "fuzz: merging the corpus of $t failed; see $log"
    fi
done

echo "fuzz: $passed passed, $failed failed"
((failed == 0))
