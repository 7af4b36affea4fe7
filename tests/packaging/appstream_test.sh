#!/bin/bash
# The AppStream metadata passes appstreamcli's pedantic checks: no error, no
# warning. Usage: appstream_test.sh METAINFO
set -u
out=$(appstreamcli validate --no-net --pedantic "$1" 2>&1)
rc=$?
echo "$out"
[ $rc = 0 ] || { echo "FAIL: appstreamcli exit $rc"; exit 1; }
if echo "$out" | grep -q '^[EW]:'; then echo "FAIL: errors or warnings"; exit 1; fi
echo PASS
