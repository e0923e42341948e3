#!/usr/bin/env bash
# The .deb installed, run and removed, in a throw-away root: CI runs as root on a machine others
# use at the same time, where a real install would put the program into /usr for everyone and
# wait on (or block) their apt and dpkg. The throw-away root's package database starts as a copy of
# this machine's, so dpkg checks the package's dependencies against what is really installed here,
# whose libraries the program then uses.
# The .tar.gz, when given, is unpacked into a folder of its own and run from another.
#   package_e2e.sh DEB [TGZ]
set -euo pipefail
DEB=$(realpath "$1")
TGZ=${2:+$(realpath "$2")}
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
ROOT=$WORK/root
mkdir -p "$ROOT/var/lib/dpkg/info" "$ROOT/var/lib/dpkg/updates" "$ROOT/var/lib/dpkg/triggers"
cp /var/lib/dpkg/status "$ROOT/var/lib/dpkg/status"
: >"$ROOT/var/lib/dpkg/available"
dpkg() { command dpkg --root="$ROOT" --log=/dev/null "$@"; }

dpkg -i "$DEB" >"$WORK/install.log" 2>&1 || {
  cat "$WORK/install.log"
  echo "FAIL: the package does not install"
  exit 1
}
[ "$(dpkg-query --admindir="$ROOT/var/lib/dpkg" -W -f='${Status}' matrix-plane)" = "install ok installed" ] ||
  { echo "FAIL: not recorded as installed"; exit 1; }

# Run from another folder, as installed.
mkdir "$WORK/elsewhere"
"$ROOT/usr/bin/matrix-plane" --version | grep -q '^matrix-plane ' || { echo "FAIL: --version"; exit 1; }
/usr/bin/python3 "$HERE/pty_session.py" --cwd "$WORK/elsewhere" "$ROOT/usr/bin/matrix-plane"
man -l "$ROOT/usr/share/man/man1/matrix-plane.1.gz" 2>/dev/null | grep -q 'EXIT STATUS' ||
  { echo "FAIL: the man page does not read"; exit 1; }

dpkg -r matrix-plane >"$WORK/remove.log" 2>&1 || {
  cat "$WORK/remove.log"
  echo "FAIL: the package does not remove"
  exit 1
}
left=$(find "$ROOT" -mindepth 1 -path "$ROOT/var" -prune -o -print)
[ -z "$left" ] || { echo "FAIL: files left after removal:"; echo "$left"; exit 1; }
echo "ok: installed, ran from another folder, removed without a trace"

if [ -n "$TGZ" ]; then
  mkdir "$WORK/unpacked"
  tar -C "$WORK/unpacked" -xzf "$TGZ"
  /usr/bin/python3 "$HERE/pty_session.py" --cwd "$WORK/elsewhere" "$WORK"/unpacked/*/bin/matrix-plane
  echo "ok: the unpacked archive runs from another folder"
fi
