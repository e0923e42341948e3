"""Shared by the terminal benchmarks: the program started on a new pseudo-terminal of 100x40 that
is its controlling terminal, as a terminal emulator would start it."""
import fcntl, os, struct, subprocess, termios, time


def start(program, stdout=None):
    """Returns (child, master, start time); stdout goes to the terminal unless another is given."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 100, 0, 0))

    def own_terminal():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    t0 = time.perf_counter()
    child = subprocess.Popen([program], stdin=slave, stdout=slave if stdout is None else stdout,
                             stderr=slave, preexec_fn=own_terminal, close_fds=True)
    os.close(slave)
    return child, master, t0
