#!/bin/bash
# The manual pages, English and Slovene, render at 80 columns with no groff
# or man warning, and each names every option that its program's --help lists.
# Usage: man_test.sh MAN_DIR VITRASOL VITRASOLSET
set -u
dir=$1 saver=$2 settings=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
unset DISPLAY

for pair in "vitrasol.6:$saver" "vitrasolset.1:$settings" "sl/vitrasol.6:$saver" "sl/vitrasolset.1:$settings"; do
    page=$dir/${pair%%:*} program=${pair#*:}
    warnings=$(groff -k -man -ww -z -Tutf8 "$page" 2>&1)
    [ -z "$warnings" ] || fail "groff on $page: $warnings"
    warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man on $page: $warnings"
    text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man -l "$page" 2>/dev/null | col -bx)
    [ -n "$text" ] || fail "$page renders empty"
    long=$(echo "$text" | LC_ALL=C.UTF-8 grep -E '^.{81,}' | head -3)
    [ -z "$long" ] || fail "$page has lines over 80 columns: $long"
    if [[ "$page" == */sl/* ]]; then
        sections=(IME POVZETEK OPIS STIKALA DATOTEKE "IZHODNI STATUS" PRIMERI)
    else
        sections=(NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS" EXAMPLES)
    fi
    for section in "${sections[@]}"; do
        echo "$text" | grep -qx "$section" || fail "$page has no $section section"
    done
    options=$("$program" --help | grep -o -- '\(^\| \)\(/[a-z]\|--[a-z-]*\)' | tr -d ' ' | sort -u)
    [ -n "$options" ] || fail "$program --help lists no option"
    for option in $options; do
        echo "$text" | grep -qF -- "$option" || fail "$page does not name $option"
    done
done
text=$(MANWIDTH=80 man -l "$dir/vitrasol.6" 2>/dev/null | col -bx)
for word in xautolock xidlehook XSCREENSAVER_WINDOW Zelmora.ini PoveziSstreznikom ZamenjajNovico Kanal Link TEMP; do
    echo "$text" | grep -qF "$word" || fail "vitrasol.6 does not mention $word"
done
[ "$failures" = 0 ] || exit 1
echo PASS
