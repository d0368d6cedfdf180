#!/usr/bin/env bash
# Every fenced block of README.md and docs/ runs as written (a block tagged `text` is not
# commands; docs/own-books.md has a test of its own), in the order a reader meets them, in a
# scratch folder that stands for a fresh clone after its build: build/bin is this build's, HOME a
# scratch folder, no display. A command that needs a display or takes minutes is skipped, and
# the check says which and why.
#   docs_commands_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clone="$work/clone"
mkdir -p "$clone/build" "$work/home"
ln -s "$build/bin" "$clone/build/bin"

# Why a command is not run here, or nothing when it is.
skip_reason() {
  case "$1" in
    ./test.sh) echo "runs every test, this check among them, for minutes" ;;
    ./demo.sh*) echo "builds Release into build/ for minutes; the DemoScript test runs demo.sh" ;;
    build/bin/Quorvin24To*) case "$1" in LINK_UI=*) ;; *) echo "shows its dialogs: needs a display" ;; esac ;;
  esac
}

# The actions README.md says run.txt holds: the output path, then F12.
printf 'set 1015 %s\nkey F12\n' "Z:$(printf '%s' "$work/out.xml" | tr '/' '\\')" >"$clone/run.txt"

status=0
blocks=0
for doc in "$src/README.md" "$src"/docs/*.md; do
  name=${doc#"$src/"}
  # The guide to one's own books runs in one shell with its SQL blocks: OwnBooks runs it.
  [ "$name" = docs/own-books.md ] && continue
  line_no=0
  in_block=0
  script=
  while IFS= read -r line || [ -n "$line" ]; do
    line_no=$((line_no + 1))
    if [ "$in_block" = 0 ]; then
      case "$line" in
        '```'*)
          in_block=1
          start=$line_no
          tag=${line#'```'}
          script=
          ;;
      esac
      continue
    fi
    if [ "$line" != '```' ]; then
      # The command without its trailing comment, for the skip list.
      command=$(printf '%s' "$line" | sed -E 's/[[:space:]]+#.*$//; s/^[[:space:]]+//; s/[[:space:]]+$//')
      reason=$(skip_reason "$command")
      if [ -n "$reason" ]; then
        echo "$name:$line_no skipped ($reason): $command"
        script+=$':\n'
      else
        script+="$line"$'\n'
      fi
      continue
    fi
    in_block=0
    [ "$tag" = text ] && continue
    blocks=$((blocks + 1))
    printf '%s' "$script" >"$work/block.sh"
    if (cd "$clone" && env -i PATH="$PATH" HOME="$work/home" LANG=C.UTF-8 \
          ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
          LSAN_OPTIONS="${LSAN_OPTIONS:-}" \
          bash -eo pipefail "$work/block.sh") >"$work/out.txt" 2>&1; then
      echo "$name:$start ran"
    else
      echo "$name:$start failed as written:" >&2
      sed 's/^/  | /' "$work/block.sh" >&2
      sed 's/^/  > /' "$work/out.txt" >&2
      status=1
    fi
  done <"$doc"
done
[ "$blocks" -gt 0 ] || { echo "no command blocks found in $src" >&2; exit 1; }
# What the blocks say they made: the unattended run's file, the saved return of data set 6.
[ -f "$work/out.xml" ] || { echo "README.md's unattended run wrote no $work/out.xml" >&2; status=1; }
saved=$(sqlite3 "$work/home/books/books.db" "SELECT length(content) FROM saved_tax_returns WHERE data_no = 6" 2>&1)
[ "$saved" = 17352 ] || { echo "docs/books.md's saved return is not stored: $saved" >&2; status=1; }
exit $status
