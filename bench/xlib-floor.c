// SPDX-License-Identifier: MIT
/* The least a window counting seconds in its caption can cost on X11: a
 * bare Xlib window of the timer's size, filled grey on its first Expose,
 * whose caption "k/180" is set once a second. It sleeps in poll() on the
 * display connection and a timerfd and wakes for nothing else. The caption
 * is written as _NET_WM_NAME (UTF-8) and WM_NAME, then flushed, without a
 * round trip.
 *
 * scripts/bench-timer builds it (cc xlib-floor.c -lX11) and runs it beside
 * the timer. With --property-changes the window also selects
 * PropertyChangeMask, as both SDL 1.2 libraries do, and every property
 * event is read.
 */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

static void set_caption(Display* d, Window w, Atom net_name, Atom utf8, const char* text) {
    XChangeProperty(d, w, net_name, utf8, 8, PropModeReplace, (const unsigned char*)text, (int)strlen(text));
    XChangeProperty(d, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace, (const unsigned char*)text,
                    (int)strlen(text));
    XFlush(d);
}

int main(int argc, char** argv) {
    const int property_changes = argc > 1 && strcmp(argv[1], "--property-changes") == 0;
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "xlib-floor: cannot open the display\n");
        return 1;
    }
    const int screen = DefaultScreen(d);
    const Window w = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, 229, 119, 0, 0, 0xDEDEDE);
    long mask = ExposureMask | StructureNotifyMask;
    if (property_changes) mask |= PropertyChangeMask;
    XSelectInput(d, w, mask);
    const Atom net_name = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    XMapWindow(d, w);
    const GC gc = DefaultGC(d, screen);
    XSetForeground(d, gc, 0xDEDEDE);

    const int tfd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    int k = -1;
    struct pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {tfd, POLLIN, 0}};
    for (;;) {
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
            if (ev.type == Expose && ev.xexpose.count == 0) {
                XFillRectangle(d, w, gc, 0, 0, 229, 119);
                if (k < 0) {
                    /* The first picture is drawn: caption 0, then one a second. */
                    k = 0;
                    set_caption(d, w, net_name, utf8, "0/180");
                    struct timespec now;
                    clock_gettime(CLOCK_MONOTONIC, &now);
                    struct itimerspec every = {{1, 0}, {now.tv_sec + 1, now.tv_nsec}};
                    timerfd_settime(tfd, TFD_TIMER_ABSTIME, &every, NULL);
                }
                XFlush(d);
            }
        }
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents & POLLIN) {
            uint64_t expirations = 0;
            if (read(tfd, &expirations, sizeof expirations) == sizeof expirations) {
                char caption[32];
                k += (int)expirations;
                snprintf(caption, sizeof caption, "%d/180", k);
                set_caption(d, w, net_name, utf8, caption);
            }
        }
        if (fds[0].revents & (POLLHUP | POLLERR)) return 0;
    }
}
