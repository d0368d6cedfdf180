#!/usr/bin/env bash
# Every program's first dialog on a real display: each label, radio, check box, button and edit
# shows its whole text in one line inside its rectangle, as the GUI host reports it. Runs under
# run_under_xvfb.sh (a display and a window manager of its own).
#   dialogs_fit_test.sh BIN_DIR PROGRAM:USER...
set -uo pipefail
bin=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin/MakeDemoHome" "$work/home" >/dev/null || { echo "no demo home" >&2; exit 1; }
status=0
for entry in "$@"; do
  program=${entry%%:*}
  user=${entry#*:}
  report="$work/$program.report"
  (cd "$bin" && QUORVIN_HOME="$work/home" LINK_USER="$user" LINK_UI=gui LINK_GUI_REPORT="$report" \
     LINK_TRANSCRIPT="$work/$program.transcript" ASAN_OPTIONS=detect_leaks=0 \
     exec "./$program" >"$work/$program.out" 2>&1) &
  pid=$!
  for _ in $(seq 300); do
    grep -q '^window ' "$report" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  sleep 0.3
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  if ! grep -q '^window ' "$report" 2>/dev/null; then
    echo "$program: no dialog was shown" >&2
    cat "$work/$program.out" >&2
    status=1
  elif grep -q ' fits=0' "$report"; then
    echo "$program: text that does not fit:" >&2
    grep ' fits=0' "$report" >&2
    status=1
  else
    echo "$program: $(grep -c '^control ' "$report") controls, every text whole"
  fi
done
exit $status
