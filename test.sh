#!/usr/bin/env bash
# Sets up the machine, builds the Debug configuration with the sanitizers and runs every test,
# then the fuzz targets. A passing run says what it builds, how far the tests are, and ends with
# one line of what passed and how long it took; a failure shows the compiler's messages or the
# failing tests' output in full, and makes the script fail. The whole logs stay in the build
# folder: build-output.txt, ctest-output.txt, fuzz-output.txt.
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

mkdir -p "$build"
echo "test.sh: building $build (Debug, with the address and undefined-behaviour sanitizers)"
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DLINK_SANITIZE=ON &&
  cmake --build "$build" -j "$jobs"; } >"$build/build-output.txt" 2>&1; then
  # What the compiler, the linker and CMake said, without the progress lines.
  grep -vE '^\[ *[0-9]+%\] (Building|Linking|Built|Generating|Automatic)|^(Consolidate compiler|gmake)' \
    "$build/build-output.txt" || true
  echo "test.sh: the build FAILED (see above; all of it in $build/build-output.txt); $(took)"
  exit 1
fi

# A sanitizer report ends the test with 86, a code no program ever uses as its result.
export ASAN_OPTIONS="exitcode=86:detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=86"
export LSAN_OPTIONS="exitcode=86"
# The tests get a temporary folder of their own, which must be empty again at the end: whatever a
# test leaves there fails the run, named.
outer_tmp=${TMPDIR:-/tmp}
run_tmp=$(mktemp -d "$outer_tmp/link-tests-XXXXXX")
trap 'rm -rf "$run_tmp"' EXIT
log="$build/ctest-output.txt"
total=$(cd "$build" && ctest -N | sed -n 's/^Total Tests: //p')
echo "test.sh: running ${total:-the} tests, $jobs at a time"
tests_status=0
# One line at every tenth of the tests; every line of ctest goes to the log.
: >"$log"
(cd "$build" && TMPDIR="$run_tmp" ctest --output-on-failure -j "$jobs" --timeout 300) >"$log" 2>&1 &
ctest_pid=$!
awk -v total="${total:-0}" '
  /^ *[0-9]+\/[0-9]+ Test +#[0-9]+:/ {
    done++
    if ($0 !~ / Passed +[0-9.]+ sec$/ && $0 !~ /Not Run \(Disabled\)|Skipped/) failed++
    if (total > 0 && int(done * 10 / total) > shown) {
      shown = int(done * 10 / total)
      printf "test.sh: %d of %d tests done, %d failed\n", done, total, failed
      fflush()
    }
  }' < <(tail -n +1 -f --pid="$ctest_pid" "$log" 2>/dev/null)
wait "$ctest_pid" || tests_status=$?
tests=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1 || true)
if [ "$tests_status" -ne 0 ]; then
  # Each failing test's result line with all it printed, then ctest's list of them.
  awk '
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+:/ {
      printing = ($0 !~ / Passed +[0-9.]+ sec$/ && $0 !~ /Not Run \(Disabled\)|Skipped/)
    }
    /^ +Start +[0-9]+: / || /^[0-9]+% tests passed/ { printing = 0 }
    /^The following tests FAILED:/ { printing = 1 }
    /^Errors while running CTest/ { printing = 0 }
    printing' "$log"
fi
left=$(cd "$run_tmp" && find . -mindepth 1 -maxdepth 2 -printf '%P\n' | sort | head -n 40)
if [ -n "$left" ]; then
  echo "test.sh: the tests left these in their temporary folder:"
  printf '%s\n' "$left" | sed 's/^/  /'
  tests_status=1
  tests="${tests:+$tests, }something left in the temporary folder"
fi

# The fuzz targets, built with clang and libFuzzer, each for a few seconds from its seed corpus.
echo "test.sh: building and running the fuzz targets"
fuzz_status=0
fuzz/run.sh build-fuzz >"$build/fuzz-output.txt" 2>&1 || fuzz_status=$?
fuzzed=$( (find build-fuzz -maxdepth 1 -name '*_fuzz' -type f -executable 2>/dev/null || true) |
  wc -l)

if [ "$fuzz_status" -eq 0 ]; then
  fuzz="$fuzzed fuzz targets ran ${LINK_FUZZ_SECONDS:-4} s each and found nothing"
else
  cat "$build/fuzz-output.txt"
  fuzz="the fuzz targets FAILED (see above)"
fi
if [ "$tests_status" -ne 0 ]; then
  tests="tests FAILED: ${tests:-ctest did not finish}"
fi
echo "test.sh: ${tests:-no tests ran}; $fuzz; $(took)"
[ "$tests_status" -eq 0 ] && [ "$fuzz_status" -eq 0 ]
