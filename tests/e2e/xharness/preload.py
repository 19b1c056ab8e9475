# SPDX-License-Identifier: MIT
"""Preloading one of the tests' shim libraries into a program."""


def preload(env, library):
    """Adds `library` to LD_PRELOAD in the environment `env` (a dict). A
    program built with AddressSanitizer would refuse to start with a library
    ahead of its runtime; the shims intercept nothing it needs."""
    env["LD_PRELOAD"] = ":".join(filter(None, [env.get("LD_PRELOAD"), library]))
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"),
                                                 "verify_asan_link_order=0"]))
