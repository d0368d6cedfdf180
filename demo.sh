#!/usr/bin/env bash
# Sets up the machine, builds Release into build/ and runs a link program on the demo books.
#
#   ./demo.sh [PROGRAM] [--gui]
#
# PROGRAM is Quorvin24ToQf54 (the default), Quorvin24ToQe53, Quorvin24ToQb52_G or
# Quorvin24ToQa51. Without --gui
# the run is unattended through the script host (a script accepts the conditions with F12 and
# answers the questions); with --gui the dialogs are on screen. The last line printed is the
# exchange file's Linux path.
set -euo pipefail
cd "$(dirname "$0")"
. tools/sh/deps.sh
link_install_deps "${LINK_BUILD_PACKAGES[@]}"

program=Quorvin24ToQf54
gui=0
for arg in "$@"; do
  case "$arg" in
    --gui) gui=1 ;;
    -h|--help) sed -n '2,8p' "$0"; exit 0 ;;
    *) program=$arg ;;
  esac
done

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" >&2

# The demo books: a corporation, a blue-form and a white-form individual, one user each.
build/bin/MakeDemoHome build/demo-home >&2
export QUORVIN_HOME="$PWD/build/demo-home"
export LINK_DRIVES="${LINK_DRIVES:-Z=/}"
output_dir="$QUORVIN_HOME/output"

case "$program" in
  Quorvin24ToQf54|Quorvin24ToQe53)
    export LINK_USER=demo-corp
    out="$output_dir/$program.xml"
    # The conditions as the dialog offers them (the whole fiscal year, with ledger detail), the
    # output file named, F12 to execute, and Yes to overwrite a file of an earlier demo.
    script_lines=("set 1015 Z:${out//\//\\}" "key F12")
    [ -e "$out" ] && script_lines+=("answer yes")
    ;;
  Quorvin24ToQb52_G)
    export LINK_USER=demo-blue
    out="$output_dir/$program.xml"
    script_lines=("set 1014 Z:${out//\//\\}" "key F12")
    [ -e "$out" ] && script_lines+=("answer yes")
    ;;
  Quorvin24ToQa51)
    export LINK_USER=demo-corp
    out="$output_dir/$program.xml"
    script_lines=("set 1008 Z:${out//\//\\}" "key F12")
    [ -e "$out" ] && script_lines+=("answer yes")
    ;;
  *)
    echo "demo.sh: unknown program $program" >&2
    exit 2
    ;;
esac

export LINK_TRANSCRIPT="$PWD/build/demo-transcript.txt"
: > "$LINK_TRANSCRIPT"
if [ "$gui" = 1 ]; then
  export LINK_UI=gui
  echo "Name the output file $out in the dialog, or keep what it offers." >&2
else
  script="$PWD/build/demo-script.txt"
  printf '%s\n' "${script_lines[@]}" > "$script"
  export LINK_UI="script:$script"
fi

# The programs read SUPPORT.INF from the folder they run in.
status=0
(cd build/bin && "./$program") || status=$?
grep -v '^progress ' "$LINK_TRANSCRIPT" | sed 's/^/transcript: /' >&2 || true
if [ "$status" -ne 0 ]; then
  echo "demo.sh: $program ended with result $status" >&2
  exit "$status"
fi
if [ "$gui" = 1 ]; then
  out=$(ls -t "$output_dir"/*.xml 2>/dev/null | head -n 1)
fi
tools/sh/xmlcheck.sh "$out"
echo "$out"
