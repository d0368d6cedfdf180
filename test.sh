#!/usr/bin/env bash
# Sets up the machine, builds the Debug configuration with the sanitizers and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
. tools/sh/deps.sh
link_install_deps "${LINK_BUILD_PACKAGES[@]}"
# The GUI tests check the file chooser's Japanese buttons.
link_japanese_locale

build=build-test
jobs=$(nproc)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DLINK_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$jobs"

# A sanitizer report ends the test with 86, a code no program ever uses as its result.
export ASAN_OPTIONS="exitcode=86:detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=86"
export LSAN_OPTIONS="exitcode=86"
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 300
cd ..

# The fuzz targets, built with clang and libFuzzer, each for a few seconds from its seed corpus.
fuzz/run.sh build-fuzz
