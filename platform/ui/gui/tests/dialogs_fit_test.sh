#!/usr/bin/env bash
# Every program's first dialog on a real display: each label, radio, check box, button and edit
# shows its whole text in one line inside its rectangle, as the GUI host reports it; the frame has
# the close box, and no other button; the toolkit prints no complaint; the windows carry the program's own class;
# every tooltip set stands on a control on screen and has a text. Runs under run_under_xvfb.sh (a
# display and a window manager of its own).
#   dialogs_fit_test.sh BIN_DIR PROGRAM:USER...
set -uo pipefail
bin=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin/MakeDemoHome" "$work/home" >/dev/null || { echo "no demo home" >&2; exit 1; }
# Whether every tooltip the report shows says something and stands on a control of the report.
tips_whole() {
  local line pattern='^tip id=([1-9][0-9]*) text="[^"]'
  while IFS= read -r line; do
    [[ $line =~ $pattern ]] || return 1
    grep -q "^control id=${BASH_REMATCH[1]} " "$1" || return 1
  done < <(grep '^tip ' "$1")
}
status=0
for entry in "$@"; do
  program=${entry%%:*}
  user=${entry#*:}
  report="$work/$program.report"
  (cd "$bin" && QUORVIN_HOME="$work/home" LINK_USER="$user" LINK_UI=gui LINK_GUI_REPORT="$report" \
     LINK_TRANSCRIPT="$work/$program.transcript" ASAN_OPTIONS=detect_leaks=0 \
     exec "./$program" >"$work/$program.out" 2>&1) &
  pid=$!
  # The host ends a window's report with "end"; the limits leave room for a machine many times
  # slower than an idle one.
  deadline=$((SECONDS + 180))
  while [ "$SECONDS" -lt "$deadline" ]; do
    grep -q '^end$' "$report" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  # The class of every window on screen, read from the windows as a desktop reads it, once the
  # window manager has taken the dialog into its list.
  classes=
  deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    classes=$(for w in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | sed -n 's/.*# //p' | tr ',' ' '); do
      xprop -id "$w" WM_CLASS 2>/dev/null
    done)
    [ -n "$classes" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  if ! grep -q '^end$' "$report" 2>/dev/null; then
    echo "$program: no dialog was shown, or its report never ended" >&2
    cat "$report" >&2 2>/dev/null
    cat "$work/$program.out" >&2
    status=1
  elif grep -q ' fits=0' "$report"; then
    echo "$program: text that does not fit:" >&2
    grep ' fits=0' "$report" >&2
    status=1
  elif grep -q 'Gtk-' "$work/$program.out"; then
    echo "$program: the toolkit complained:" >&2
    grep 'Gtk-' "$work/$program.out" >&2
    status=1
  elif ! grep -m1 '^window ' "$report" |
       grep -qE ' template="close" frame="close" above=0$'; then
    # A modal frame: no minimise or maximise button; the close box, which ends the dialog as Esc
    # does, comes with the system menu.
    echo "$program: its dialog's frame is not the template's:" >&2
    grep -m1 '^window ' "$report" >&2
    status=1
  elif [ -z "$classes" ] || [ -n "$(printf '%s\n' "$classes" |
       grep -vxF "WM_CLASS(STRING) = \"$program\", \"$program\"")" ]; then
    echo "$program: its windows do not carry its own class:" >&2
    printf '%s\n' "${classes:-no window on screen}" >&2
    status=1
  elif ! tips_whole "$report"; then
    echo "$program: a tooltip with no text or on no control on screen:" >&2
    grep '^tip ' "$report" >&2
    status=1
  else
    echo "$program: $(grep -c '^control ' "$report") controls, every text whole, class $program"
  fi
done
exit $status
