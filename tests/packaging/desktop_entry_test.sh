#!/bin/bash
# The settings program's menu entry validates, and a search by either program's
# name finds it: both names are among its Keywords and the AppStream keywords.
# Usage: desktop_entry_test.sh DESKTOP_FILE METAINFO
set -u
entry=$1 metainfo=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate says: $out"
keywords=$(grep '^Keywords=' "$entry" | cut -d= -f2- | tr ';' '\n')
appstream=$(grep -o '<keyword>[^<]*</keyword>' "$metainfo" | sed 's/<[^>]*>//g')
for name in vitrasol vitrasolset; do
    echo "$keywords" | grep -qx "$name" || fail "Keywords lack $name: $keywords"
    echo "$appstream" | grep -qx "$name" || fail "the AppStream keywords lack $name"
done
grep -q '^GenericName=.*vitrasol' "$entry" || fail "GenericName does not name vitrasol"
[ "$failures" = 0 ] || exit 1
echo PASS
