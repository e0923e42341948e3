# shellcheck shell=bash
# shellcheck disable=SC2034  # the package lists are used by the scripts that source this file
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
  imagemagick tmux clang libclang-rt-14-dev llvm valgrind python3 libmpfr-dev pandoc groff-base)
# The web page's browser tests: Chromium and Firefox ESR (under puppeteer-core), and WebKit through
# WebKitGTK's WebDriver, which drives its MiniBrowser (on Xvfb, from TEST_PACKAGES).
WEB_TEST_PACKAGES=(chromium firefox-esr webkit2gtk-driver)

# configure PRESET: configures the build of one of CMakePresets.json's presets (its folder, type
# and options are there).
configure() {
  cmake -S "$ROOT" --preset "$1" >/dev/null
}

# build PRESET: configures and builds it (its build preset's targets), showing the build's progress.
build() {
  configure "$1"
  (cd "$ROOT" && cmake --build --preset "$1" -j "$(nproc)")
}

# scripts/lint: the formatter (Debian 12's is clang-format 14) and the shell scripts' checker.
LINT_PACKAGES=(clang-format shellcheck git)

# Cross-building for aarch64 (scripts/test --aarch64): Debian's cross compiler, qemu-user, and the
# target's own libraries from Debian's multiarch, for which dpkg must know the arm64 architecture.
AARCH64_PACKAGES=(g++-aarch64-linux-gnu qemu-user zlib1g-dev:arm64 libgif-dev:arm64
  libgtest-dev:arm64 libgmock-dev:arm64)
need_arm64_architecture() {
  dpkg --print-foreign-architectures | grep -qx arm64 && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Adding the arm64 architecture to dpkg (for the aarch64 cross build) ..." >&2
  "${sudo[@]}" dpkg --add-architecture arm64
  "${sudo[@]}" apt-get update -qq >/dev/null || true
}

# ---- WebAssembly builds (the replay tool under Node, the web page) ----
WASM_PACKAGES=(emscripten dpkg-dev)

# fetch_debian_source SOURCE DEV_PACKAGE: Debian's own source of the C library SOURCE, unpacked in
# build-deps/SOURCE, the version the native build links (DEV_PACKAGE's), so that the WebAssembly
# build writes PNGs and GIFs byte for byte as the native one (Emscripten's own ports would need the
# internet). apt-get works from lists of its own here, so the system's stay as they are.
fetch_debian_source() {
  local source=$1 dev=$2 version
  local dest="$ROOT/build-deps/$source"
  version=$(dpkg-query -W -f='${source:Version}' "$dev:$(dpkg --print-architecture)")
  if [ -f "$dest/.version" ] && [ "$(cat "$dest/.version")" = "$version" ]; then
    return 0
  fi
  local work="$ROOT/build-deps/apt"
  rm -rf "$work" "$dest"
  mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/src"
  local sources=/etc/apt/sources.list.d/debian.sources
  if [ -f "$sources" ]; then
    sed 's/^Types:.*/Types: deb-src/' "$sources" >"$work/sources.sources"
    : >"$work/sources.list"
  else
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$work/sources.list"
  fi
  local options=(-o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts="$work"
    -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache" -o APT::Sandbox::User=root)
  local apt=(apt-get -qq "${options[@]}")
  "${apt[@]}" update >/dev/null
  # A security update's source may be missing from a mirror; the release's source of the same
  # upstream version is then the nearest (CI compares the PNG and GIF bytes either way).
  if ! (cd "$work/src" && "${apt[@]}" source "$source=$version" >/dev/null 2>&1); then
    local upstream=${version#*:} other
    upstream=${upstream%-*}
    for other in $(apt-cache "${options[@]}" showsrc "$source" 2>/dev/null | sed -n 's/^Version: //p' | sort -ru); do
      [ "$other" != "$version" ] && [[ ${other#*:} == "$upstream"-* ]] || continue
      rm -rf "$work/src" && mkdir -p "$work/src"
      (cd "$work/src" && "${apt[@]}" source "$source=$other" >/dev/null 2>&1) && break
    done
    if ! ls -d "$work/src/$source-"*/ >/dev/null 2>&1; then
      echo "could not fetch Debian's $source source $version (nor another of upstream $upstream)" >&2
      exit 1
    fi
    echo "$source: the source of $version is not on the mirror; using $(cd "$work/src" &&
      ls "${source}"_*.dsc)" >&2
  fi
  mv "$work/src/$source-"*/ "$dest"
  echo "$version" >"$dest/.version"
  rm -rf "$work"
}

# wasm_build DIR: the Emscripten build of the project (the web page and the replay tool for Node).
wasm_build() {
  local dir=$1
  need_packages "${WASM_PACKAGES[@]}"
  # Debian's nodejs does not install over a Node that is already there.
  command -v node >/dev/null 2>&1 || need_packages nodejs
  fetch_debian_source zlib zlib1g-dev
  fetch_debian_source giflib libgif-dev
  # The web preset names Emscripten's toolchain file, as emcmake would.
  cmake -S "$ROOT" --preset web -B "$dir" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}
