#!/usr/bin/python3
"""One session of the program in a pseudo-terminal of 100x40 that is its controlling terminal, with
no display (unless --keep-display): reach the prompt, check that neither SDL nor X11 is loaded,
show one matrix (which needs the driver file), leave it, and end with four zeros; the exit status
must be 0. Every wait is bounded (--wait, 20 s unless given).

  pty_session.py [--cwd DIR] [--wait SECONDS] [--keep-display] [--transcript FILE]
                 PROGRAM [ARGUMENTS...]
"""
import argparse, os, select, signal, sys, time

sys.dont_write_bytecode = True  # nothing left behind in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "..", "tools"))
from pty_start import start

PROMPT = b"Enter first row of matrix: "
ENTER_GRAPHICS, LEAVE_GRAPHICS = b"\x1b[?1049h", b"\x1b[?1049l"

parser = argparse.ArgumentParser()
parser.add_argument("--cwd", default=".")
parser.add_argument("--wait", type=float, default=20.0, help="bound for each wait, in seconds")
parser.add_argument("--transcript", help="write all the terminal received to this file")
parser.add_argument("--keep-display", action="store_true", help="leave DISPLAY as it is")
parser.add_argument("program", nargs=argparse.REMAINDER)
options = parser.parse_args()

env = {k: v for k, v in os.environ.items()
       if options.keep_display or k not in ("DISPLAY", "WAYLAND_DISPLAY")}
env.update(TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="")
child, master, _ = start(options.program, cwd=options.cwd, env=env)
seen = b""


def save():
    if options.transcript:
        with open(options.transcript, "wb") as out:
            out.write(seen)


def fail(message):
    save()
    sys.stdout.write(f"FAIL: {message}\n--- terminal output (last 2000 bytes) ---\n")
    sys.stdout.write(seen[-2000:].decode("utf-8", "replace") + "\n")
    if child.poll() is None:
        os.killpg(child.pid, signal.SIGKILL)  # its own session and group, started here
        child.wait()
    sys.exit(1)


def read_until(marker, start, then=None, every=0.5):
    """Reads until marker appears after offset start; sends `then` every `every` s meanwhile."""
    global seen
    deadline = time.monotonic() + options.wait
    last_send = 0.0
    while marker not in seen[start:]:
        now = time.monotonic()
        if now > deadline:
            fail(f"timed out waiting for {marker!r}")
        if then is not None and now - last_send >= every:
            os.write(master, then)
            last_send = now
        ready = select.select([master], [], [], 0.1)[0]
        if ready:
            try:
                data = os.read(master, 65536)
            except OSError:
                data = b""
            if not data:
                fail(f"the program ended before {marker!r} (status {child.wait()})")
            seen += data
    return seen.index(marker, start) + len(marker)


at = read_until(PROMPT, 0)
# The program itself (the child of scripts/run is the program: exec).
with open(f"/proc/{child.pid}/maps") as maps:
    loaded = maps.read()
for library in ("libSDL2", "libX11"):
    if library in loaded:
        fail(f"{library} is loaded in a terminal")
os.write(master, b"1 0 0 1\r")
at = read_until(ENTER_GRAPHICS, at)  # the driver file was found: graphics started
# Any key hurries the trace, and once it is complete a key leaves the display.
at = read_until(LEAVE_GRAPHICS, at, then=b"x")
at = read_until(PROMPT, at)
# Ctrl-A first: an x sent just as the display ended would otherwise stand before the zeros.
os.write(master, b"\x010 0 0 0\r")
deadline = time.monotonic() + options.wait
while child.poll() is None:
    if time.monotonic() > deadline:
        fail("the program did not end after four zeros")
    if select.select([master], [], [], 0.1)[0]:
        try:
            seen += os.read(master, 65536)
        except OSError:
            pass
if child.returncode != 0:
    fail(f"exit status {child.returncode} after four zeros")
save()
print("ok: prompt, display, four zeros, status 0")
