#!/usr/bin/env bash
# Runs two builds of one tool and compares what they write, byte for byte; skips (77) when the
# other build's tool is not there.
#   tests/same_output.sh OTHER_FILE "REFERENCE COMMAND" "OTHER COMMAND"
set -euo pipefail
other_file=$1
reference=$2
other=$3
if [ ! -e "$other_file" ]; then
  echo "no $other_file: build it first"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/matrix-plane-same.XXXXXX")
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2086 # each command is a prefix with its own words
$reference >"$work/reference"
# shellcheck disable=SC2086
$other >"$work/other"
if ! cmp -s "$work/reference" "$work/other"; then
  diff "$work/reference" "$work/other" | head -20
  exit 1
fi
echo "$(wc -l <"$work/reference") lines, identical"
