#!/usr/bin/env bash
# The device contract suite against the window device: the unit tests' window cases, on a private
# Xvfb display. Status 77 (skipped) when Xvfb, xdotool, xwd or convert is missing, or when the
# window device cannot open there (a build without it).
#   contract.sh UNIT_TESTS
set -u
UNIT=$1
# What SDL's system libraries keep until the process ends is no leak of ours.
LSAN_OPTIONS="suppressions=$(dirname "$0")/window_lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS
for tool in Xvfb xdotool xwd convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done
TMP=$(mktemp -d)
XVFB_PID=
cleanup() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  rm -rf "$TMP"
}
trap cleanup EXIT
source "$(dirname "$0")/xvfb.sh"
start_xvfb "$TMP" || {
  echo "Xvfb did not start: $(cat "$TMP/xvfb.log")"
  exit 1
}
FILTER='WindowDevice/DeviceContract/*'
# As many cases as the suite has: every one must pass.
cases=$(timeout 60 "$UNIT" --gtest_list_tests --gtest_filter="$FILTER" | grep -c '^  ')
if [ "${cases:-0}" -eq 0 ]; then
  echo "no window cases in $UNIT"
  exit 1
fi
MATRIX_PLANE_CONTRACT_DISPLAY=$DISPLAY timeout 120 "$UNIT" --gtest_filter="$FILTER" \
  >"$TMP/out.txt" 2>&1
status=$?
cat "$TMP/out.txt"
[ "$status" = 0 ] || exit 1
if grep -q '^\[  SKIPPED \]' "$TMP/out.txt"; then
  echo "SKIP: the window device does not open on Xvfb here"
  exit 77
fi
grep -q "^\[  PASSED  \] $cases tests\?\.$" "$TMP/out.txt" || exit 1
