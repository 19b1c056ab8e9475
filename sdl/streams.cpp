// SPDX-License-Identifier: MIT
#include "streams.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

namespace {
// Standard output was closed at start and could not be reopened on
// /dev/null: descriptor 1 may belong to anything the program opened since.
bool gNoStandardOutput = false;

// True when `fd` is the terminal of a job that runs in the background while
// the terminal is set to stop such jobs when they write (stty tostop): the
// write would stop the whole process with SIGTTOU.
bool backgroundWriteWouldStop(int fd) {
    termios t;
    if (tcgetattr(fd, &t) != 0 || !(t.c_lflag & TOSTOP)) return false;
    const pid_t foreground = tcgetpgrp(fd);
    return foreground != -1 && foreground != getpgrp();
}

// True when `fd` takes a write now. On a pipe this means a free buffer page,
// so a write of up to PIPE_BUF bytes goes through in one piece without
// waiting; a pipe without readers reports an error instead.
bool readyForWrite(int fd) {
    pollfd p{fd, POLLOUT, 0};
    int r;
    do r = poll(&p, 1, 0);
    while (r < 0 && errno == EINTR);
    return r == 1 && (p.revents & POLLOUT) && !(p.revents & (POLLERR | POLLHUP | POLLNVAL)) &&
           !backgroundWriteWouldStop(fd);
}

// Writes as much of the bytes as goes without waiting, in pieces of at most
// PIPE_BUF bytes, each one only after the descriptor has room for it.
bool writeIfRoom(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        if (!readyForWrite(fd)) return false;
        const std::size_t piece = std::min<std::size_t>(size, PIPE_BUF);
        ssize_t n;
        do n = write(fd, data, piece);
        while (n < 0 && errno == EINTR);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}
}  // namespace

bool writeLineIfRoom(int fd, const char* text, std::size_t length) {
    // Line and line feed in one buffer: one write, as a reader expects a
    // line. Trace lines are short; a longer one goes out in pieces.
    char small[256];
    if (length < sizeof small) {
        std::memcpy(small, text, length);
        small[length] = '\n';
        return writeIfRoom(fd, small, length + 1);
    }
    std::string line(text, length);
    line.push_back('\n');
    return writeIfRoom(fd, line.data(), line.size());
}

void trace(const char* line) {
    if (gNoStandardOutput) return;
    writeLineIfRoom(STDOUT_FILENO, line, std::strlen(line));
}

void prepareStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open takes the lowest free descriptor, which is this one unless a
        // lower one could not be reopened either.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
        if (opened < 0 && fd == STDOUT_FILENO) gNoStandardOutput = true;
    }
    std::signal(SIGPIPE, SIG_IGN);
}

long allowDescriptors() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return kMinDescriptors;  // unknown: let it try
    const auto wanted = static_cast<rlim_t>(kMinDescriptors);
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        rlimit raised = limit;
        raised.rlim_cur =
            limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= wanted ? wanted : limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > static_cast<rlim_t>(LONG_MAX)) return LONG_MAX;
    return static_cast<long>(limit.rlim_cur);
}

std::string threadShortage() {
    pthread_t probe;
    const int failed = pthread_create(
        &probe, nullptr, [](void*) -> void* { return nullptr; }, nullptr);
    if (failed == 0) {
        pthread_join(probe, nullptr);
        return {};
    }
    rlimit limit{};
    if (failed == EAGAIN && getrlimit(RLIMIT_NPROC, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return "no thread to spare: the limit of processes and threads is reached, ulimit -u " +
               std::to_string(limit.rlim_cur);
    return std::string("no thread could be started: ") + std::strerror(failed);
}
