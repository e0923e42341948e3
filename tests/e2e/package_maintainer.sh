#!/usr/bin/env bash
# The packages' maintainer comes from the cache variables MATRIX_PLANE_MAINTAINER_NAME and
# MATRIX_PLANE_MAINTAINER_EMAIL, "matrix-plane developers" unless set: in the .deb's Maintainer
# (CPack's contact), the copyright file's Upstream-Contact and the changelog's signature. Checked
# on a scratch configuration of the source tree (nothing is built).
#   package_maintainer.sh SOURCE_DIR
set -euo pipefail
SOURCE=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# expect CONTACT: the three places name CONTACT.
expect() {
  grep -qxF "set(CPACK_PACKAGE_CONTACT \"$1\")" "$WORK/build/CPackConfig.cmake" ||
    { echo "FAIL: CPack's contact: $(grep CPACK_PACKAGE_CONTACT "$WORK/build/CPackConfig.cmake")"; exit 1; }
  grep -qxF "Upstream-Contact: $1" "$WORK/build/doc/copyright" ||
    { echo "FAIL: copyright: $(grep Contact "$WORK/build/doc/copyright")"; exit 1; }
  grep -q "^ -- $1  " "$WORK/build/doc/changelog" ||
    { echo "FAIL: changelog: $(grep '^ --' "$WORK/build/doc/changelog")"; exit 1; }
  echo "ok: $1"
}

configure() {
  cmake -S "$SOURCE" -B "$WORK/build" -DBUILD_TESTING=OFF -DMATRIX_PLANE_DEBIAN_LAYOUT=ON "$@" \
    >"$WORK/configure.log" 2>&1 || { cat "$WORK/configure.log"; exit 1; }
}
configure
expect "matrix-plane developers <matrix-plane@example.org>"
configure "-DMATRIX_PLANE_MAINTAINER_NAME=Ada Lovelace" -DMATRIX_PLANE_MAINTAINER_EMAIL=ada@example.net
expect "Ada Lovelace <ada@example.net>"
