#!/usr/bin/env bash
# Times the consumption-tax link (Quorvin24ToQa51) aggregating the synthetic books, run unattended
# through the script host, beside the sqlite3 queries that read the same sums (the pre-output
# checks, the totals per rate and business type, the account totals and the non-purchase journal
# sums), in one run; prints the best of three of each, the ratio and the peak memory.
# Usage: bench/run_consumption_tax_bench.sh [BUILD_DIR] [JOURNAL_LINES]   (a Release build)
set -euo pipefail
. "$(dirname "$0")/setup.sh" Quorvin24ToQa51 "$@"
export QUORVIN_HOME=$home LINK_USER=bench LINK_DRIVES='Z=/' LINK_TRANSCRIPT=$work/transcript
out=$work/out.xml
printf '%s\n' "set 1008 Z:${out//\//\\}" "key F12" >"$work/script"

# What the aggregation reads: the checks (business type 6, undecided imports), the tax totals by
# month, class, rate, marks and business type, the account totals, and the journal lines that are
# no taxable purchase summed per account.
sums="SELECT COUNT(*) FROM journal_lines WHERE data_no = 1
        AND (debit_business_type = 6 OR credit_business_type = 6);
      SELECT COUNT(*) FROM journal_lines WHERE data_no = 1
        AND (debit_tax_class BETWEEN 31 AND 37 OR credit_tax_class BETWEEN 31 AND 37);
      SELECT j.month_pos, j.debit_tax_class, j.debit_tax_rate, COALESCE(m.debit_reduced, 0),
             COALESCE(m.debit_no_invoice, 0), j.debit_business_type, SUM(j.debit_amount),
             SUM(j.debit_tax)
        FROM journal_lines j LEFT JOIN journal_tax_marks m ON m.data_no = j.data_no
         AND m.txn_no = j.txn_no AND m.line_no = j.line_no
       WHERE j.data_no = 1 AND j.debit_tax_class BETWEEN 10 AND 48 GROUP BY 1, 2, 3, 4, 5, 6;
      SELECT j.month_pos, j.credit_tax_class, j.credit_tax_rate, COALESCE(m.credit_reduced, 0),
             COALESCE(m.credit_no_invoice, 0), j.credit_business_type, SUM(j.credit_amount),
             SUM(j.credit_tax)
        FROM journal_lines j LEFT JOIN journal_tax_marks m ON m.data_no = j.data_no
         AND m.txn_no = j.txn_no AND m.line_no = j.line_no
       WHERE j.data_no = 1 AND j.credit_tax_class BETWEEN 10 AND 48 GROUP BY 1, 2, 3, 4, 5, 6;
      SELECT debit_code, month_pos, SUM(debit_amount), SUM(debit_tax) FROM journal_lines
        WHERE data_no = 1 AND debit_code <> 0 GROUP BY debit_code, month_pos;
      SELECT credit_code, month_pos, SUM(credit_amount), SUM(credit_tax) FROM journal_lines
        WHERE data_no = 1 AND credit_code <> 0 GROUP BY credit_code, month_pos;
      SELECT code, SUM(debit_amount), SUM(credit_amount) FROM opening_balances
        WHERE data_no = 1 GROUP BY code;
      SELECT debit_code, SUM(debit_amount), SUM(debit_tax) FROM journal_lines WHERE data_no = 1
        AND (debit_tax_class < 21 OR debit_tax_class = 24 OR debit_tax_class >= 30)
        GROUP BY debit_code;
      SELECT credit_code, SUM(credit_amount), SUM(credit_tax) FROM journal_lines WHERE data_no = 1
        AND (credit_tax_class < 21 OR credit_tax_class = 24 OR credit_tax_class >= 30)
        GROUP BY credit_code;"

cat "$db" >/dev/null  # every run starts from a warm file cache

run_link() {
  rm -f "$out"
  : >"$LINK_TRANSCRIPT"
  if ! LINK_UI=script:$work/script /usr/bin/time -f "%e %M" -o "$tmp" "$bin/Quorvin24ToQa51" \
      >/dev/null || [[ ! -s $out ]]; then
    echo "Quorvin24ToQa51 failed; transcript:" >&2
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

best_link=999999 best_sql=999999 peak_link=0 peak_sql=0
for run in 1 2 3; do
  read -r s kb <<<"$(run_link)"
  faster "$s" "$best_link" && best_link=$s
  ((kb > peak_link)) && peak_link=$kb
  read -r s kb <<<"$(run_sql)"
  faster "$s" "$best_sql" && best_sql=$s
  ((kb > peak_sql)) && peak_sql=$kb
done
grep -aq '<KAZEIURIAGEZEINUKI10_WARIMODOSHI>[0-9]' "$out" || { echo "no sales summed" >&2; exit 2; }

awk -v n="$lines" -v cores="$(nproc)" -v l="$best_link" -v s="$best_sql" -v lk="$peak_link" \
    -v sk="$peak_sql" '
BEGIN {
  printf "journal lines %d, %d cores; best of 3\n", n, cores
  printf "Quorvin24ToQa51 %7.2f s  peak %6.1f MB\n", l, lk / 1024
  printf "sqlite3 sums    %7.2f s  peak %6.1f MB\n", s, sk / 1024
  printf "ratio %.2f  (goal <= 1.5; peak goal < 100 MB)\n", (s > 0 ? l / s : 0)
  exit !(l <= 1.5 * s + 0.05 && lk < 102400)
}'
