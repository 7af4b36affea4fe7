#!/bin/bash
# The manual pages, English and Slovene, render at 80 columns with no groff
# or man warning, and each names every option that its program's --help lists.
# Each Slovene page has the English page's sections, in its order, and its
# examples, and calls a channel by the programs' word, "poglavje", save once
# to say that they are the same.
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

declare -A slovene=([NAME]=IME [SYNOPSIS]=POVZETEK [DESCRIPTION]=OPIS [OPTIONS]=STIKALA
    ["XSCREENSAVER OPTIONS"]="STIKALA ZA XSCREENSAVER" ["KEYS AND MOUSE"]="TIPKE IN MIŠKA"
    [FILES]=DATOTEKE [ENVIRONMENT]=OKOLJE ["EXIT STATUS"]="IZHODNI STATUS" [EXAMPLES]=PRIMERI
    ["SEE ALSO"]="GLEJTE TUDI" [CHANNELS]=POGLAVJA ["A FEED OF YOUR OWN"]="LASTNI VIR" [LOCKING]=ZAKLEPANJE
    ["MORE FEEDS"]="DODATNI VIRI")
headings() { sed -n 's/^\.SH //p' "$1" | tr -d '"'; }
examples() { awk '/^\.EX/ {on = 1; next} /^\.EE/ {on = 0; print "--"} on' "$1"; }
for page in vitrasol.6 vitrasolset.1; do
    expected=""
    while read -r heading; do
        [ -n "${slovene[$heading]:-}" ] || fail "no Slovene heading known for $page's $heading"
        expected+="${slovene[$heading]:-?}"$'\n'
    done < <(headings "$dir/$page")
    actual=$(headings "$dir/sl/$page")
    [ "$actual" = "${expected%$'\n'}" ] ||
        fail "sl/$page has the sections: $(echo $actual); the English page's are: $(echo $expected)"
    [ "$(examples "$dir/sl/$page")" = "$(examples "$dir/$page")" ] ||
        fail "sl/$page does not have the English page's examples"
    # Once, to say that a poglavje is what is elsewhere called a channel.
    words=$(LC_ALL=C.UTF-8 grep -ow 'kanal[a-z]*' "$dir/sl/$page")
    [ "$(echo "$words" | grep -c .)" -le 1 ] ||
        fail "sl/$page says $(echo $words) where the programs say poglavje"
done
[ "$failures" = 0 ] || exit 1
echo PASS
