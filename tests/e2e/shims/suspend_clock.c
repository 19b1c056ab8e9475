// SPDX-License-Identifier: MIT
/* Preloaded into a program under test: models a suspend of the machine.
 * While a machine sleeps, CLOCK_MONOTONIC stands still and CLOCK_BOOTTIME
 * goes on. The test stops the process (SIGSTOP), lets the "sleep" pass,
 * writes its length in nanoseconds (a native 64-bit integer) into the file
 * KESSOLO_SHIM_SLEPT names, and lets the process go on (SIGCONT). From then
 * on the process's CLOCK_MONOTONIC reads that much less than the real one,
 * and a timer set on it in absolute time comes that much later; everything
 * on CLOCK_BOOTTIME stays as it is.
 *
 * The same shim moves a program's time on without waiting for it: the
 * nanoseconds in the file KESSOLO_SHIM_AHEAD names are added to every
 * reading of CLOCK_BOOTTIME, and an absolute timer on that clock is set that
 * much earlier in real time, so that it comes when the program's clock
 * reaches it. Written while the program runs, the countdown finds that many
 * seconds gone at its next tick, as after a stall. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

/* The 64-bit integer in the file the environment variable `variable`
 * names, read through a shared mapping of it (0 without one). */
static volatile const int64_t* mapped(const char* variable) {
    const char* name = getenv(variable);
    const int fd = name ? open(name, O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) return NULL;
    void* p = mmap(NULL, sizeof(int64_t), PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    return p == MAP_FAILED ? NULL : p;
}

/* The nanoseconds slept so far. */
static int64_t slept(void) {
    static volatile const int64_t* shared;
    static int tried;
    if (!tried) {
        tried = 1;
        shared = mapped("KESSOLO_SHIM_SLEPT");
    }
    return shared ? *shared : 0;
}

/* The nanoseconds CLOCK_BOOTTIME is moved on. */
static int64_t ahead(void) {
    static volatile const int64_t* shared;
    static int tried;
    if (!tried) {
        tried = 1;
        shared = mapped("KESSOLO_SHIM_AHEAD");
    }
    return shared ? *shared : 0;
}

static int moved_on(clockid_t id) { return id == CLOCK_BOOTTIME || id == CLOCK_BOOTTIME_ALARM; }

static int held_back(clockid_t id) { return id == CLOCK_MONOTONIC || id == CLOCK_MONOTONIC_RAW || id == CLOCK_MONOTONIC_COARSE; }

static void shift(struct timespec* ts, int64_t ns) {
    int64_t total = (int64_t)ts->tv_sec * 1000000000 + ts->tv_nsec + ns;
    ts->tv_sec = (time_t)(total / 1000000000);
    ts->tv_nsec = (long)(total % 1000000000);
}

int clock_gettime(clockid_t id, struct timespec* ts) {
    static int (*real)(clockid_t, struct timespec*);
    if (!real) real = (int (*)(clockid_t, struct timespec*))dlsym(RTLD_NEXT, "clock_gettime");
    const int r = real(id, ts);
    if (r == 0 && held_back(id)) shift(ts, -slept());
    if (r == 0 && moved_on(id)) shift(ts, ahead());
    return r;
}

/* Which descriptors are timers on CLOCK_MONOTONIC (1) or CLOCK_BOOTTIME (2). */
static char monotonic_timer[1024];

int timerfd_create(clockid_t id, int flags) {
    static int (*real)(clockid_t, int);
    if (!real) real = (int (*)(clockid_t, int))dlsym(RTLD_NEXT, "timerfd_create");
    const int fd = real(id, flags);
    if (fd >= 0 && fd < (int)sizeof monotonic_timer)
        monotonic_timer[fd] = id == CLOCK_MONOTONIC ? 1 : moved_on(id) ? 2 : 0;
    return fd;
}

int timerfd_settime(int fd, int flags, const struct itimerspec* value, struct itimerspec* old) {
    static int (*real)(int, int, const struct itimerspec*, struct itimerspec*);
    if (!real)
        real = (int (*)(int, int, const struct itimerspec*, struct itimerspec*))dlsym(RTLD_NEXT,
                                                                                     "timerfd_settime");
    struct itimerspec shifted = *value;
    const int absolute = (flags & TFD_TIMER_ABSTIME) && fd >= 0 && fd < (int)sizeof monotonic_timer &&
                         monotonic_timer[fd] && (value->it_value.tv_sec || value->it_value.tv_nsec);
    if (absolute) shift(&shifted.it_value, monotonic_timer[fd] == 1 ? slept() : -ahead());
    return real(fd, flags, &shifted, old);
}
