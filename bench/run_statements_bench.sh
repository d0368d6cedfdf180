#!/usr/bin/env bash
# Times the corporate-tax statement link (Quorvin24ToQf54), run unattended through the script host
# on the synthetic books, without and with the general-ledger detail, beside the sqlite3 queries
# that read the same account sums (and, for the ledger, write the same ledger lines to a file), in
# one run; prints the best of three of each, the ratios and the peak memory.
# Usage: bench/run_statements_bench.sh [BUILD_DIR] [JOURNAL_LINES]   (a Release build)
set -euo pipefail
. "$(dirname "$0")/setup.sh" Quorvin24ToQf54 "$@"

# The program writes through the drive table: Z: is the Linux root.
export QUORVIN_HOME=$home LINK_USER=bench LINK_DRIVES='Z=/' LINK_TRANSCRIPT=$work/transcript
drive_path() { printf 'Z:%s' "${1//\//\\}"; }
# Both runs name their conditions, so the last conditions a run saves never steer the next.
printf '%s\n' "set 1015 $(drive_path "$work/plain.xml")" "check 1021 0" "key F12" \
  >"$work/plain.script"
printf '%s\n' "set 1015 $(drive_path "$work/ledger.xml")" "check 1021 1" "key F12" \
  >"$work/ledger.script"

# The account sums the statements are made of: debits and credits with their tax per account and
# month slot, and the amounts brought forward.
sums="SELECT debit_code, month_pos, SUM(debit_amount), SUM(debit_tax) FROM journal_lines
        WHERE data_no = 1 AND debit_code <> 0 GROUP BY debit_code, month_pos;
      SELECT credit_code, month_pos, SUM(credit_amount), SUM(credit_tax) FROM journal_lines
        WHERE data_no = 1 AND credit_code <> 0 GROUP BY credit_code, month_pos;
      SELECT code, SUM(debit_amount), SUM(credit_amount) FROM opening_balances
        WHERE data_no = 1 GROUP BY code;"
# The general ledger: every line under the account of each of its sides and the tax of other
# accounts' lines under the provisional tax accounts, in ledger order, with the line's own and
# counter account names, its description, amount and running balance.
ledger="WITH l AS (
  SELECT j.debit_code / 10000 AS account, j.debit_code AS own, j.credit_code AS counter,
         j.entry_date, j.txn_no, j.line_no, 2 AS side, j.debit_amount AS amount, j.description
    FROM journal_lines j WHERE j.data_no = 1 AND j.debit_code <> 0
  UNION ALL
  SELECT j.credit_code / 10000, j.credit_code, j.debit_code, j.entry_date, j.txn_no, j.line_no, 1,
         -j.credit_amount, j.description
    FROM journal_lines j WHERE j.data_no = 1 AND j.credit_code <> 0
  UNION ALL
  SELECT d.tax_paid_code / 10000, d.tax_paid_code, j.debit_code, j.entry_date, j.txn_no,
         j.line_no, 2, j.debit_tax, j.description
    FROM journal_lines j JOIN data_sets d ON d.data_no = j.data_no
   WHERE j.data_no = 1 AND d.tax_paid_code <> 0 AND j.debit_tax <> 0
     AND j.debit_code / 10000 <> d.tax_paid_code / 10000
  UNION ALL
  SELECT d.tax_received_code / 10000, d.tax_received_code, j.credit_code, j.entry_date, j.txn_no,
         j.line_no, 1, -j.credit_tax, j.description
    FROM journal_lines j JOIN data_sets d ON d.data_no = j.data_no
   WHERE j.data_no = 1 AND d.tax_received_code <> 0 AND j.credit_tax <> 0
     AND j.credit_code / 10000 <> d.tax_received_code / 10000)
SELECT l.account, l.txn_no, l.entry_date, o.name, c.name, l.description, l.amount,
       SUM(l.amount) OVER (PARTITION BY l.account
                           ORDER BY l.entry_date, l.txn_no, l.line_no, l.side DESC
                           ROWS UNBOUNDED PRECEDING)
  FROM l
  LEFT JOIN accounts o ON o.data_no = 1 AND o.code = l.own
  LEFT JOIN accounts c ON c.data_no = 1 AND c.code = l.counter
 ORDER BY l.account, l.entry_date, l.txn_no, l.line_no, l.side DESC;"

scan=$(scan_sql "${account_columns[@]}")
ledger_scan=$(scan_sql txn_no line_no entry_date month_pos compound_code debit_code debit_dept \
  debit_amount debit_tax credit_code credit_dept credit_amount credit_tax "length(description)")

cat "$db" >/dev/null  # every run starts from a warm file cache

run_link() {  # prints "seconds peak_kb" of one run of the program with script $1 writing $2
  rm -f "$2"
  : >"$LINK_TRANSCRIPT"
  if ! LINK_UI=script:$1 /usr/bin/time -f "%e %M" -o "$tmp" "$bin/Quorvin24ToQf54" >/dev/null \
      || [[ ! -s $2 ]]; then
    echo "Quorvin24ToQf54 failed (script $1); transcript:" >&2
    grep -v '^progress ' "$LINK_TRANSCRIPT" >&2 || true
    exit 2
  fi
  cat "$tmp"
}
run_sql() {  # prints "seconds peak_kb" of one sqlite3 run of $1 with its output in $2
  /usr/bin/time -f "%e %M" -o "$tmp" sqlite3 "$db" "$1" >"$2"
  cat "$tmp"
}
faster() { awk -v a="$1" -v b="$2" 'BEGIN{exit !(a<b)}'; }

declare -A best=([plain]=999999 [ledger]=999999 [sums]=999999 [lines]=999999 [scan]=999999
                 [lscan]=999999)
declare -A peak=([plain]=0 [ledger]=0 [sums]=0 [lines]=0 [scan]=0 [lscan]=0)
for run in 1 2 3; do
  for what in plain ledger sums lines scan lscan; do
    case $what in
      plain) out=$(run_link "$work/plain.script" "$work/plain.xml") ;;
      ledger) out=$(run_link "$work/ledger.script" "$work/ledger.xml") ;;
      sums) out=$(run_sql "$sums" "$work/sums.txt") ;;
      lines) out=$(run_sql "$sums $ledger" "$work/lines.txt") ;;
      scan) out=$(run_scan) ;;
      lscan) out=$(run_scan "$ledger_scan") ;;
    esac
    read -r s kb <<<"$out"
    faster "$s" "${best[$what]}" && best[$what]=$s
    ((kb > peak[$what])) && peak[$what]=$kb
  done
  if ((run == 1)); then
    grep -q 'QF00780S02' "$work/plain.xml" && { echo "ledger detail written unasked" >&2; exit 2; }
    written=$(grep -a -c '<QF00780S02>' "$work/ledger.xml" || true)
    ((written > 0)) || { echo "no ledger detail written" >&2; exit 2; }
    floor_lines=$(($(wc -l <"$work/lines.txt") - $(wc -l <"$work/sums.txt")))
    ledger_bytes=$(stat -c %s "$work/ledger.xml")
    floor_bytes=$(stat -c %s "$work/lines.txt")
  fi
  rm -f "$work/ledger.xml" "$work/lines.txt"
done

echo "without ledger detail:"
scan_report "${best[plain]}" "${best[scan]}" "${peak[scan]}"
echo "with ledger detail:"
scan_report "${best[ledger]}" "${best[lscan]}" "${peak[lscan]}"
awk -v n="$lines" -v cores="$(nproc)" -v lw="$written" -v lf="$floor_lines" \
    -v xb="$ledger_bytes" -v fb="$floor_bytes" \
    -v p="${best[plain]}" -v l="${best[ledger]}" -v s="${best[sums]}" -v q="${best[lines]}" \
    -v pk="${peak[plain]}" -v lk="${peak[ledger]}" -v sk="${peak[sums]}" -v qk="${peak[lines]}" '
function ratio(a, b) { return b > 0 ? a / b : 0 }
BEGIN {
  printf "journal lines %d, %d cores; best of 3\n", n, cores
  printf "without ledger detail  Quorvin24ToQf54 %7.2f s  peak %6.1f MB\n", p, pk / 1024
  printf "                       sqlite3 sums    %7.2f s  peak %6.1f MB\n", s, sk / 1024
  printf "                       ratio %.2f  (goal <= 2; peak goal < 100 MB)\n", ratio(p, s)
  printf "with ledger detail     Quorvin24ToQf54 %7.2f s  peak %6.1f MB  %d lines, %.0f MB file\n",
         l, lk / 1024, lw, xb / 1048576
  printf "                       sqlite3 ledger  %7.2f s  peak %6.1f MB  %d lines, %.0f MB file\n",
         q, qk / 1024, lf, fb / 1048576
  printf "                       ratio %.2f  (goal <= 1.5; peak goal < 100 MB)\n", ratio(l, q)
  exit !(p <= 2 * s + 0.05 && pk < 102400 && l <= 1.5 * q + 0.05 && lk < 102400)
}'
