#!/usr/bin/env bash
# Times the breakdown-statement link (Quorvin24ToQm56_U), run unattended through the script host
# on the synthetic books for the whole fiscal year, beside the sqlite3 queries that read the same
# account sums, in one run; prints the best of three of each, the ratio and the peak memory.
# Usage: bench/run_breakdown_bench.sh [BUILD_DIR] [JOURNAL_LINES]   (a Release build)
set -euo pipefail
. "$(dirname "$0")/setup.sh" Quorvin24ToQm56_U "$@"

# The program writes through the drive table: Z: is the Linux root.
export QUORVIN_HOME=$home LINK_USER=bench LINK_DRIVES='Z=/' LINK_TRANSCRIPT=$work/transcript
drive_path() { printf 'Z:%s' "${1//\//\\}"; }
# The run names its conditions (the to month the dialog offers first: the year's last month), so
# the conditions a run saves never steer the next.
printf '%s\n' "set 1015 $(drive_path "$work/out.xml")" "check 1004 0" "key F12" >"$work/script"

# The balances are made of these sums: debits and credits with their tax per account and month
# slot, and the amounts brought forward.
sums="SELECT debit_code, month_pos, SUM(debit_amount), SUM(debit_tax) FROM journal_lines
        WHERE data_no = 1 AND debit_code <> 0 GROUP BY debit_code, month_pos;
      SELECT credit_code, month_pos, SUM(credit_amount), SUM(credit_tax) FROM journal_lines
        WHERE data_no = 1 AND credit_code <> 0 GROUP BY credit_code, month_pos;
      SELECT code, SUM(debit_amount), SUM(credit_amount) FROM opening_balances
        WHERE data_no = 1 GROUP BY code;"

scan=$(scan_sql "${account_columns[@]}")

cat "$db" >/dev/null  # every run starts from a warm file cache

run_link() {  # prints "seconds peak_kb" of one run of the program
  rm -f "$work/out.xml"
  : >"$LINK_TRANSCRIPT"
  if ! LINK_UI=script:$work/script /usr/bin/time -f "%e %M" -o "$tmp" "$bin/Quorvin24ToQm56_U" \
      >/dev/null || [[ ! -s $work/out.xml ]]; then
    echo "Quorvin24ToQm56_U failed; transcript:" >&2
    grep -v '^progress ' "$LINK_TRANSCRIPT" >&2 || true
    exit 2
  fi
  cat "$tmp"
}
run_sql() {  # prints "seconds peak_kb" of one sqlite3 run of the sums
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
accounts=$(grep -a -c '<KANJYOKAMOKU ' "$work/out.xml" || true)
subs=$(grep -a -c '<HOJYOKAMOKU ' "$work/out.xml" || true)

scan_report "${best[link]}" "${best[scan]}" "${peak[scan]}"
awk -v n="$lines" -v cores="$(nproc)" -v a="$accounts" -v h="$subs" \
    -v p="${best[link]}" -v s="${best[sums]}" -v pk="${peak[link]}" -v sk="${peak[sums]}" '
function ratio(a, b) { return b > 0 ? a / b : 0 }
BEGIN {
  printf "journal lines %d, %d cores; best of 3; %d accounts, %d sub-accounts written\n",
         n, cores, a, h
  printf "Quorvin24ToQm56_U %7.2f s  peak %6.1f MB\n", p, pk / 1024
  printf "sqlite3 sums      %7.2f s  peak %6.1f MB\n", s, sk / 1024
  printf "ratio %.2f  (goal <= 1.0; peak goal < 100 MB)\n", ratio(p, s)
  exit !(p <= s + 0.05 && pk < 102400)
}'
