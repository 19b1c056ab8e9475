# SPDX-License-Identifier: MIT
"""The command line every end-to-end test file takes (the programs under
test and the source tree), and running the file's tests."""

import argparse
import os
import subprocess
import sys
import unittest

CONFIG = argparse.Namespace(kessolo=None, plain=None, source_dir=None)

# The exit code CTest is told (SKIP_RETURN_CODE) to count as "skipped".
SKIP_EXIT_CODE = 77


def main(add_arguments=None):
    """Parses the shared options (and the test file's own, through
    add_arguments(parser)) into CONFIG, then runs the file's tests."""
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--kessolo", required=True)
    parser.add_argument("--plain", required=True)
    parser.add_argument("--source-dir", dest="source_dir", required=True)
    if add_arguments:
        add_arguments(parser)
    known, rest = parser.parse_known_args()
    for key, value in vars(known).items():
        if key in ("kessolo", "plain", "source_dir"):
            value = os.path.abspath(value)
        setattr(CONFIG, key, value)
    program = unittest.main(module="__main__", argv=[sys.argv[0]] + rest, verbosity=2,
                            exit=False)
    result = program.result
    if not result.wasSuccessful():
        sys.exit(1)
    # A file whose every test was skipped (a tool or a permission this
    # machine lacks) reports so to CTest, which shows it as skipped.
    if result.testsRun and len(result.skipped) == result.testsRun:
        sys.exit(SKIP_EXIT_CODE)
    sys.exit(0)


def program_path(name):
    """The executable of program `name` ("kessolo" or "plain")."""
    return {"kessolo": CONFIG.kessolo, "plain": CONFIG.plain}[name]


def loads_classic_sdl(program):
    """True when the program loads the classic SDL 1.2.15 library (as
    LD_LIBRARY_PATH may arrange) rather than sdl12-compat."""
    out = subprocess.run(["ldd", program_path(program)], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, check=True).stdout.decode()
    for line in out.splitlines():
        if "libSDL-1.2.so" in line and "=>" in line:
            return os.path.realpath(line.split("=>")[1].split()[0]).endswith(".so.0.11.4")
    return False

