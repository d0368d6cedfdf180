#!/usr/bin/env bash
# The consumption-tax link (Quorvin24ToQa51) and the corporate-tax statements without ledger
# detail (Quorvin24ToQf54, a summing program), each run unattended on the synthetic books beside
# the plain sqlite3 scan of the journal columns it reads: processor time (user + system), best of
# three, interleaved, and each program's ratio to its scan. With BASE_BIN (the bin folder of a
# build of another commit, such as the one run_instructions_bench.sh makes) the same programs of
# that build run in the same rounds. With LINK_BENCH_IR=1 each run is also counted once by
# callgrind (total Ir), which a busy machine does not move, and the goal is judged by the count;
# LINK_BENCH_ROUNDS sets the rounds.
# Usage: bench/run_scan_ratio_bench.sh [BUILD_DIR] [JOURNAL_LINES] [BASE_BIN]   (a Release build)
# Goal: the consumption-tax link at most 1.0 times the processor time of its scan.
set -euo pipefail
base_bin=${3:-}
. "$(dirname "$0")/setup.sh" Quorvin24ToQa51 "${@:1:2}"
[[ -x $bin/Quorvin24ToQf54 ]] || { echo "missing $bin/Quorvin24ToQf54: build it first" >&2; exit 2; }
if [[ -n $base_bin ]]; then
  for exe in Quorvin24ToQa51 Quorvin24ToQf54; do
    [[ -x $base_bin/$exe ]] || { echo "missing $base_bin/$exe" >&2; exit 2; }
  done
fi
ir=${LINK_BENCH_IR:-0}
((ir == 0)) || command -v valgrind >/dev/null || { echo "missing valgrind" >&2; exit 2; }
export QUORVIN_HOME=$home LINK_USER=bench LINK_DRIVES='Z=/' LINK_TRANSCRIPT=$work/transcript
out=$work/out.xml
printf '%s\n' "set 1008 Z:${out//\//\\}" "key F12" >"$work/Quorvin24ToQa51.script"
printf '%s\n' "check 1021 0" "set 1015 Z:${out//\//\\}" "key F12" >"$work/Quorvin24ToQf54.script"

# The columns each reads: the consumption tax walks whole lines that are no taxable purchase, the
# statements read the account totals.
declare -A scan_of
scan_of[Quorvin24ToQa51]=$(scan_sql txn_no line_no entry_date month_pos compound_code debit_code \
  debit_dept debit_amount debit_tax debit_tax_class debit_tax_rate debit_business_type \
  credit_code credit_dept credit_amount credit_tax credit_tax_class credit_tax_rate \
  credit_business_type "length(description)")
scan_of[Quorvin24ToQf54]=$(scan_sql "${account_columns[@]}")

cat "$db" >/dev/null  # every run starts from a warm file cache

# measure NAME COMMAND...: "processor_seconds peak_kb" of one run of COMMAND.
measure() {
  local name=$1
  shift
  if ! /usr/bin/time -f "%U %S %M" -o "$tmp" "$@" >/dev/null 2>"$work/stderr"; then
    echo "$name failed:" >&2
    cat "$work/stderr" >&2
    exit 2
  fi
  awk '{ printf "%.2f %d\n", $1 + $2, $3 }' "$tmp"
}
count_ir() {  # count_ir NAME COMMAND...: the total Ir of one run into $work/ir-NAME
  local name=$1
  shift
  valgrind -q --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$@" >/dev/null \
    2>"$work/stderr" || { echo "$name failed under callgrind" >&2; exit 2; }
  awk '/^summary:/ { print $2; exit }' "$work/callgrind.out" >"$work/ir-$name"
}
run_program() {  # run_program BIN EXE [IR_NAME]: one run of EXE from BIN, counted as IR_NAME
  rm -rf "$out" "$home/settings"
  mkdir -p "$home/settings"
  : >"$LINK_TRANSCRIPT"
  export LINK_UI=script:$work/$2.script
  if [[ -n ${3:-} ]]; then
    count_ir "$3" "$1/$2"
  else
    measure "$2" "$1/$2"
  fi
  [[ -s $out ]] || { echo "$2 wrote no file" >&2; exit 2; }
}

names=(Quorvin24ToQa51 Quorvin24ToQf54)
declare -A best peak
for ((round = 1; round <= ${LINK_BENCH_ROUNDS:-3}; round++)); do
  for exe in "${names[@]}"; do
    for which in now ${base_bin:+before} scan; do
      case $which in
        now) result=$(run_program "$bin" "$exe") ;;
        before) result=$(run_program "$base_bin" "$exe") ;;
        scan) result=$(measure scan sqlite3 "$db" "${scan_of[$exe]}") ;;
      esac
      read -r s kb <<<"$result"
      key=$exe.$which
      if [[ -z ${best[$key]:-} ]] || awk -v a="$s" -v b="${best[$key]}" 'BEGIN{exit !(a<b)}'; then
        best[$key]=$s
      fi
      ((kb > ${peak[$key]:-0})) && peak[$key]=$kb
    done
  done
done

printf 'journal lines %d, %d cores, load average %s; processor seconds, best of %d\n' "$lines" \
  "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)" "${LINK_BENCH_ROUNDS:-3}"
met=1
for exe in "${names[@]}"; do
  for which in now ${base_bin:+before}; do
    key=$exe.$which
    ratio=$(awk -v p="${best[$key]}" -v s="${best[$exe.scan]}" 'BEGIN { printf "%.2f", p / s }')
    printf '%-16s %-6s %6.2f s  peak %6.1f MB  scan %6.2f s  ratio %s\n' "$exe" "$which" \
      "${best[$key]}" "$(awk -v k="${peak[$key]}" 'BEGIN { print k / 1024 }')" \
      "${best[$exe.scan]}" "$ratio"
    # Counted, the goal is judged by the count, which the load does not move.
    if [[ $exe == Quorvin24ToQa51 && $which == now ]] && ((ir == 0)); then
      awk -v r="$ratio" 'BEGIN { exit !(r > 1.0) }' && met=0
    fi
  done
done
if ((ir)); then
  for exe in "${names[@]}"; do
    count_ir "scan-$exe" sqlite3 "$db" "${scan_of[$exe]}"
    for which in now ${base_bin:+before}; do
      dir=$bin
      [[ $which == before ]] && dir=$base_bin
      run_program "$dir" "$exe" "$exe.$which"
      awk -v p="$(cat "$work/ir-$exe.$which")" -v s="$(cat "$work/ir-scan-$exe")" -v e="$exe" \
        -v w="$which" 'BEGIN { printf "%-16s %-6s Ir %14.0f  scan Ir %14.0f  ratio %.2f\n", e, w,
                                p, s, p / s }'
      if [[ $exe == Quorvin24ToQa51 && $which == now ]]; then
        awk -v p="$(cat "$work/ir-$exe.$which")" -v s="$(cat "$work/ir-scan-$exe")" \
          'BEGIN { exit !(p > s) }' && met=0
      fi
    done
  done
fi
echo "goal: Quorvin24ToQa51 at most 1.0 times its scan"
((met))
