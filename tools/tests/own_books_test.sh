#!/usr/bin/env bash
# docs/own-books.md runs as written and its figures are the programs' own: its `sh` blocks run as
# shell commands and its `sql` blocks go into $HOME/mybooks/books.db through `sqlite3 -bail`, in
# the order they stand, in one shell, in a scratch folder that stands for a fresh clone after its
# build (HOME a scratch folder, no display). Then every row of a table headed "In `FILE`" must be
# found in that file of the home's output/, every row of one headed "Not in `FILE`" must not be
# (a file the programs write is read in CP932, a standard error the guide keeps as `*.log` in
# UTF-8), and every program of programs.tsv must have an "In" table.
#   own_books_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
doc="$src/docs/own-books.md"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clone="$work/clone"
mkdir -p "$clone/build" "$work/home"
ln -s "$build/bin" "$clone/build/bin"
ln -s "$src/docs" "$clone/docs"

# The guide as one script: sh blocks verbatim, sql blocks fed to sqlite3.
script="$work/guide.sh"
: >"$script"
in_block=0
tag=
sql_blocks=0
sh_blocks=0
while IFS= read -r line || [ -n "$line" ]; do
  if [ "$in_block" = 0 ]; then
    case "$line" in
      '```'*)
        in_block=1
        tag=${line#'```'}
        case "$tag" in
          sql) sql_blocks=$((sql_blocks + 1))
               printf "sqlite3 -bail \"\$HOME/mybooks/books.db\" <<'GUIDE_SQL'\n" >>"$script" ;;
          sh) sh_blocks=$((sh_blocks + 1)) ;;
        esac
        ;;
    esac
    continue
  fi
  if [ "$line" = '```' ]; then
    in_block=0
    [ "$tag" = sql ] && printf 'GUIDE_SQL\n' >>"$script"
    continue
  fi
  case "$tag" in sql|sh) printf '%s\n' "$line" >>"$script" ;; esac
done <"$doc"
if [ "$sql_blocks" -eq 0 ] || [ "$sh_blocks" -eq 0 ]; then
  echo "docs/own-books.md: no sql or no sh blocks found" >&2
  exit 1
fi

if ! (cd "$clone" && env -i PATH="$PATH" HOME="$work/home" LANG=C.UTF-8 \
        ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
        LSAN_OPTIONS="${LSAN_OPTIONS:-}" \
        bash -eo pipefail -x "$script") >"$work/out.txt" 2>&1; then
  echo "docs/own-books.md does not run as written ($sql_blocks sql and $sh_blocks sh blocks):" >&2
  sed 's/^/  > /' "$work/out.txt" >&2
  exit 1
fi
echo "docs/own-books.md ran: $sql_blocks sql blocks, $sh_blocks sh blocks"

# The figures: rows of the tables headed "| In `FILE` | ... |", the first cell backticked.
status=0
checked=0
absences=0
file=
absent=0
declare -A tabled=()
while IFS= read -r line; do
  case "$line" in
    '| In `'* | '| Not in `'*)
      absent=0
      case "$line" in '| Not in `'*) absent=1 ;; esac
      file=${line#*'n `'}
      file=${file%%\`*}
      [ "$absent" = 1 ] || tabled[$file]=1
      continue
      ;;
    '|---'*) continue ;;
    '| `'*)
      [ -n "$file" ] || continue
      needle=${line#'| `'}
      needle=${needle%%\` |*}
      ;;
    *)
      file=
      continue
      ;;
  esac
  path="$work/home/mybooks/output/$file"
  if [ ! -f "$path" ]; then
    echo "docs/own-books.md states figures of $file, which the guide did not write" >&2
    status=1
    continue
  fi
  text="$work/text-$file"
  if [ ! -f "$text" ]; then
    case "$file" in
      *.log) cp "$path" "$text" ;;
      *) if ! iconv -f CP932 -t UTF-8 "$path" >"$text"; then
           echo "docs/own-books.md: $file is not CP932 text" >&2
           status=1
           continue
         fi ;;
    esac
  fi
  checked=$((checked + 1))
  [ "$absent" = 0 ] || absences=$((absences + 1))
  if grep -qF -- "$needle" "$text"; then
    if [ "$absent" = 1 ]; then
      echo "docs/own-books.md: $file holds $needle, which the guide says it does not" >&2
      status=1
    fi
  elif [ "$absent" = 0 ]; then
    echo "docs/own-books.md: $file does not hold $needle" >&2
    status=1
  fi
done <"$doc"

# Every program of the list has its figures.
# Columns are found by their names in the table's header, so a new column moves nothing here.
exe_col=0
output_col=0
while IFS=$'\t' read -r -a fields; do
  case "${fields[0]:-#}" in '#'*) continue ;; esac
  if [ "${fields[0]}" = exe ]; then
    for i in "${!fields[@]}"; do
      case "${fields[$i]}" in exe) exe_col=$i ;; output) output_col=$i ;; esac
    done
    continue
  fi
  exe=${fields[$exe_col]}
  output=${fields[$output_col]}
  found=0
  for f in "${!tabled[@]}"; do
    case "$f" in "$exe".*|"$output") found=1 ;; esac
  done
  if [ "$found" = 0 ]; then
    echo "docs/own-books.md states no figures of $exe" >&2
    status=1
  fi
done <"$src/programs.tsv"
echo "figures checked: $checked in ${#tabled[@]} files, $absences of them said to be absent"
[ "$checked" -gt 0 ] && [ "$absences" -gt 0 ] || status=1
exit $status
