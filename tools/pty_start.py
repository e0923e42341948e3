"""A program started on a new pseudo-terminal that is its controlling terminal, as a terminal
emulator would start it. Shared by the terminal benchmarks and the end-to-end sessions."""
import fcntl, os, struct, subprocess, termios, time


def start(command, stdout=None, cwd=None, env=None, rows=40, columns=100):
    """Returns (child, master, start time). command is the program, or it and its arguments; the
    child leads a session and process group of its own. Its standard output goes to the terminal
    unless another is given."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))

    def own_terminal():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    args = [command] if isinstance(command, str) else list(command)
    t0 = time.perf_counter()
    child = subprocess.Popen(args, cwd=cwd, env=env, stdin=slave,
                             stdout=slave if stdout is None else stdout, stderr=slave,
                             preexec_fn=own_terminal, close_fds=True)
    os.close(slave)
    return child, master, t0
