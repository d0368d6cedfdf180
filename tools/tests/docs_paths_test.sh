#!/usr/bin/env bash
# Every path a map of the tree names exists: each backticked token of the documents given that
# holds a '/' or ends with a source or document extension. A token whose first folder is one at
# the top is a path from the top; another with a '/' may stand anywhere in the tree (the end of
# a path, such as books/Vocabulary.h); a bare file name must be somewhere in the tree. <name>, …
# and * stand for any part of a name.
#   docs_paths_test.sh SOURCE_DIR DOCUMENT...
set -uo pipefail
src=$1
shift
cd "$src" || exit 1
missing=0
# The tree, without build folders.
mapfile -t tree < <(find . -name 'build*' -prune -o -name .git -prune -o -print | sed -n 's|^\./||p')
for doc in "$@"; do
  while IFS= read -r token; do
    token=${token#\`}
    token=${token%\`}
    case "$token" in *' '*|'') continue ;; esac
    case "$token" in
      */*) ;;
      *.h|*.cpp|*.inc|*.cmake|*.md|*.sh|*.tsv|*.ini|*.in|*.txt) ;;
      *) continue ;;
    esac
    pattern=$(printf '%s' "${token%/}" | sed -e 's/<[^>]*>/*/g' -e 's/…/*/g')
    pattern=${pattern#./}
    first=${pattern%%/*}
    found=0
    for path in "${tree[@]}"; do
      if [ "$first" != "$pattern" ] && [ -e "$first" ]; then
        [[ "$path" == $pattern ]] && found=1
      else
        [[ "$path" == $pattern || "$path" == */$pattern ]] && found=1
      fi
      [ "$found" -eq 1 ] && break
    done
    if [ "$found" -eq 0 ]; then
      echo "$doc names \`$token\`, which is not in the tree" >&2
      missing=1
    fi
  done < <(grep -o '`[^`]*`' "$doc")
done
[ "$missing" -eq 0 ] && echo "every path the documents name is in the tree"
exit "$missing"
