# Sourced by the shell tests that need a virtual display and the windows on
# it. Expects $work (a private folder); sets $xvfb (the server's pid) and
# $display.
# A private server on a free display; started again when the one it reports
# does not answer (parallel starts can race for a display number).
# -noreset: by default the server resets when its last client leaves, and a
# program connecting during that reset is refused.
start_xvfb() {
    for _ in 1 2 3 4 5; do
        rm -f "$work/display"
        Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
        xvfb=$!
        for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
        display=:$(head -1 "$work/display" 2>/dev/null)
        sleep 0.2
        kill -0 $xvfb 2>/dev/null && xdpyinfo -display "$display" >/dev/null 2>&1 && return 0
        kill $xvfb 2>/dev/null
        wait $xvfb 2>/dev/null
    done
    return 1
}

# wait_for_window TITLE: sets $win to the first visible window whose name
# matches TITLE (a pattern), waiting up to 20 s; fails when none came.
wait_for_window() {
    win=""
    for _ in $(seq 200); do
        win=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
        [ -n "$win" ] && return 0
        sleep 0.1
    done
    return 1
}

# keys_until_end PID KEY...: a key sent before a program reads its events is
# lost on a busy machine, so the keys go to $win again until PID ends (up to
# 20 s); fails when it is still running.
keys_until_end() {
    local pid=$1
    shift
    for _ in $(seq 20); do
        xdotool key --window "$win" "$@" 2>/dev/null
        for _ in $(seq 10); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
    done
    return 1
}
