#!/bin/sh
# Figures of the running saver on a virtual display against a loopback server:
# time to the first card for a 100-item feed of 1920x1080 JPEGs, without and
# with 20 ms added per request; CPU over 60 s of slideshow after the hint bar
# has gone; peak resident memory of that run; the first card of the same
# items as RSS 2.0, Atom 0.3 and JSON Feed.
#   bench/startup_bench.sh [build-dir]      (default: build)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
cmake --build "$build" -j2 --target vitrasol slideshow_bench >/dev/null
bench="$build/bench/slideshow_bench"
saver="$build/apps/vitrasol"

echo "== no added latency (goal: first card within 1000 ms; CPU < 0.5 %; peak RSS < 100 MB)"
"$bench" --saver "$saver" --items 100 --latency-ms 0 --runs 3 --idle-seconds 60
echo "== 20 ms added per request (goal: first card within 1500 ms)"
"$bench" --saver "$saver" --items 100 --latency-ms 20 --runs 3
echo "== the same 100 items as RSS 2.0, Atom 0.3 and JSON Feed (goal: each within the RSS 2.0 time)"
"$bench" --saver "$saver" --items 100 --formats --runs 5
