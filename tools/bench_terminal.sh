#!/usr/bin/env bash
# Measures the terminal device on a pseudo-terminal of 100x40: launch to the first prompt, peak
# memory, bytes sent to the terminal for one whole display, CPU and frames during the trace, and
# CPU while waiting at a prompt. Uses only Debian's python3 (pty, /proc) and the built program.
#   tools/bench_terminal.sh [BUILD_DIR] [LAUNCH_RUNS] [MATRIX]     (MATRIX default "1 2 3 4")
set -euo pipefail

BUILD=$(realpath "${1:-build}")
TOOLS=$(cd "$(dirname "$0")" && pwd)
RUNS=${2:-30}
MATRIX=${3:-1 2 3 4}
[[ -x $BUILD/matrix-plane && -f $BUILD/EGAVGA.BGI ]] || {
  echo "build the program first: $BUILD/matrix-plane and $BUILD/EGAVGA.BGI are needed" >&2
  exit 1
}

cd "$BUILD"
exec env -u DISPLAY -u WAYLAND_DISPLAY TERM=xterm-256color LANG=C.UTF-8 LC_ALL= \
  PYTHONPATH="$TOOLS" PYTHONDONTWRITEBYTECODE=1 \
  /usr/bin/python3 - "$BUILD/matrix-plane" "$RUNS" "$MATRIX" <<'PYTHON'
import os, select, statistics, subprocess, sys, time

import pty_start

PROGRAM, RUNS, MATRIX = sys.argv[1], int(sys.argv[2]), sys.argv[3]
TICKS = os.sysconf("SC_CLK_TCK")
PROMPT = b"Enter first row of matrix: "
ENTER_GRAPHICS, LEAVE_GRAPHICS = b"\x1b[?1049h", b"\x1b[?1049l"


def start(program=PROGRAM):
    """The program on the terminal, its standard output discarded."""
    return pty_start.start(program, stdout=subprocess.DEVNULL)


def read_until(master, marker, seen, timeout=20.0):
    """Reads output until marker is in it; returns (all output, time the marker arrived)."""
    deadline = time.perf_counter() + timeout
    while marker not in seen:
        left = deadline - time.perf_counter()
        if left <= 0 or not select.select([master], [], [], left)[0]:
            sys.exit(f"timed out waiting for {marker!r}")
        seen += os.read(master, 65536)
    return seen, time.perf_counter()


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime


def write_calls(pid):
    with open(f"/proc/{pid}/io") as f:
        return int(dict(line.split(": ") for line in f.read().splitlines())["syscw"])


def peak_rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])


def finish(child, master, keys):
    os.write(master, keys)
    status = child.wait(timeout=10)
    os.close(master)
    return status


# Launch to the first prompt on the terminal.
launches = []
for _ in range(RUNS):
    child, master, t0 = start()
    _, t1 = read_until(master, PROMPT, b"")
    launches.append((t1 - t0) * 1000)
    finish(child, master, b"\x03")  # Ctrl-C: status 255
launches.sort()
# What starting any process costs this harness: /bin/true, started the same way, to its exit.
spawns = []
for _ in range(RUNS):
    child, master, t0 = start("/bin/true")
    child.wait()
    spawns.append((time.perf_counter() - t0) * 1000)
    os.close(master)

# One whole display, the trace left to run at its own pace.
child, master, _ = start()
out, _ = read_until(master, PROMPT, b"")
cpu_idle0, t_idle0 = cpu_seconds(child.pid), time.perf_counter()
time.sleep(2.0)  # waiting at the prompt
idle_cpu = (cpu_seconds(child.pid) - cpu_idle0) / (time.perf_counter() - t_idle0)

os.write(master, MATRIX.encode() + b"\r")
out, t_display = read_until(master, ENTER_GRAPHICS, b"")
display = out[out.index(ENTER_GRAPHICS):]
cpu0, writes0 = cpu_seconds(child.pid), write_calls(child.pid)
last_output, cpu_last, writes_last = t_display, cpu0, writes0
# The trace is over when the output has been quiet for a second (about 11 s after the start).
while True:
    if not select.select([master], [], [], 1.0)[0]:
        if last_output - t_display > 5:
            break
        continue
    display += os.read(master, 65536)
    last_output = time.perf_counter()
    cpu_last, writes_last = cpu_seconds(child.pid), write_calls(child.pid)
trace_s = last_output - t_display
trace_cpu = (cpu_last - cpu0) / trace_s
frames_per_s = (writes_last - writes0) / trace_s
rss = peak_rss_kib(child.pid)

os.write(master, b"x")  # the final key: back to the prompt
display, _ = read_until(master, LEAVE_GRAPHICS, display)
end = display.index(LEAVE_GRAPHICS) + len(LEAVE_GRAPHICS)
read_until(master, PROMPT, display[end:])
display = display[:end]
status = finish(child, master, b"0 0 0 0\r")

print(f"launch to first prompt ({RUNS} runs): median {statistics.median(launches):.1f} ms, "
      f"max {launches[-1]:.1f} ms   (limit 20 ms)")
print(f"  of which the harness starting a process (/bin/true to its exit): median "
      f"{statistics.median(spawns):.1f} ms")
print(f"peak RSS: {rss / 1024:.1f} MiB   (limit 10 MB)")
print(f"bytes to the terminal for one display of {MATRIX} at 100x40: {len(display)} "
      f"({len(display) / 1024:.1f} KiB)   (limit 64 KiB)")
print(f"CPU during the display ({trace_s:.1f} s, pause and trace): {trace_cpu * 100:.2f}% "
      f"of wall time   (limit 1%)")
print(f"writes to the terminal during it: {frames_per_s:.1f} a second (frames, at most about 30)")
print(f"CPU while waiting at a prompt: {idle_cpu * 100:.2f}%")
print(f"exit status after four zeros: {status}")
PYTHON
