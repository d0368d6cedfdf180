#!/usr/bin/env bash
# The skeleton driver creates the folders of a Windows path, writes a well-formed file there and
# prints its Linux path.
set -euo pipefail
demo=$1
check=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LINK_DRIVES="Z=/;C=$work"
out=$("$demo" 'C:\new\フォルダ表\out.xml' | tail -n 1)
[ "$out" = "$work/new/フォルダ表/out.xml" ] || { echo "unexpected path: $out" >&2; exit 1; }
"$check" "$out"
grep -q $'<GYOUMUPREFIX>SKELETON</GYOUMUPREFIX>\r' "$out"
# A path with a forbidden character is refused and nothing is written.
if "$demo" 'C:\new\a*b.xml' 2>/dev/null; then echo "accepted a forbidden character" >&2; exit 1; fi
[ ! -e "$work/new/a*b.xml" ]
