#!/usr/bin/env bash
# Sets up the machine, builds Release into build/ and runs the main job.
set -euo pipefail
cd "$(dirname "$0")"
. tools/sh/deps.sh
link_install_deps "${LINK_BUILD_PACKAGES[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" >&2

# The demo books: a corporation, a blue-form and a white-form individual, one user each.
build/bin/MakeDemoHome build/demo-home >&2
export QUORVIN_HOME="$PWD/build/demo-home"

export LINK_DRIVES="${LINK_DRIVES:-Z=/}"
out='Z:\tmp\link-demo\new\folder\out.xml'
rm -rf /tmp/link-demo
written=$(build/bin/LinkSkeletonDemo "$out" | tail -n 1)
tools/sh/xmlcheck.sh "$written"
echo "$written"
