#!/usr/bin/env bash
# Times the account-total walk (BooksBench) against the sqlite3 query that computes the same
# per-account, per-slot sums from the same file, in one run, and prints their ratio and peak
# memory. Usage: bench/run_books_bench.sh [BUILD_DIR] [JOURNAL_LINES]
set -euo pipefail
. "$(dirname "$0")/setup.sh" BooksBench "$@"

# The same sums as the walk: debits and credits, with their tax, per account and month slot.
query="SELECT debit_code, month_pos, SUM(debit_amount), SUM(debit_tax) FROM journal_lines
         WHERE data_no = 1 AND debit_code <> 0 GROUP BY debit_code, month_pos;
       SELECT credit_code, month_pos, SUM(credit_amount), SUM(credit_tax) FROM journal_lines
         WHERE data_no = 1 AND credit_code <> 0 GROUP BY credit_code, month_pos;
       SELECT code, SUM(debit_amount), SUM(credit_amount) FROM opening_balances
         WHERE data_no = 1 GROUP BY code;"

cat "$db" >/dev/null  # both start from a warm file cache
timed() {  # prints "seconds peak_kb" of one run of the command
  /usr/bin/time -f "%e %M" -o "$tmp" "$@" >/dev/null
  cat "$tmp"
}

best_walk=999999; best_sql=999999; walk_kb=0; sql_kb=0
for run in 1 2 3; do
  read -r s kb < <(QUORVIN_HOME=$home LINK_USER=bench timed "$bin/BooksBench")
  awk -v a="$s" -v b="$best_walk" 'BEGIN{exit !(a<b)}' && best_walk=$s
  (( kb > walk_kb )) && walk_kb=$kb
  read -r s kb < <(timed sqlite3 "$db" "$query")
  awk -v a="$s" -v b="$best_sql" 'BEGIN{exit !(a<b)}' && best_sql=$s
  (( kb > sql_kb )) && sql_kb=$kb
done

QUORVIN_HOME=$home LINK_USER=bench "$bin/BooksBench"
awk -v w="$best_walk" -v s="$best_sql" -v wk="$walk_kb" -v sk="$sql_kb" -v n="$lines" 'BEGIN{
  printf "journal lines        %d\n", n
  printf "account-total walk   %.2f s   peak %.1f MB\n", w, wk/1024
  printf "sqlite3 query        %.2f s   peak %.1f MB\n", s, sk/1024
  printf "ratio walk/query     %.2f  (goal <= 1.5; peak goal < 64 MB)\n", (s > 0 ? w/s : 0)
  exit !(w <= 1.5*s + 0.05 && wk < 65536)
}'
