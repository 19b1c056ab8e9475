// SPDX-License-Identifier: MIT
// The standard streams: made safe at start, and diagnostic lines that never
// block, stop or end the program.
#ifndef KESSOLO_STREAMS_H
#define KESSOLO_STREAMS_H

#include <cstddef>
#include <string>

// Writes one diagnostic line (a line feed is added) to standard output at
// once, in one write. A line that standard output cannot take right away (a
// pipe nobody reads, a reader that has left, a terminal stopped with Ctrl-S
// or one that would stop a background job for writing) is dropped: the
// timer must not wait for its diagnostics.
void trace(const char* line);

// The same for any descriptor: writes `text` and a line feed when that cannot
// block, a pipe taking the line in one piece. Returns false when the line, or
// its rest, was dropped. Safe to call from a signal or Xlib error handler.
bool writeLineIfRoom(int fd, const char* text, std::size_t length);

// Run first in main, before SDL opens anything: opens /dev/null on any of
// the descriptors 0, 1 and 2 that is closed, so that no display connection
// or file takes the place of standard output, and ignores SIGPIPE, so that a
// reader of standard output that leaves does not end the program.
void prepareStandardStreams();

// The fewest open file descriptors the program starts with: the standard
// streams, up to two display connections, the event loop's eventfd and
// timerfd, and room for the files and libraries opened on the way (the
// language file, Xlib's locale tables that the caption needs, the alarm's).
constexpr long kMinDescriptors = 16;

// Raises the soft limit of open file descriptors to kMinDescriptors where
// it is lower and the hard limit allows; returns the limit then in effect.
long allowDescriptors();

// Why the process cannot start one more thread (SDL needs some for its
// window and events), in words for the set-up line; empty when it can.
// Asked when the set-up failed: the failure SDL reports then may speak of
// a missing display instead.
std::string threadShortage();

#endif
