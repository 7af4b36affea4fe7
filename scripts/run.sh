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

source "$root/scripts/screenshot_run.sh"
shoot_saver run "$saver" "$seconds" "$build/screenshots/vitrasol-$(date +%Y%m%d-%H%M%S).png"
