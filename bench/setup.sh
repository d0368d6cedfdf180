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
