#!/usr/bin/env bash
# The asset export on synthetic registers of 50,000 and 200,000 assets: processor time (user +
# system) and peak resident memory of unattended runs, the best time and highest peak of three.
# Goals: peak memory under 100 MB at 200,000 assets, growing by less than 20 MB from 50,000 (no
# asset record is held: what grows is the look-up of the codes the duplicate check compares and
# the walk's asset numbers, under 140 bytes an asset).
# Usage: bench/run_asset_export_bench.sh [BUILD_DIR]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
bin=$build/bin
for tool in MakeSyntheticBooks Quorvin24ToQn57; do
  [[ -x $bin/$tool ]] || { echo "missing $bin/$tool: build the target $tool first" >&2; exit 2; }
done
[[ -x /usr/bin/time ]] || { echo "missing /usr/bin/time (apt-get install time)" >&2; exit 2; }
if ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt" 2>/dev/null; then
  echo "warning: $build is not a Release build; its figures mean little" >&2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

declare -A cpu peak
for assets in 50000 200000; do
  home=$build/bench-assets-$assets
  if [[ ! -f $home/books.db ]]; then
    "$bin/MakeSyntheticBooks" "$home" --lines 1 --assets "$assets" >/dev/null || exit 2
  fi
  out=$work/out-$assets
  mkdir -p "$out"
  best_cpu=; best_peak=0
  for round in 1 2 3; do
    rm -f "$out"/*
    printf 'set 1007 Z:%s\\assets.csv\nclick 1005\n' "${out//\//\\}" >"$work/script"
    QUORVIN_HOME=$home LINK_USER=bench LINK_UI=script:$work/script LINK_TEXT_VIEWER=/bin/true \
      /usr/bin/time -o "$work/time" -f '%U %S %M' "$bin/Quorvin24ToQn57" >/dev/null 2>&1
    status=$?
    [[ $status -eq 0 ]] || { echo "the export of $assets assets ended with $status" >&2; exit 2; }
    read -r user sys kb <"$work/time"
    c=$(echo "$user + $sys" | bc)
    if [[ -z $best_cpu ]] || (($(echo "$c < $best_cpu" | bc))); then best_cpu=$c; fi
    ((kb > best_peak)) && best_peak=$kb
  done
  lines=$(($(wc -l <"$out/assets.csv") - 7))
  [[ $lines -eq $assets ]] || { echo "$lines asset lines for $assets assets" >&2; exit 2; }
  cpu[$assets]=$best_cpu
  peak[$assets]=$best_peak
  printf '%7d assets: processor %5.2f s, peak %6.1f MB\n' "$assets" "$best_cpu" \
    "$(echo "scale=1; $best_peak / 1024" | bc)"
done
growth=$(((peak[200000] - peak[50000]) / 1024))
echo "peak memory grows by $growth MB from 50,000 to 200,000 assets"
((peak[200000] < 100 * 1024 && growth < 20)) || exit 1
