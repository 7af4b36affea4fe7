# Sourced by run.sh and demo.sh. shoot_saver TAG SAVER SECONDS PNG runs the
# saver full screen on a private virtual display for SECONDS, then saves the
# screen to PNG. Expects $work (a private folder) and the array pids, whose
# processes the caller's cleanup ends; the saver goes first, before its display.
shoot_saver() {
  local tag="$1" saver="$2" seconds="$3" shot="$4"
  # Xvfb picks a free display itself and writes its number to descriptor 3.
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
  done
  [[ -s "$work/display" ]] || { echo "$tag: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
  echo "$tag: virtual display $DISPLAY, running the saver for $seconds s"

  "$saver" /s &
  local saver_pid=$!
  pids=("$saver_pid" "${pids[@]}")
  sleep "$seconds"
  kill -0 "$saver_pid" 2>/dev/null || { echo "$tag: the saver ended early" >&2; return 1; }

  mkdir -p "$(dirname "$shot")"
  import -display "$DISPLAY" -window root "$shot"
  echo "$tag: screenshot saved to $shot"
}
