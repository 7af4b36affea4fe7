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
export XDG_CONFIG_HOME="$work/config" TEMP="$work/tmp"

if [[ -n "${DISPLAY:-}" && -z "$shot" ]]; then
  "$saver" /s
  exit $?
fi

[[ -n "$shot" ]] || shot="$PWD/vitrasol-demo.png"

# Xvfb picks a free display itself and writes its number to descriptor 3.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
  [[ -s "$work/display" ]] && break
  sleep 0.1
done
[[ -s "$work/display" ]] || { echo "demo: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
echo "demo: virtual display $DISPLAY, running the saver for $seconds s"

"$saver" /s &
saver_pid=$!
pids=("$saver_pid" "${pids[@]}")
sleep "$seconds"
kill -0 "$saver_pid" 2>/dev/null || { echo "demo: the saver ended early" >&2; exit 1; }

mkdir -p "$(dirname "$shot")"
import -display "$DISPLAY" -window root "$shot"
echo "demo: screenshot saved to $shot"
