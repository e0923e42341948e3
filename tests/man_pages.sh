#!/usr/bin/env bash
# The man pages as man shows them: every docs/man/*.md has its page built, groff formats it without
# a warning, and the text shows no Markdown that pandoc left as it stood (emphasis marks, code
# quotes, links, headings, definition-list colons) and no groff escape.
#   man_pages.sh SOURCE_DIR BUILT_DIR    (docs/man, the build's man/)
set -uo pipefail
SOURCE=$1
BUILT=$2
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# Marks around or beside a word, in the text as it reads (an underscore inside a name such as
# WAYLAND_DISPLAY is not one).
stray='(^|[^[:alnum:]])(\*|_|`)[[:alnum:]@\\]|[[:alnum:].:)](\*|_|`)($|[^[:alnum:]])|\*\*|__|``'
stray+='|\]\(|\]\[|<https?:|&(amp|lt|gt|quot);|\\(f[BIRP]|\[|\(|\*)|\{[.#]'
pages=0
for source in "$SOURCE"/*.md; do
  page=$(basename "$source" .md)
  built=$BUILT/$page.gz
  [ -f "$built" ] || { fail "$page: not built ($built)"; continue; }
  pages=$((pages + 1))
  warnings=$(zcat "$built" | groff -man -Tutf8 -ww -z 2>&1)
  [ -z "$warnings" ] || fail "$page: groff warns: $warnings"
  text=$(zcat "$built" | groff -man -Tutf8 -P-cbou 2>/dev/null)
  grep -q '^NAME$' <<<"$text" || fail "$page: no NAME section in the formatted page"
  found=$(grep -nE -- "$stray" <<<"$text")
  [ -z "$found" ] || fail "$page: markup left in the text:"$'\n'"$found"
  found=$(grep -nE -- '^ *(#+ |: {2,})' <<<"$text")
  [ -z "$found" ] || fail "$page: a heading or definition left as Markdown:"$'\n'"$found"
done
[ "$pages" -gt 0 ] || fail "no man page sources in $SOURCE"
[ $status -eq 0 ] && echo "ok: $pages man pages"
exit $status
