#!/usr/bin/env bash
# The program's start in a terminal, side by side with a minimal C++ program that only prints the
# prompt and reads a line: both started alternately in the same run, each on a new 100x40
# pseudo-terminal that is its controlling terminal, with no display. Measures the time from the
# start to the first prompt on the terminal, the peak RSS (VmHWM) at the prompt, and the shared
# libraries loaded. Uses Debian's python3 and g++.
#   tools/bench_start.sh [BUILD_DIR] [RUNS]
set -euo pipefail
BUILD=$(realpath "${1:-build}")
TOOLS=$(cd "$(dirname "$0")" && pwd)
RUNS=${2:-50}
[[ -x $BUILD/matrix-plane ]] || { echo "build the program first: $BUILD/matrix-plane" >&2; exit 1; }
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
cat >"$TMP/minimal.cpp" <<'CPP'
#include <iostream>
#include <string>
int main() {
  std::cout << "Enter first row of matrix: " << std::flush;
  std::string line;
  std::getline(std::cin, line);
}
CPP
g++ -O2 -std=c++20 "$TMP/minimal.cpp" -o "$TMP/minimal"

# Not exec: the trap removes the minimal program afterwards.
cd "$BUILD"
env -u DISPLAY -u WAYLAND_DISPLAY TERM=xterm-256color LANG=C.UTF-8 LC_ALL= \
  PYTHONPATH="$TOOLS" PYTHONDONTWRITEBYTECODE=1 \
  /usr/bin/python3 - "$BUILD/matrix-plane" "$TMP/minimal" "$RUNS" <<'PYTHON'
import os, select, statistics, sys, time

from pty_start import start

PROGRAM, MINIMAL, RUNS = sys.argv[1], sys.argv[2], int(sys.argv[3])
PROMPT = b"Enter first row of matrix: "


def once(program):
    child, master, t0 = start(program)
    seen = b""
    deadline = t0 + 20
    while PROMPT not in seen:
        if not select.select([master], [], [], max(0, deadline - time.perf_counter()))[0]:
            sys.exit(f"{program}: no prompt")
        seen += os.read(master, 65536)
    t1 = time.perf_counter()
    with open(f"/proc/{child.pid}/status") as f:
        rss = next(int(l.split()[1]) for l in f if l.startswith("VmHWM:"))
    with open(f"/proc/{child.pid}/maps") as f:
        libraries = {l.split()[-1] for l in f if ".so" in l.split()[-1]}
    # Ctrl-C ends the program (status 255); the minimal one ends at the line end.
    os.write(master, b"\x03" if program == PROGRAM else b"\r")
    child.wait(timeout=10)
    os.close(master)
    return (t1 - t0) * 1000, rss, libraries


results = {PROGRAM: [], MINIMAL: []}
for _ in range(RUNS):
    for program in (PROGRAM, MINIMAL):
        results[program].append(once(program))
for name, program in (("matrix-plane", PROGRAM), ("minimal prompt", MINIMAL)):
    times = sorted(r[0] for r in results[program])
    rss = max(r[1] for r in results[program])
    libraries = results[program][-1][2]
    print(f"{name:15s} start to prompt: median {statistics.median(times):.2f} ms, "
          f"min {times[0]:.2f}, max {times[-1]:.2f} ({RUNS} runs); peak RSS {rss / 1024:.2f} MiB; "
          f"{len(libraries)} shared objects: {' '.join(sorted(os.path.basename(l) for l in libraries))}")
PYTHON
