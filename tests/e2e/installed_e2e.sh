#!/usr/bin/env bash
# The installed program: `cmake --install` of this build into a fresh prefix puts every file in
# its place, and the program started from an empty folder in a pseudo-terminal reaches the prompt
# without SDL or X11 loaded, finds its driver file to show a matrix, and ends with 0 on four zeros.
# Installed with a umask that lets the group write, its window module is still taken.
#   installed_e2e.sh BUILD_DIR
set -euo pipefail
BUILD=$1
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
PREFIX=$WORK/prefix
(umask 002 && cmake --install "$BUILD" --prefix "$PREFIX") >"$WORK/install.log" || {
  cat "$WORK/install.log"
  exit 1
}
for f in bin/matrix-plane bin/matrix-plane-replay share/matrix-plane/EGAVGA.BGI \
  share/applications/matrix-plane.desktop share/icons/hicolor/48x48/apps/matrix-plane.png \
  share/icons/hicolor/128x128/apps/matrix-plane.png share/icons/hicolor/256x256/apps/matrix-plane.png \
  share/doc/matrix-plane/README.md; do
  [ -f "$PREFIX/$f" ] || { echo "FAIL: $f not installed"; exit 1; }
done
if grep -q '^MATRIX_PLANE_WINDOW:BOOL=ON' "$BUILD/CMakeCache.txt"; then
  [ -f "$PREFIX/lib/matrix-plane/matrix-plane-window.so" ] || { echo "FAIL: no window module"; exit 1; }
  # Taken and run: the reason is the module's own (SDL's dummy driver shows no window).
  why=$(SDL_VIDEODRIVER=dummy "$PREFIX/bin/matrix-plane" --window 2>&1 </dev/null || true)
  [ "$why" = "matrix-plane: cannot open a window: SDL's video driver dummy shows no window" ] ||
    { echo "FAIL: the installed module: $why"; exit 1; }
fi
if command -v pandoc >/dev/null; then
  for page in matrix-plane matrix-plane-replay; do
    [ -f "$PREFIX/share/man/man1/$page.1.gz" ] || { echo "FAIL: no man page $page"; exit 1; }
  done
fi
mkdir "$WORK/empty"
/usr/bin/python3 "$HERE/pty_session.py" --cwd "$WORK/empty" "$PREFIX/bin/matrix-plane"
# The replay tool, installed, finds the driver too.
printf '%s\n' 'text 1 0 0 1\r' 'text x' 'text 0 0 0 0\r' >"$WORK/keys"
(cd "$WORK/empty" && "$PREFIX/bin/matrix-plane-replay" --keys "$WORK/keys" --out "$WORK/replay")
[ -f "$WORK/replay/display-1.png" ] || { echo "FAIL: the installed replay tool drew nothing"; exit 1; }
echo "ok"
