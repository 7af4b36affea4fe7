#!/usr/bin/env bash
# Runs a built screen saver against the sample portal of scripts/demo_server.py
# on 127.0.0.1, with settings of its own (the user's stay untouched).
# Usage: demo.sh SAVER [SCREENSHOT]
# With a display and no SCREENSHOT the saver runs full screen until it ends.
# Otherwise it runs for VITRASOL_RUN_SECONDS (30) on a virtual display, and the
# screen is saved to SCREENSHOT.
set -euo pipefail

saver="$1"
shot="${2:-}"
seconds="${VITRASOL_RUN_SECONDS:-30}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

work="$(mktemp -d)"
pids=()
# One at a time: the saver must be gone before its display goes.
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

python3 "$here/demo_server.py" --port-file "$work/port" &
pids+=($!)
for _ in $(seq 100); do
  [[ -s "$work/port" ]] && break
  sleep 0.1
done
[[ -s "$work/port" ]] || { echo "demo: the sample server did not start" >&2; exit 1; }
port="$(cat "$work/port")"

mkdir -p "$work/config" "$work/tmp"
printf '[Nastavitve]\nLink=http://127.0.0.1:%s/feeds/00.xml\n' "$port" >"$work/config/Zelmora.ini"
# The sample feed's pictures stay out of your own cache.
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" TEMP="$work/tmp"

if [[ -n "${DISPLAY:-}" && -z "$shot" ]]; then
  "$saver" /s
  exit $?
fi

[[ -n "$shot" ]] || shot="$PWD/vitrasol-demo.png"

source "$here/screenshot_run.sh"
shoot_saver demo "$saver" "$seconds" "$shot"
