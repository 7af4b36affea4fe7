#!/usr/bin/env bash
# Command 1: installs what is missing, builds the screen saver (Release) and
# runs it full screen with the user's settings. With no X display it runs the
# saver for about 30 seconds on a virtual one and saves a screenshot.
# --demo: the same against a sample feed served on 127.0.0.1 (no internet
# needed), with settings of its own.
set -euo pipefail

demo=0
case "${1:-}" in
  --demo) demo=1 ;;
  "") ;;
  *) echo "usage: $0 [--demo]" >&2; exit 2 ;;
esac

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-release"
seconds="${VITRASOL_RUN_SECONDS:-30}"

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVITRASOL_BUILD_TESTS=OFF
cmake --build "$build" -j2 --target vitrasol
saver="$build/apps/vitrasol"

if ((demo)); then
  shot=""
  [[ -n "${DISPLAY:-}" ]] || shot="$build/screenshots/vitrasol-demo-$(date +%Y%m%d-%H%M%S).png"
  exec bash "$root/scripts/demo.sh" "$saver" ${shot:+"$shot"}
fi

if [[ -n "${DISPLAY:-}" ]]; then
  exec "$saver" /s
fi

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to descriptor 3.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
  [[ -s "$work/display" ]] && break
  sleep 0.1
done
[[ -s "$work/display" ]] || { echo "run: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
echo "run: virtual display $DISPLAY, running the saver for $seconds s"

"$saver" /s &
saver_pid=$!
pids=("$saver_pid" "${pids[@]}")
sleep "$seconds"
kill -0 "$saver_pid" 2>/dev/null || { echo "run: the saver ended early" >&2; exit 1; }

mkdir -p "$build/screenshots"
shot="$build/screenshots/vitrasol-$(date +%Y%m%d-%H%M%S).png"
import -display "$DISPLAY" -window root "$shot"
echo "run: screenshot saved to $shot"
