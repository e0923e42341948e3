#!/usr/bin/env bash
# The README's run command on a machine with only the run command's packages: GoogleTest and Google
# Benchmark are hidden (empty folders mounted over them in a private mount namespace), and
# scripts/run, in a copy of the sources with no build folder, must build the program (showing the
# build), and nothing of the tests, and reach the prompt in a pseudo-terminal. `cmake --install`
# right after it installs every file (installed_e2e.sh), and a second run builds nothing. An install
# that finds a built file missing stops before it copies anything. Status 77 (skipped) where no
# mount namespace can be made (not root).
#   run_without_gtest.sh SOURCE_DIR
set -euo pipefail
SOURCE=$1
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if ! unshare -m true 2>/dev/null; then
  echo "SKIP: cannot make a mount namespace here (needs root)"
  exit 77
fi
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/src"
# What a clone holds: the tracked files (and new ones not ignored), no build folders.
(cd "$SOURCE" && git ls-files -co --exclude-standard -z | tar --null -T - -cf -) | tar -C "$WORK/src" -xf -

arch=$(gcc -print-multiarch)
hidden=(/usr/include/gtest /usr/include/gmock /usr/include/benchmark /usr/src/googletest
  "/usr/lib/$arch/cmake/GTest" "/usr/lib/$arch/cmake/benchmark")
session() { # session N: one run of scripts/run with GoogleTest hidden; its output in $WORK/runN
  unshare -m --propagation private bash -s "$1" <<INSIDE
set -euo pipefail
for dir in ${hidden[*]}; do
  if [ -d "\$dir" ]; then mount -t tmpfs -o ro,size=1k none "\$dir"; fi
done
if [ -e /usr/include/gtest/gtest.h ]; then echo "FAIL: GoogleTest is still visible"; exit 1; fi
/usr/bin/python3 "$HERE/pty_session.py" --wait 600 --transcript "$WORK/run\$1" --cwd "$WORK/src" \
  "$WORK/src/scripts/run"
INSIDE
}

session 1
grep -q 'Built target matrix-plane' "$WORK/run1" || { echo "FAIL: the build's progress was not shown"; exit 1; }
if [ -e "$WORK/src/build/tests" ] || [ -e "$WORK/src/build/fuzz" ]; then
  echo "FAIL: the run command configured the tests or the fuzz targets"
  exit 1
fi
# The README's install command right after the run command.
bash "$HERE/installed_e2e.sh" "$WORK/src/build" || { echo "FAIL: the install after scripts/run"; exit 1; }
before=$(stat -c %Y.%y "$WORK/src/build/matrix-plane")
session 2
after=$(stat -c %Y.%y "$WORK/src/build/matrix-plane")
[ "$before" = "$after" ] || { echo "FAIL: the second run built the program again"; exit 1; }
if grep -q 'Building CXX\|Linking' "$WORK/run2"; then
  echo "FAIL: the second run compiled something: $(grep 'Building CXX\|Linking' "$WORK/run2" | head -3)"
  exit 1
fi
rm "$WORK/src/build/icons/icon-48.png"
if cmake --install "$WORK/src/build" --prefix "$WORK/partial" >"$WORK/partial.log" 2>&1; then
  echo "FAIL: an install with an icon missing succeeded"
  exit 1
fi
grep -q 'icons/icon-48.png' "$WORK/partial.log" || { echo "FAIL: the missing file was not named"; exit 1; }
[ ! -e "$WORK/partial" ] || { echo "FAIL: the failed install copied: $(find "$WORK/partial" -type f)"; exit 1; }
echo "ok"
