# SPDX-License-Identifier: MIT
"""Child processes (the X server, the window manager, the program) that
never outlive the process that started them.

Each child asks the kernel for a signal when its parent ends
(PR_SET_PDEATHSIG), so that a test killed by CTest's timeout, or by
SIGKILL, leaves no X server behind: SIGTERM by default, which lets an X
server remove its socket and lock file. The request is tied to the thread that
started the child: start children from a thread that lives as long as they
should (the tests start them from the main thread).
"""

import ctypes
import ctypes.util
import os
import signal
import subprocess

_libc = ctypes.CDLL(ctypes.util.find_library("c") or "libc.so.6", use_errno=True)
PR_SET_PDEATHSIG = 1


def die_with_parent_hook(death_signal=signal.SIGTERM):
    """A preexec_fn for subprocess.Popen: the child gets death_signal when
    the calling process ends. Should that have happened already, before the
    request was made, the child exits at once."""
    parent = os.getpid()

    def hook():
        _libc.prctl(PR_SET_PDEATHSIG, death_signal, 0, 0, 0)
        if os.getppid() != parent:
            os._exit(1)

    return hook


def die_with_parent():
    """The same as a plain function, for callers that pass it as preexec_fn
    directly (it checks no parent: the request alone)."""
    _libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)


def start(command, death_signal=signal.SIGTERM, **popen_args):
    """subprocess.Popen(command, ...) for a child that gets death_signal
    when we end."""
    popen_args.setdefault("stdin", subprocess.DEVNULL)
    return subprocess.Popen(command, preexec_fn=die_with_parent_hook(death_signal),
                            **popen_args)


def stop(proc, grace=5):
    """Ends the child: SIGTERM, then SIGKILL if it is still there after
    `grace` seconds. Returns its exit status."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    return proc.returncode
