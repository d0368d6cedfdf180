#!/usr/bin/env bash
# Counts the instructions (callgrind's total Ir) of every link program run unattended on the same
# books, built from this tree and from another commit, side by side, and prints the ratio of each.
# A count, not a time: it holds on a busy machine. The programs that work on a corporation run on
# synthetic books (MakeSyntheticBooks, JOURNAL_LINES lines and 1,000 assets), the individual's on
# the demo books (MakeDemoHome); both made once by this tree's tools, so both builds read the
# same file. The other commit is checked out as a git worktree in BUILD_DIR/base-COMMIT/src and
# built in Release in BUILD_DIR/base-COMMIT/build on first use.
# Usage: bench/run_instructions_bench.sh [BUILD_DIR] [COMMIT] [JOURNAL_LINES] [PROGRAM...]
#   (a Release build; defaults build/, b6a8060, 100000 and every program of programs.tsv)
# Exits 0 when every program is within LINK_IR_GOAL (default 1.03) times the other commit's
# count, 1 when one is not, 2 when something is missing or a run failed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
commit=${2:-b6a8060}
lines=${3:-100000}
shift $(($# < 3 ? $# : 3))
goal=${LINK_IR_GOAL:-1.03}
bin=$build/bin

command -v valgrind >/dev/null || { echo "missing valgrind (apt-get install valgrind)" >&2; exit 2; }
for tool in MakeSyntheticBooks MakeDemoHome; do
  [[ -x $bin/$tool ]] || { echo "missing $bin/$tool: build the target $tool first" >&2; exit 2; }
done
if ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt" 2>/dev/null; then
  echo "warning: $build is not a Release build; its counts mean little" >&2
fi

# The programs from the one list of them: user and output-path edit of each.
declare -A user path_id
programs=()
while IFS=$'\t' read -r exe _ _ _ u _ _ _ pid _; do
  case $exe in '#'* | exe | '') continue ;; esac
  programs+=("$exe")
  user[$exe]=$u
  path_id[$exe]=$pid
done <"$root/programs.tsv"
# The corporate-tax statements run twice: without and with the general ledger's detail.
runs=()
for exe in "${programs[@]}"; do
  runs+=("$exe")
  [[ $exe == Quorvin24ToQf54 ]] && runs+=("$exe+ledger")
done
(($# > 0)) && runs=("$@")

# The other commit's build: its worktree and Release build, made once.
short=$(git -C "$root" rev-parse --short=7 "$commit^{commit}") || exit 2
base=$build/base-$short
if [[ ! -d $base/src ]]; then
  git -C "$root" worktree add --detach "$base/src" "$short" >&2
fi
if [[ ! -f $base/build/CMakeCache.txt ]]; then
  launcher=()
  command -v ccache >/dev/null &&
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S "$base/src" -B "$base/build" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >&2
fi
targets=()
for run in "${runs[@]}"; do [[ -x $base/build/bin/${run%+*} ]] || targets+=("${run%+*}"); done
if ((${#targets[@]} > 0)); then
  cmake --build "$base/build" -j "${LINK_BENCH_JOBS:-4}" --target "${targets[@]}" >&2
fi

# The books: made once by this tree's tools.
synthetic=$build/instructions-home-$lines
demo=$build/instructions-demo-home
if [[ ! -f $synthetic/books.db ]]; then
  "$bin/MakeSyntheticBooks" "$synthetic" --lines "$lines" --assets 1000 >&2
fi
[[ -f $demo/books.db ]] || "$bin/MakeDemoHome" "$demo" >&2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LINK_DRIVES='Z=/' LINK_TEXT_VIEWER=/bin/true

# count BIN RUN: the total Ir of one run of RUN (a program, "+ledger" for the statements with the
# ledger's detail) built in BIN; its exchange file is left in $work/RUN-BIN.out.
count() {
  local dir=$1 run=$2 exe=${2%+*} home name out extra=()
  if [[ ${user[$exe]} == demo-corp ]]; then
    home=$synthetic name=bench
  else
    home=$demo name=${user[$exe]}
  fi
  # The program writes into a folder of its own, emptied for every run: the file layer looks
  # through the output folder, so what earlier runs left there would count against the later.
  out=$work/run/out
  rm -rf "$work/run"
  mkdir "$work/run"
  case $run in
    Quorvin24ToQf54) extra=("check 1021 0") ;;
    Quorvin24ToQf54+ledger) extra=("check 1021 1") ;;
    Quorvin24ToQm56_U) extra=("check 1004 0") ;;
    Quorvin24ToQp58) extra=("set 1016 4" "set 1000 3") ;;
  esac
  local press="key F12"
  [[ $exe == Quorvin24ToQn57 ]] && press="click 1005"
  printf '%s\n' "${extra[@]}" "set ${path_id[$exe]} Z:${out//\//\\}" "$press" >"$work/script"
  # Every run starts from no saved conditions, so no run steers the next.
  rm -rf "${home:?}/settings" "$out"
  mkdir -p "$home/settings"
  if ! QUORVIN_HOME=$home LINK_USER=$name LINK_UI=script:$work/script \
      LINK_TRANSCRIPT=$work/transcript valgrind -q --tool=callgrind \
      --callgrind-out-file="$work/callgrind.out" "$dir/$exe" >/dev/null 2>"$work/stderr" ||
      [[ ! -s $out ]]; then
    echo "$run ($dir) failed:" >&2
    cat "$work/stderr" >&2
    grep -v '^progress ' "$work/transcript" >&2 || true
    exit 2
  fi
  mv "$out" "$work/$run-${dir//\//_}.out"
  awk '/^summary:/ { print $2; exit }' "$work/callgrind.out"
}

printf 'instructions (callgrind Ir) on %d synthetic journal lines; %s against this tree\n' \
  "$lines" "$short"
printf '%-24s %15s %15s %7s  %s\n' program "$short" "this tree" ratio "exchange file"
met=1
for run in "${runs[@]}"; do
  exe=${run%+*}
  [[ -n ${user[$exe]:-} ]] || { echo "unknown program $run" >&2; exit 2; }
  [[ -x $bin/$exe ]] || { echo "missing $bin/$exe: build the target $exe first" >&2; exit 2; }
  before=$(count "$base/build/bin" "$run")
  now=$(count "$bin" "$run")
  same=differs
  cmp -s "$work/$run-${base//\//_}_build_bin.out" "$work/$run-${bin//\//_}.out" && same=same
  ratio=$(awk -v a="$now" -v b="$before" 'BEGIN { printf "%.3f", a / b }')
  awk -v r="$ratio" -v g="$goal" 'BEGIN { exit !(r > g) }' && met=0
  printf '%-24s %15d %15d %7s  %s\n' "$run" "$before" "$now" "$ratio" "$same"
done
printf 'goal: every ratio at most %s\n' "$goal"
((met))
