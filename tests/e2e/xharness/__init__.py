# SPDX-License-Identifier: MIT
"""A small harness for running the tea-timer programs in a private X server.

Used by the end-to-end tests (only through x11session.py), by the script that
takes pictures of the real window and by the benchmark (scripts/bench-timer).
One job per module:

  slowdown   SLOWDOWN, the factor every wall-clock limit stretches by;
             Deadline, the end of a test's own wait
  children   child processes that end when the harness process ends
  xlib       libX11 through ctypes, XConnection (windows, captions, pointer,
             focus, key repeat, covering windows)
  xext       the XTEST and DAMAGE extensions, where their libraries exist;
             FakeInput, device input through XTEST
  desktop    Desktop: window properties, frames, stacking and focus under a
             window manager; RootListener, the bell and requests to the
             window manager
  events     EventConnection: window and property events, time-stamped
  picture    Picture (RGB pixels); PNG files read (RGB, RGBA) and written,
             PPM written
  xwd        reading a window's pixels back through xwd
  xserver    Xvfb on a display it picks itself, or on one a lock file can
             hold (a killed server's number kept from other servers)
  wm         a window manager (openbox, metacity, xfwm4, icewm, fluxbox, kwin)
  watcher    a thread recording caption changes and the program's exit
  golden     the golden pictures, and what a picture wait that fails leaves
  session    Session: a program in its own X server, clicks, the one wait
             for a picture
  testrun    the test files' command line (programs, source tree), what a
             file reports to CTest, a tool that is missing (need, missing)
  layout     facts about the programs' windows (sizes, where the knobs are)

Every timeout the harness takes is in seconds of a plain build; it
stretches them by SLOWDOWN itself.

Standard library only; libX11 is reached through ctypes.
"""
