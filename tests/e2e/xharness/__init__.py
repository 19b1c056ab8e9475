# SPDX-License-Identifier: MIT
"""A small harness for running the tea-timer programs in a private X server.

Used by the end-to-end tests (through x11session.py), by the script that
takes pictures of the real window and by the benchmark (scripts/bench-timer).
One job per module:

  slowdown   SLOWDOWN, the factor every wall-clock limit stretches by
  children   child processes that end when the harness process ends
  xlib       libX11 through ctypes, XConnection (windows, captions, pointer)
  xext       the XTEST and DAMAGE extensions, where their libraries exist
  events     EventConnection: window and property events, time-stamped
  picture    Picture (RGB pixels); PNG files read (RGB, RGBA) and written,
             PPM written
  xwd        reading a window's pixels back through xwd
  xserver    Xvfb on a display it picks itself
  wm         openbox, for tests that want a window manager
  watcher    a thread recording caption changes and the program's exit
  session    Session: a program in its own X server, clicks, pictures
  testrun    the test files' command line (programs, source tree)
  layout     facts about the programs' windows (sizes, where the knobs are)

Every timeout the harness takes is in seconds of a plain build; it
stretches them by SLOWDOWN itself.

Standard library only; libX11 is reached through ctypes.
"""
