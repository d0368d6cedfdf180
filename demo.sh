#!/usr/bin/env bash
# Sets up the machine, builds Release into build/ and runs a link program on the demo books.
# ./demo.sh --help tells how.
set -euo pipefail
cd "$(dirname "$0")"

usage() {
  local listed
  # Each program with what it writes (programs.tsv's about), folded under itself to the width of
  # the text around it.
  listed=$(for name in "${programs[@]}"; do
    label=$name
    while IFS= read -r part; do
      printf '  %-19s %s\n' "$label" "${part% }"
      label=
    done < <(fold -s -w 74 <<<"${table[$name.about]}")
  done)
  local head tail
  head=$(cat <<'EOF_USAGE'
usage: ./demo.sh [PROGRAM] [--gui]

Installs what the build needs, builds PROGRAM in Release into build/, makes the demo books in
build/demo-home/ and runs PROGRAM on them. The last line printed is the Linux path of the file
the run wrote.

PROGRAM is one of these (Quorvin24ToQf54 when none is named; upper or lower case alike):
EOF_USAGE
)
  tail=$(cat <<'EOF_USAGE'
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
  LINK_DEMO_HOME=DIR      make the demo books in DIR instead of demo-home/ of the build, so
                          that runs side by side on one build never share a home
EOF_USAGE
)
  # One write, so that a reader that stops early never cuts it: bash's printf writes line by line
  # to a pipe, cat the whole text at once.
  cat <<<"$head"$'\n'"$listed"$'\n\n'"$tail"
}

# The programs and what the demo needs of each, from the one list of them: table[EXE.COLUMN].
programs=()
declare -A table
columns=()
while IFS=$'\t' read -r -a fields; do
  case "${fields[0]:-#}" in '#'*) continue ;; esac
  if [ "${#columns[@]}" -eq 0 ]; then columns=("${fields[@]}"); continue; fi
  programs+=("${fields[0]}")
  for i in "${!columns[@]}"; do table["${fields[0]}.${columns[$i]}"]=${fields[$i]:-}; done
done < programs.tsv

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
home="${LINK_DEMO_HOME:-$build/demo-home}"
"$build/bin/MakeDemoHome" "$home" >&2
export QUORVIN_HOME="$(cd "$home" && pwd)"
export LINK_DRIVES="${LINK_DRIVES:-Z=/}"
output_dir="$QUORVIN_HOME/output"

# A user named by LINK_USER is kept; otherwise the demo user whose books suit the program. The
# script gives the conditions as the dialog offers them (the whole fiscal year, with ledger detail
# where the program offers it), names the output file, executes with F12 and answers Yes to
# overwrite a file of an earlier demo.
script_lines=()
if [ "$program" = Quorvin24ToQa51 ] && [ "${LINK_CTAX_METHOD:-}" = saved ]; then
  # The saved return's method radio; only a data set whose saved return fits offers it.
  export LINK_USER="${LINK_USER:-demo-corp2}"
  script_lines=("click 1031")
fi
export LINK_USER="${LINK_USER:-${table[$program.user]}}"
out="$output_dir/${table[$program.output]}"
script_lines+=("set ${table[$program.path_id]} Z:${out//\//\\}" "key F12")
[ -e "$out" ] && script_lines+=("answer yes")

# The run's script and transcript in a folder of the run's own, so that runs side by side never
# read each other's; the transcript is shown below.
run_dir=$(mktemp -d)
trap 'rm -rf "$run_dir"' EXIT
export LINK_TRANSCRIPT="$run_dir/transcript.txt"
: > "$LINK_TRANSCRIPT"
if [ "$gui" = 1 ]; then
  link_japanese_locale
  export LINK_UI=gui
  echo "Name an output file in the dialog, for example Z:${out//\//\\}, then press F12." >&2
else
  script="$run_dir/script.txt"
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
# at the end of its line of its settings file (the program's row says which file and line).
# The file's pattern with the user's name taken as it is, whatever characters it holds.
pattern=${table[$program.settings]}
before=${pattern%%%u*}
after=
[ "$before" = "$pattern" ] || after=${pattern#*%u}
user_part=
[ "$before" = "$pattern" ] || user_part=$LINK_USER
settings_file=$(cd "$QUORVIN_HOME/settings" && IFS= && ls -t -- $before"$user_part"$after 2>/dev/null |
  head -n 1)
case "${table[$program.line]}" in
  last) line=$(tail -n 1 "$QUORVIN_HOME/settings/$settings_file" 2>/dev/null | iconv -f CP932 -t UTF-8) ;;
  *) line=$(sed -n "${table[$program.line]}p" "$QUORVIN_HOME/settings/$settings_file" 2>/dev/null |
       iconv -f CP932 -t UTF-8) ;;
esac
written=
[[ "$line" =~ ([A-Za-z]:\\[^/]*)$ ]] && written=${BASH_REMATCH[1]}
case "$written" in
  [Zz]:\\*) out="/$(printf '%s' "${written:3}" | tr '\\' '/')" ;;
  *)
    echo "demo.sh: $program wrote ${written:-no file it recorded} (not on drive Z:)" >&2
    exit 2
    ;;
esac
if [ "${out##*.}" = xml ]; then tools/sh/xmlcheck.sh "$out"; fi
echo "$out"
