#!/usr/bin/env bash
# demo.sh on the test build: the path it prints last is the file the run wrote, the demo user is
# chosen only when the caller named none, and a LINK_USER the caller set is kept.
set -uo pipefail
src=$1
build=$2
fail() { echo "demo_script_test: $*" >&2; exit 1; }

run() {
  LINK_DEMO_BUILD="$build" "$src/demo.sh" "$@" 2>"$build/demo-test-stderr.txt" | tail -n 1
}

settings="$build/demo-home/settings/Quorvin24ToQF54.env"

out=$(env -u LINK_USER LINK_DEMO_BUILD="$build" "$src/demo.sh" Quorvin24ToQf54 2>/dev/null | tail -n 1)
[ -f "$out" ] || fail "no file at the printed path '$out'"
grep -q '^demo-corp/' "$settings" || fail "the demo user did not run the program"
case "$out" in "$(cd "$build" && pwd)/demo-home/output/"*) ;; *) fail "printed $out" ;; esac

# The builder's login works the corporation too; named by LINK_USER, it is the one that runs.
user=$(id -un)
case "$user" in demo-*) exit 0 ;; esac
out=$(LINK_USER="$user" run Quorvin24ToQf54)
[ -f "$out" ] || fail "no file at the printed path '$out' for $user"
tail -n 1 "$settings" | grep -q "^$user/" || fail "LINK_USER=$user was not kept: $(tail -n 1 "$settings")"
echo "demo.sh prints the written file and keeps LINK_USER"
