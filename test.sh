#!/usr/bin/env bash
# Sets up the machine, builds the Debug configuration with the sanitizers and runs every test,
# then the fuzz targets. The last line says what passed and how long it took; any failure makes
# the script fail.
set -euo pipefail
cd "$(dirname "$0")"
start=$SECONDS
. tools/sh/deps.sh
link_install_deps "${LINK_BUILD_PACKAGES[@]}"
# The GUI tests check the file chooser's Japanese buttons.
link_japanese_locale

build=build-test
jobs=$(nproc)
took() {
  local elapsed=$((SECONDS - start))
  echo "$((elapsed / 60)) min $((elapsed % 60)) s"
}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DLINK_SANITIZE=ON >/dev/null
if ! cmake --build "$build" -j "$jobs"; then
  echo "test.sh: the build FAILED (see above); $(took)"
  exit 1
fi

# A sanitizer report ends the test with 86, a code no program ever uses as its result.
export ASAN_OPTIONS="exitcode=86:detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=86"
export LSAN_OPTIONS="exitcode=86"
tests_status=0
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 300) 2>&1 |
  tee "$build/ctest-output.txt" || tests_status=$?
tests=$(grep -E '^[0-9]+% tests passed' "$build/ctest-output.txt" | tail -n 1 || true)

# The fuzz targets, built with clang and libFuzzer, each for a few seconds from its seed corpus.
fuzz_status=0
fuzz/run.sh build-fuzz || fuzz_status=$?
fuzzed=$( (find build-fuzz -maxdepth 1 -name '*_fuzz' -type f -executable 2>/dev/null || true) |
  wc -l)

if [ "$fuzz_status" -eq 0 ]; then
  fuzz="$fuzzed fuzz targets ran ${LINK_FUZZ_SECONDS:-4} s each and found nothing"
else
  fuzz="the fuzz targets FAILED (see above)"
fi
if [ "$tests_status" -ne 0 ]; then
  tests="tests FAILED: ${tests:-ctest did not finish}"
fi
echo "test.sh: ${tests:-no tests ran}; $fuzz; $(took)"
[ "$tests_status" -eq 0 ] && [ "$fuzz_status" -eq 0 ]
