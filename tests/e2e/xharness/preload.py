# SPDX-License-Identifier: MIT
"""Preloading one of the tests' shim libraries into a program."""

import os
import struct


def preload(env, library):
    """Adds `library` to LD_PRELOAD in the environment `env` (a dict). A
    program built with AddressSanitizer would refuse to start with a library
    ahead of its runtime; the shims intercept nothing it needs."""
    env["LD_PRELOAD"] = ":".join(filter(None, [env.get("LD_PRELOAD"), library]))
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"),
                                                 "verify_asan_link_order=0"]))


def clock_shim(env, shim, path, variable):
    """Preloads the clock shim `shim` into the environment `env` and names
    to it, in `variable`, the file `path` from which it reads how far its
    clock is moved on (nanoseconds, 8 bytes in the machine's order). The
    file starts at 0; returns the function that sets it, in seconds."""
    def move_on(seconds):
        with open(path, "r+b" if os.path.exists(path) else "wb") as f:
            f.write(struct.pack("=q", seconds * 1000000000))

    move_on(0)
    preload(env, shim)
    env[variable] = path
    return move_on
