// SPDX-License-Identifier: MIT
/* Preloaded into a program under test: models a suspend of the machine.
 * While a machine sleeps, CLOCK_MONOTONIC stands still and CLOCK_BOOTTIME
 * goes on. The test stops the process (SIGSTOP), lets the "sleep" pass,
 * writes its length in nanoseconds (a native 64-bit integer) into the file
 * KESSOLO_SHIM_SLEPT names, and lets the process go on (SIGCONT). From then
 * on the process's CLOCK_MONOTONIC reads that much less than the real one,
 * and a timer set on it in absolute time comes that much later; everything
 * on CLOCK_BOOTTIME stays as it is. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

/* The nanoseconds slept so far, read through a shared mapping of the file
 * (0 without one). */
static int64_t slept(void) {
    static volatile const int64_t* shared;
    static int tried;
    if (!tried) {
        tried = 1;
        const char* name = getenv("KESSOLO_SHIM_SLEPT");
        const int fd = name ? open(name, O_RDONLY | O_CLOEXEC) : -1;
        if (fd >= 0) {
            void* p = mmap(NULL, sizeof(int64_t), PROT_READ, MAP_SHARED, fd, 0);
            close(fd);
            if (p != MAP_FAILED) shared = p;
        }
    }
    return shared ? *shared : 0;
}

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
    return r;
}

/* Which descriptors are timers on CLOCK_MONOTONIC. */
static char monotonic_timer[1024];

int timerfd_create(clockid_t id, int flags) {
    static int (*real)(clockid_t, int);
    if (!real) real = (int (*)(clockid_t, int))dlsym(RTLD_NEXT, "timerfd_create");
    const int fd = real(id, flags);
    if (fd >= 0 && fd < (int)sizeof monotonic_timer) monotonic_timer[fd] = id == CLOCK_MONOTONIC;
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
    if (absolute) shift(&shifted.it_value, slept());
    return real(fd, flags, &shifted, old);
}
