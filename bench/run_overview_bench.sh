#!/usr/bin/env bash
# Times the overview-statement link (Quorvin24ToQm55_G), run unattended through the script host
# on the synthetic books, beside the sqlite3 query that reads the same account sums, in one run;
# prints the best of three of each, the ratio and the peak memory.
# Usage: bench/run_overview_bench.sh [BUILD_DIR] [JOURNAL_LINES]   (a Release build)
set -euo pipefail
. "$(dirname "$0")/setup.sh" Quorvin24ToQm55_G "$@"

export QUORVIN_HOME=$home LINK_USER=bench LINK_DRIVES='Z=/' LINK_TRANSCRIPT=$work/transcript
drive_path() { printf 'Z:%s' "${1//\//\\}"; }
printf '%s\n' "set 1008 $(drive_path "$work/overview.xml")" "key F12" >"$work/script"

# The account sums the items are made of: debits and credits with their tax per account and
# month slot, and the amounts brought forward.
sums="SELECT debit_code, month_pos, SUM(debit_amount), SUM(debit_tax) FROM journal_lines
        WHERE data_no = 1 AND debit_code <> 0 GROUP BY debit_code, month_pos;
      SELECT credit_code, month_pos, SUM(credit_amount), SUM(credit_tax) FROM journal_lines
        WHERE data_no = 1 AND credit_code <> 0 GROUP BY credit_code, month_pos;
      SELECT code, SUM(debit_amount), SUM(credit_amount) FROM opening_balances
        WHERE data_no = 1 GROUP BY code;"

scan=$(scan_sql "${account_columns[@]}")

cat "$db" >/dev/null  # every run starts from a warm file cache

run_link() {  # prints "seconds peak_kb" of one run of the program
  rm -f "$work/overview.xml" "$home"/settings/QM5*_G_bench_*.env
  : >"$LINK_TRANSCRIPT"
  if ! LINK_UI=script:$work/script /usr/bin/time -f "%e %M" -o "$tmp" "$bin/Quorvin24ToQm55_G" \
      >/dev/null || [[ ! -s $work/overview.xml ]]; then
    echo "Quorvin24ToQm55_G failed; transcript:" >&2
    grep -v '^progress ' "$LINK_TRANSCRIPT" >&2 || true
    exit 2
  fi
  cat "$tmp"
}
run_sql() {
  /usr/bin/time -f "%e %M" -o "$tmp" sqlite3 "$db" "$sums" >"$work/sums.txt"
  cat "$tmp"
}
faster() { awk -v a="$1" -v b="$2" 'BEGIN{exit !(a<b)}'; }

declare -A best=([link]=999999 [sums]=999999 [scan]=999999)
declare -A peak=([link]=0 [sums]=0 [scan]=0)
for run in 1 2 3; do
  for what in link sums scan; do
    case $what in
      link) out=$(run_link) ;;
      sums) out=$(run_sql) ;;
      scan) out=$(run_scan) ;;
    esac
    read -r s kb <<<"$out"
    faster "$s" "${best[$what]}" && best[$what]=$s
    ((kb > peak[$what])) && peak[$what]=$kb
  done
done

scan_report "${best[link]}" "${best[scan]}" "${peak[scan]}"
awk -v n="$lines" -v cores="$(nproc)" -v p="${best[link]}" -v s="${best[sums]}" \
    -v pk="${peak[link]}" -v sk="${peak[sums]}" '
function ratio(a, b) { return b > 0 ? a / b : 0 }
BEGIN {
  printf "journal lines %d, %d cores; best of 3\n", n, cores
  printf "Quorvin24ToQm55_G %7.2f s  peak %6.1f MB\n", p, pk / 1024
  printf "sqlite3 sums      %7.2f s  peak %6.1f MB\n", s, sk / 1024
  printf "ratio %.2f  (goal <= 1.5; peak goal < 100 MB)\n", ratio(p, s)
  exit !(p <= 1.5 * s + 0.05 && pk < 102400)
}'
