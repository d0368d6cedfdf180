# Sourced by the benchmark scripts: the build folder and journal lines from the command line, the
# tools they need checked, the synthetic books generated once, and a work folder removed at the end.
# Usage inside a script: . "$(dirname "$0")/setup.sh" PROGRAM "$@"
bench_program=$1
shift
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
lines=${2:-1000000}
home=$build/bench-home-$lines
bin=$build/bin

for tool in MakeSyntheticBooks "$bench_program"; do
  [[ -x $bin/$tool ]] || { echo "missing $bin/$tool: build the targets $tool first" >&2; exit 2; }
done
command -v sqlite3 >/dev/null || { echo "missing sqlite3 (apt-get install sqlite3)" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "missing /usr/bin/time (apt-get install time)" >&2; exit 2; }
if ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt" 2>/dev/null; then
  echo "warning: $build is not a Release build; its figures mean little" >&2
fi

if [[ ! -f $home/books.db ]]; then
  echo "generating $lines journal lines in $home"
  "$bin/MakeSyntheticBooks" "$home" --lines "$lines"
fi
db=$home/books.db

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tmp=$work/time

# The plain scan of the journal columns a program reads, a SUM over each: the floor for reading
# those rows, whatever the program does with them. `scan_sql COLUMN...` prints the query.
scan_sql() {
  local IFS=, sums=() column
  for column in "$@"; do sums+=("SUM($column)"); done
  echo "SELECT ${sums[*]} FROM journal_lines WHERE data_no = 1"
}
# The columns the account totals read.
account_columns=(debit_code month_pos debit_amount debit_tax credit_code credit_amount credit_tax)
run_scan() {  # prints "seconds peak_kb" of one sqlite3 run of the plain scan $1 (default $scan)
  /usr/bin/time -f "%e %M" -o "$tmp" sqlite3 "$db" "${1:-$scan}" >/dev/null
  cat "$tmp"
}
scan_report() {  # scan_report PROGRAM_SECONDS SCAN_SECONDS SCAN_PEAK_KB: the plain-scan line
  awk -v p="$1" -v s="$2" -v k="$3" 'BEGIN {
    printf "plain scan      %7.2f s  peak %6.1f MB; program / scan %.2f\n", s, k / 1024,
           (s > 0 ? p / s : 0) }'
}
