#!/usr/bin/env bash
# demo.sh on the test build: the path it prints last is the file the run wrote, the demo user is
# chosen only when the caller named none, and a LINK_USER the caller set is kept. The demo home
# and every file of the test are in a folder of the test's own: another run of demo.sh on the same
# build, a suite's or a developer's, never shares them.
set -uo pipefail
src=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home="$work/home"
err="$work/stderr.txt"
: >"$err"
# A failure shows what the last demo.sh said on standard error.
fail() {
  echo "demo_script_test: $*" >&2
  sed 's/^/  demo.sh: /' "$err" >&2
  exit 1
}

# demo.sh on this build and the test's home; the last line it printed.
run() {
  LINK_DEMO_BUILD="$build" LINK_DEMO_HOME="$home" "$src/demo.sh" "$@" 2>"$err" | tail -n 1
}

settings="$home/settings/Quorvin24ToQF54.env"

# A name it does not know is answered with the programs of programs.tsv before anything is
# installed or built; a known name in another case is the program.
nowhere="$work/nowhere"
LINK_DEMO_BUILD="$nowhere" "$src/demo.sh" Quorvin24ToQf99 >/dev/null 2>"$err"
[ $? -eq 2 ] || fail "an unknown program did not end with 2"
[ ! -e "$nowhere" ] || fail "an unknown program built something"
listed=$(grep -v '^#' "$src/programs.tsv" | tail -n +2 | cut -f 1 | sed 's/^/  /')
[ "$(grep '^  ' "$err")" = "$listed" ] || fail "an unknown program was not answered with the programs"
# The help is taken whole before it is searched: a reader that stops at the first match would end
# demo.sh by SIGPIPE whenever the text came in more than one write.
help=$(LINK_DEMO_BUILD="$nowhere" "$src/demo.sh" --help 2>"$err") || fail "--help ended with $?"
grep -q '^  Quorvin24ToQn57 ' <<<"$help" || fail "--help does not list the programs"
grep -q 'set -euo' <<<"$help" && fail "--help shows the script's code"
out=$(unset LINK_USER; run quorvin24toqf54)
[ -f "$out" ] || fail "a name in lower case did not run the program: '$out'"

out=$(unset LINK_USER; run Quorvin24ToQf54)
[ -f "$out" ] || fail "no file at the printed path '$out'"
grep -q '^demo-corp/' "$settings" || fail "the demo user did not run the program"
case "$out" in "$home/output/"*) ;; *) fail "printed $out" ;; esac

# The asset export prints its CSV file.
csv=$(unset LINK_USER; run Quorvin24ToQn57)
case "$csv" in "$home/output/assets.csv") ;; *) fail "printed $csv" ;; esac
[ -f "$csv" ] || fail "no asset file at '$csv'"

# The builder's login works the corporation too; named by LINK_USER, it is the one that runs.
user=$(id -un)
case "$user" in demo-*) exit 0 ;; esac
out=$(LINK_USER="$user" run Quorvin24ToQf54)
[ -f "$out" ] || fail "no file at the printed path '$out' for $user"
tail -n 1 "$settings" | grep -q "^$user/" || fail "LINK_USER=$user was not kept: $(tail -n 1 "$settings")"
echo "demo.sh prints the written file and keeps LINK_USER"
