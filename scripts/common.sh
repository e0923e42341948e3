# Shared by scripts/run, scripts/test and scripts/package: installing what the build needs, and the
# build itself.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Installs the Debian packages given that are not installed yet, with apt-get as root or through
# sudo; otherwise names what is missing and stops.
need_packages() {
  local missing=() p
  # One dpkg-query for all of them: this runs before every start of the program.
  local installed
  installed=$(dpkg-query -W -f='${Package} ${Status}\n' "$@" 2>/dev/null | grep ' install ok installed$' |
    cut -d' ' -f1 || true)
  for p in "$@"; do
    grep -qxF -- "${p%%:*}" <<<"$installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local apt=()
  if [ "$(id -u)" -eq 0 ]; then
    apt=(apt-get)
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    apt=(sudo apt-get)
  else
    echo "matrix-plane needs these Debian packages, which are not installed:" >&2
    echo "  ${missing[*]}" >&2
    echo "Install them (sudo apt-get install ${missing[*]}) or run this as root." >&2
    exit 1
  fi
  echo "Installing ${missing[*]} ..." >&2
  export DEBIAN_FRONTEND=noninteractive
  "${apt[@]}" update -qq >/dev/null || true
  "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# What building and running the program needs; the tests and the packages need more.
BUILD_PACKAGES=(g++ cmake make pkg-config libsdl2-dev zlib1g-dev libgif-dev)
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xfonts-base openbox xdotool x11-apps
  imagemagick tmux clang libclang-rt-14-dev valgrind python3 libmpfr-dev)

# configure DIR [cmake options...]
configure() {
  local dir=$1
  shift
  cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

# build DIR [cmake options...]: configures and builds everything, showing the build's progress.
build() {
  local dir=$1
  configure "$@"
  cmake --build "$dir" -j "$(nproc)"
}

# Cross-building for aarch64 (scripts/test --aarch64): Debian's cross compiler, qemu-user, and the
# target's own libraries from Debian's multiarch, for which dpkg must know the arm64 architecture.
AARCH64_PACKAGES=(g++-aarch64-linux-gnu qemu-user zlib1g-dev:arm64 libgtest-dev:arm64
  libgmock-dev:arm64)
need_arm64_architecture() {
  dpkg --print-foreign-architectures | grep -qx arm64 && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Adding the arm64 architecture to dpkg (for the aarch64 cross build) ..." >&2
  "${sudo[@]}" dpkg --add-architecture arm64
  "${sudo[@]}" apt-get update -qq >/dev/null || true
}
