# SPDX-License-Identifier: MIT
"""A small harness for running the tea-timer programs in a private X server.

Used by the end-to-end tests (only through x11session.py), by the script that
takes pictures of the real window and by the benchmark (scripts/bench-timer).
One job per module:

  slowdown   SLOWDOWN, the factor every wall-clock limit stretches by;
             Deadline, the end of a test's own wait
  children   child processes that end when the harness process ends
  xlib       XConnection on python-xlib (windows, captions, pointer, focus,
             key repeat, covering windows); ServerLost, what a lost X
             server raises
  xext       the XTEST and DAMAGE extensions; FakeInput, device input
             through XTEST
  desktop    Desktop: window properties, frames, stacking and focus under a
             window manager; RootListener, the bell (XKB, by hand on
             python-xlib's protocol machinery) and requests to the window
             manager; Typist, a window typed into
  events     EventConnection: window and property events, time-stamped
  picture    Picture (RGB pixels); PNG files read (RGB, RGBA) and written,
             PPM written
  image      a window's pixels (a Picture) and a pixmap's read back with
             GetImage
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

The standard library and python-xlib (Debian package python3-xlib), which
Debian installs for its own /usr/bin/python3.
"""
