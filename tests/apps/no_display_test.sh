#!/bin/bash
# Both programs without an X display: --help and --version answer and exit 0;
# anything else ends with status 1 and one line on stderr, never a core dump.
# Their texts are English, and Slovene under a Slovene locale of messages.
# Usage: no_display_test.sh VITRASOL VITRASOLSET VERSION
set -u
saver=$1 settings=$2 version=$3
work=$(mktemp -d)
xvfb=""
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
export XDG_CONFIG_HOME=$work/cfg TEMP=$work/tmp
unset QT_QPA_PLATFORM WAYLAND_DISPLAY LC_ALL LC_MESSAGES LANGUAGE
export LANG=C.UTF-8

# run PROGRAM DISPLAY ARGS...: sets rc, out and err. DISPLAY "-" means unset.
run() {
    local program=$1 display=$2
    shift 2
    if [ "$display" = - ]; then
        env -u DISPLAY timeout 20 "$program" "$@" >"$work/out" 2>"$work/err"
    else
        DISPLAY=$display timeout 20 "$program" "$@" >"$work/out" 2>"$work/err"
    fi
    rc=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

for program in "$saver" "$settings"; do
    name=$(basename "$program")
    for display in - :4095; do
        run "$program" "$display" --help
        [ $rc = 0 ] || fail "$name --help ($display) exit $rc"
        [[ "$out" == "Usage: $name"* ]] || fail "$name --help printed: $out"
        [ -z "$err" ] || fail "$name --help wrote to stderr: $err"

        run "$program" "$display" --version
        [ $rc = 0 ] || fail "$name --version ($display) exit $rc"
        [ "$out" = "$name $version" ] || fail "$name --version printed: $out"

        # Unset, and a display number nobody serves (the connection is refused).
        # Only the exact word alone is --help; the switch rule takes the rest,
        # and that needs a display.
        for args in "" "/s" "/c" "--helpx" "--HELP" "-help" "--version --help"; do
            # shellcheck disable=SC2086
            run "$program" "$display" $args
            [ $rc = 1 ] || fail "$name $args ($display) exit $rc, expected 1"
            [ "$(wc -l <"$work/err")" = 1 ] || fail "$name $args ($display) stderr not one line: $err"
            [[ "$err" == "$name: cannot open the X display"* ]] || fail "$name $args ($display) said: $err"
            [ -z "$out" ] || fail "$name $args ($display) wrote to stdout: $out"
        done
    done
    [[ "$err" == *'":4095"'* ]] || fail "$name does not name the refused display: $err"
done

# The same under a Slovene locale, however it is set: LC_ALL over
# LC_MESSAGES over LANG, as the C library reads them.
for program in "$saver" "$settings"; do
    name=$(basename "$program")
    for locale in "LANG=sl_SI.UTF-8" "LC_MESSAGES=sl_SI.UTF-8" "LC_ALL=sl_SI.UTF-8 LANG=en_US.UTF-8"; do
        # shellcheck disable=SC2086
        out=$(env $locale "$program" --help 2>&1)
        [[ "$out" == "Uporaba: $name"* ]] || fail "$name --help ($locale) printed: $out"
        # shellcheck disable=SC2086
        err=$(env -u DISPLAY $locale timeout 20 "$program" /s 2>&1 >/dev/null)
        [ "$err" = "$name: zaslona X ni mogoče odpreti: spremenljivka DISPLAY ni nastavljena" ] ||
            fail "$name without a display ($locale) said: $err"
    done
    out=$(env LANG=sl_SI.UTF-8 LC_MESSAGES=en_US.UTF-8 "$program" --help 2>&1)
    [[ "$out" == "Usage: $name"* ]] || fail "$name --help with English messages printed: $out"
    # Both languages name the same options.
    [ "$("$program" --help | grep -o -- ' \(/[a-z]\|--\?[a-z][a-z-]*\)' | sort -u)" = \
      "$(LANG=sl_SI.UTF-8 "$program" --help | grep -o -- ' \(/[a-z]\|--\?[a-z][a-z-]*\)' | sort -u)" ] ||
        fail "$name --help names other options in Slovene"
done

# A running server that refuses a client without its cookie: the server's
# reason, which libxcb would print on a line of its own, is in the one line.
touch "$work/auth"
xauth -q -f "$work/auth" add :0 . "$(mcookie)" || fail "xauth"
Xvfb -displayfd 3 -auth "$work/auth" -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "no Xvfb"
export XAUTHORITY=/dev/null
for program in "$saver" "$settings"; do
    name=$(basename "$program")
    run "$program" ":$(head -1 "$work/display")" /s
    [ $rc = 1 ] || fail "$name refused: exit $rc, expected 1"
    [ "$(wc -l <"$work/err")" = 1 ] || fail "$name refused: stderr not one line: $err"
    [[ "$err" == "$name: cannot open the X display \":"*'": Authorization required'* ]] ||
        fail "$name refused said: $err"
done
[ "$failures" = 0 ] || exit 1
echo PASS
