#!/usr/bin/env bash
# Runs every case of cases.txt through two builds of the replay tool and fails unless both write
# the same files, byte for byte, and end with the same status.
#   compare.sh REFERENCE_TOOL -- OTHER_TOOL [ARGS...]
# e.g. compare.sh build/matrix-plane-replay -- node --no-experimental-fetch build-wasm/matrix-plane-replay.js
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
reference=$1
shift
[ "${1:-}" = "--" ] && shift
other=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Random matrices as a person might type them, over the whole range of doubles; the same every run.
generate() {
  awk 'BEGIN {
    srand(20261222)
    for (k = 0; k < 60; ++k) {
      for (row = 0; row < 2; ++row) {
        line = "text"
        for (col = 0; col < 2; ++col) {
          r = rand()
          if (r < 0.15) v = sprintf("%d", int(rand() * 21) - 10)
          else if (r < 0.5) v = sprintf("%.*g", 1 + int(rand() * 17), (rand() * 20 - 10))
          else v = sprintf("%.*ge%d", 1 + int(rand() * 17), (rand() * 20 - 10), int(rand() * 640) - 330)
          line = line " " v
        }
        print line "\\r"
      }
      print "text x"
    }
    print "text 0 0 0 0\\r"
  }'
}

awk -v dir="$work" '
  /^== / { name = $2; opts = ""; for (i = 3; i <= NF; ++i) opts = opts " " $i
           print opts > (dir "/" name ".options"); file = dir "/" name ".keys"; printf "" > file; next }
  /^#/ || name == "" { next }
  { print > file }
' "$here/cases.txt"

failed=0
count=0
for keys in "$work"/*.keys; do
  name=$(basename "$keys" .keys)
  if grep -qx '@generate' "$keys"; then generate >"$keys"; fi
  read -r -a options <"$work/$name.options" || options=()
  set +e
  "$reference" "${options[@]}" --keys "$keys" --out "$work/$name.a" 2>"$work/$name.a.err"
  status_a=$?
  "${other[@]}" "${options[@]}" --keys "$keys" --out "$work/$name.b" 2>"$work/$name.b.err"
  status_b=$?
  set -e
  count=$((count + 1))
  if [ "$status_a" != "$status_b" ]; then
    echo "FAIL $name: exit status $status_a, the other build $status_b" >&2
    failed=1
  fi
  if ! diff -r "$work/$name.a" "$work/$name.b" >/dev/null || ! cmp -s "$work/$name.a.err" "$work/$name.b.err"; then
    echo "FAIL $name: outputs differ:" >&2
    diff -r "$work/$name.a" "$work/$name.b" >&2 || true
    diff "$work/$name.a.err" "$work/$name.b.err" >&2 || true
    failed=1
  fi
done
files=$(find "$work" -path '*.a/*' -type f | wc -l)
if [ "$failed" -ne 0 ]; then
  echo "replay comparison: differences found" >&2
  exit 1
fi
echo "replay comparison: $count cases, $files output files, all the same bytes"
