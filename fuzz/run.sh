#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a fixed few seconds from its seed corpus
# (kept in fuzz/corpus/<target>); a finding stops the script with the fuzzer's report.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(realpath -m "${1:-$here/../build-fuzz}")"
seconds="${LINK_FUZZ_SECONDS:-4}"
cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for target in "$build"/*_fuzz; do
  name="$(basename "$target")"
  mkdir -p "$work/$name"
  echo "fuzzing $name for ${seconds}s" >&2
  # New inputs go to the scratch corpus; the seeds in the repository are only read.
  (cd "$work" && "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=0 "$work/$name" "$here/corpus/$name" 2>"$work/$name.log") || {
    tail -n 60 "$work/$name.log" >&2
    exit 1
  }
done
