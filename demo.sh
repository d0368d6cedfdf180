#!/usr/bin/env bash
# Sets up the machine, builds Release into build/ and runs a link program on the demo books.
# ./demo.sh --help tells how.
set -euo pipefail
cd "$(dirname "$0")"

usage() {
  cat <<'EOF_USAGE'
usage: ./demo.sh [PROGRAM] [--gui]

Installs what the build needs, builds PROGRAM in Release into build/, makes the demo books in
build/demo-home/ and runs PROGRAM on them. The last line printed is the Linux path of the file
the run wrote.

PROGRAM is one of these (Quorvin24ToQf54 when none is named; upper or lower case alike):
  Quorvin24ToQf54     corporate-tax financial statements, notes and general ledger
  Quorvin24ToQe53     the same for group aggregation
  Quorvin24ToQp58     consolidated-tax financial statements and notes
  Quorvin24ToQb52_G   an individual's depreciation register
  Quorvin24ToQa51     the consumption-tax return
  Quorvin24ToQb52     an individual's blue-form or white-form statement
  Quorvin24ToQm56_U   account balances for the breakdown statements
  Quorvin24ToQm55_G   the overview statement
  Quorvin24ToQn57     the fixed-asset register as an asset CSV file

  --gui        show the dialogs on screen (needs a display); name an output file there and
               press F12. Without it the run is unattended: a script accepts the conditions
               and answers the questions.
  -h, --help   this text

Environment:
  LINK_USER=NAME          run as this user of the demo books (docs/books.md lists them);
                          otherwise the demo user whose books suit the program
  LINK_CTAX_METHOD=saved  Quorvin24ToQa51 by the saved-return method (user demo-corp2, or
                          demo-simple)
  LINK_DEMO_BUILD=DIR     use the build in DIR as it is, instead of configuring build/
EOF_USAGE
}

programs=(Quorvin24ToQf54 Quorvin24ToQe53 Quorvin24ToQp58 Quorvin24ToQb52_G Quorvin24ToQa51
  Quorvin24ToQb52 Quorvin24ToQm56_U Quorvin24ToQm55_G Quorvin24ToQn57)

program=
gui=0
for arg in "$@"; do
  case "$arg" in
    --gui) gui=1 ;;
    -h|--help) usage; exit 0 ;;
    -*)
      echo "demo.sh: unknown option $arg (./demo.sh --help tells the options)" >&2
      exit 2
      ;;
    *)
      if [ -n "$program" ]; then
        echo "demo.sh: one program at a time ($program and $arg were named)" >&2
        exit 2
      fi
      program=$arg
      ;;
  esac
done
program=${program:-Quorvin24ToQf54}
# The program's own spelling, whatever the case it was named in (the settings files spell
# Quorvin24ToQF54, for one); checked before anything is installed or built.
known=
for name in "${programs[@]}"; do
  if [ "${name,,}" = "${program,,}" ]; then known=$name; fi
done
if [ -z "$known" ]; then
  {
    echo "demo.sh: unknown program $program; the programs are:"
    printf '  %s\n' "${programs[@]}"
  } >&2
  exit 2
fi
program=$known

. tools/sh/deps.sh
link_install_deps "${LINK_BUILD_PACKAGES[@]}"

build="${LINK_DEMO_BUILD:-build}"
[ -n "${LINK_DEMO_BUILD:-}" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
# Only what the demo runs: the demo-home builder and the program.
cmake --build "$build" -j "$(nproc)" --target MakeDemoHome "$program" >&2

# The demo books, seven data sets and a user for each (docs/books.md); only books.db is made
# anew, settings/ and output/ stay.
"$build/bin/MakeDemoHome" "$build/demo-home" >&2
export QUORVIN_HOME="$(cd "$build" && pwd)/demo-home"
export LINK_DRIVES="${LINK_DRIVES:-Z=/}"
output_dir="$QUORVIN_HOME/output"

# A user named by LINK_USER is kept; otherwise the demo user whose books suit the program.
case "$program" in
  Quorvin24ToQf54|Quorvin24ToQe53|Quorvin24ToQp58)
    export LINK_USER="${LINK_USER:-demo-corp}"
    suffix="${program#Quorvin24To}"
    settings_file="Quorvin24To${suffix^^}.env"
    out="$output_dir/$program.xml"
    # The conditions as the dialog offers them (the whole fiscal year, with ledger detail where
    # the program offers it), the output file named, F12 to execute, and Yes to overwrite a
    # file of an earlier demo.
    script_lines=("set 1015 Z:${out//\//\\}" "key F12")
    [ -e "$out" ] && script_lines+=("answer yes")
    ;;
  Quorvin24ToQb52_G)
    export LINK_USER="${LINK_USER:-demo-blue}"
    settings_file=Quorvin24ToQb52_G.env
    out="$output_dir/$program.xml"
    script_lines=("set 1014 Z:${out//\//\\}" "key F12")
    [ -e "$out" ] && script_lines+=("answer yes")
    ;;
  Quorvin24ToQa51)
    script_lines=()
    if [ "${LINK_CTAX_METHOD:-}" = saved ]; then
      # The saved return's method radio; only a data set whose saved return fits offers it.
      export LINK_USER="${LINK_USER:-demo-corp2}"
      script_lines=("click 1031")
    fi
    export LINK_USER="${LINK_USER:-demo-corp}"
    settings_file=Quorvin24ToQa51.env
    out="$output_dir/$program.xml"
    script_lines+=("set 1008 Z:${out//\//\\}" "key F12")
    [ -e "$out" ] && script_lines+=("answer yes")
    ;;
  Quorvin24ToQb52)
    # The blue-form individual's business income.
    export LINK_USER="${LINK_USER:-demo-blue}"
    settings_file=Quorvin24ToQb52.env
    out="$output_dir/$program.xml"
    script_lines=("set 1016 Z:${out//\//\\}" "key F12")
    [ -e "$out" ] && script_lines+=("answer yes")
    ;;
  Quorvin24ToQm56_U)
    export LINK_USER="${LINK_USER:-demo-corp}"
    settings_file=Quorvin24ToQm56_U.env
    out="$output_dir/$program.xml"
    script_lines=("set 1015 Z:${out//\//\\}" "key F12")
    [ -e "$out" ] && script_lines+=("answer yes")
    ;;
  Quorvin24ToQm55_G)
    export LINK_USER="${LINK_USER:-demo-corp}"
    out="$output_dir/$program.xml"
    script_lines=("set 1008 Z:${out//\//\\}" "key F12")
    [ -e "$out" ] && script_lines+=("answer yes")
    ;;
  Quorvin24ToQn57)
    export LINK_USER="${LINK_USER:-demo-corp}"
    settings_file=Quorvin24ToQn57.env
    out="$output_dir/assets.csv"
    script_lines=("set 1007 Z:${out//\//\\}" "key F12")
    [ -e "$out" ] && script_lines+=("answer yes")
    ;;
  *)
    echo "demo.sh: unknown program $program" >&2
    exit 2
    ;;
esac

export LINK_TRANSCRIPT="$(cd "$build" && pwd)/demo-transcript.txt"
: > "$LINK_TRANSCRIPT"
if [ "$gui" = 1 ]; then
  link_japanese_locale
  export LINK_UI=gui
  echo "Name an output file in the dialog, for example Z:${out//\//\\}, then press F12." >&2
else
  script="$(cd "$build" && pwd)/demo-script.txt"
  printf '%s\n' "${script_lines[@]}" > "$script"
  export LINK_UI="script:$script"
fi

# The programs read SUPPORT.INF from the folder they run in.
status=0
(cd "$build/bin" && "./$program") || status=$?
grep -v '^progress ' "$LINK_TRANSCRIPT" | sed 's/^/transcript: /' >&2 || true
if [ "$status" -ne 0 ]; then
  echo "demo.sh: $program ended with result $status" >&2
  exit "$status"
fi
# The file the run wrote, from the run's own record: a run that ends well stores its output path
# as the last value of the last line of its settings file.
if [ "$program" = Quorvin24ToQm55_G ]; then
  # One file per user, data set and edition, whose second line ends with the output path.
  settings_file=$(cd "$QUORVIN_HOME/settings" && ls -t QM5?_G_"$LINK_USER"_*.env 2>/dev/null | head -n 1)
  line=$(sed -n 2p "$QUORVIN_HOME/settings/$settings_file" 2>/dev/null | iconv -f CP932 -t UTF-8)
else
  line=$(tail -n 1 "$QUORVIN_HOME/settings/$settings_file" 2>/dev/null | iconv -f CP932 -t UTF-8)
fi
written="${line##*/}"
# The asset export's line holds the path alone, after the data-ID text and its colon.
if [ "$program" = Quorvin24ToQn57 ]; then written="${written#*:}"; fi
case "$written" in
  [Zz]:\\*) out="/$(printf '%s' "${written:3}" | tr '\\' '/')" ;;
  *)
    echo "demo.sh: $program wrote ${written:-no file it recorded} (not on drive Z:)" >&2
    exit 2
    ;;
esac
if [ "${out##*.}" = xml ]; then tools/sh/xmlcheck.sh "$out"; fi
echo "$out"
