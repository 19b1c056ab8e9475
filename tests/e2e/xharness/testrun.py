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

# Set to 1 where the machine was set up by `scripts/install-deps test`
# (the Makefile's test runs set it): a tool or package the tests need is
# then there, and one that is missing is a failure, not a skip.
REQUIRE_TOOLS = os.environ.get("KESSOLO_REQUIRE_TOOLS") == "1"


def missing(test, what):
    """Ends `test`, which cannot run because `what` is missing (a tool, and
    the package that brings it): a failure naming it under
    KESSOLO_REQUIRE_TOOLS=1, a skip saying what is missing otherwise."""
    if REQUIRE_TOOLS:
        test.fail("missing: %s (scripts/install-deps test installs it)" % what)
    test.skipTest("missing: %s" % what)


def need(test, present, what):
    """Goes on when `present` is true; otherwise missing(test, what)."""
    if not present:
        missing(test, what)


class CountingResult(unittest.TextTestResult):
    """Counts what the file's tests came to, each sub-test as a test of its
    own: a method whose sub-tests all ran counts once per sub-test, not once
    more for itself."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.succeeded = 0
        self._with_subtests = set()

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        self._with_subtests.add(test.id())
        if err is None:
            self.succeeded += 1

    def addSkip(self, test, reason):
        super().addSkip(test, reason)
        owner = getattr(test, "test_case", None)  # set on a sub-test only
        if owner is not None:
            self._with_subtests.add(owner.id())

    def addSuccess(self, test):
        super().addSuccess(test)
        if test.id() not in self._with_subtests:
            self.succeeded += 1

    def addExpectedFailure(self, test, err):
        super().addExpectedFailure(test, err)
        self.succeeded += 1

    def failed(self):
        return len(self.failures) + len(self.errors) + len(self.unexpectedSuccesses)


def exit_code(result):
    """What the file tells CTest: failed (1) when any test failed, or when
    none ran at all (a name that selects nothing); passed (0) when some test
    succeeded; skipped (SKIP_EXIT_CODE) when every test that ran was
    skipped, which is what a missing tool or permission leaves."""
    if result.failed() or result.testsRun == 0:
        return 1
    if result.succeeded:
        return 0
    return SKIP_EXIT_CODE


def main(add_arguments=None):
    """Parses the shared options (and the test file's own, through
    add_arguments(parser)) into CONFIG, then runs the file's tests: all of
    them, or those the remaining arguments name (unittest's names,
    `Class.test_method`)."""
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
    runner = unittest.TextTestRunner(verbosity=2, resultclass=CountingResult)
    program = unittest.main(module="__main__", argv=[sys.argv[0]] + rest, testRunner=runner,
                            exit=False)
    result = program.result
    code = exit_code(result)
    print("%d succeeded, %d skipped, %d failed%s" % (
        result.succeeded, len(result.skipped), result.failed(),
        "" if result.testsRun else ", no test ran"), file=sys.stderr)
    sys.exit(code)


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

