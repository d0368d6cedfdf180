#!/usr/bin/env bash
# Parses an exchange file with a real XML parser. The files hold CP932 bytes, some of which
# strict Shift_JIS lacks, so the text is converted to UTF-8 first.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: xmlcheck.sh FILE" >&2; exit 2; }
iconv -f CP932 -t UTF-8 "$1" | sed '1s/encoding="Shift_JIS"/encoding="UTF-8"/' | xmllint --noout -
