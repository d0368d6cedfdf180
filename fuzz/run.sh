#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a fixed few seconds from its seed corpus
# (kept in fuzz/corpus/<target>); a finding fails the script with the fuzzer's report.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(realpath -m "${1:-$here/../build-fuzz}")"
seconds="${LINK_FUZZ_SECONDS:-4}"
echo "fuzz: building the targets with clang and libFuzzer in $build" >&2
cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j "$(nproc)" >&2
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The targets run side by side, each in a scratch folder of its own; new inputs go to the scratch
# corpus, and the seeds in the repository are only read.
pids=()
names=()
for target in "$build"/*_fuzz; do
  name="$(basename "$target")"
  mkdir -p "$work/$name" "$work/$name.run"
  echo "fuzzing $name for ${seconds}s" >&2
  (cd "$work/$name.run" && exec "$target" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=0 "$work/$name" "$here/corpus/$name" \
    2>"$work/$name.log") &
  pids+=("$!")
  names+=("$name")
done
failed=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "${names[$i]} found a fault:" >&2
    tail -n 60 "$work/${names[$i]}.log" >&2
    failed=1
  fi
done
exit "$failed"
