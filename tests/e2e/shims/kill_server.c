// SPDX-License-Identifier: MIT
/* Preloaded into a program under test: kills the X server at a chosen
 * moment of the program's own X traffic, so that the connection is lost at
 * exactly that point (inside the library's start-up, say).
 *
 *   KESSOLO_SHIM_KILL_PID  the server's process id
 *   KESSOLO_SHIM_KILL_AT   "XSync:N" (the N-th XSync, before it is sent) or
 *                          "XOpenDisplay:N" (the N-th XOpenDisplay, before
 *                          it connects)
 *
 * After the kill the shim waits until the server has really gone (at
 * most two seconds), then lets the call go on. Killed before a connection,
 * the server's display number is first taken over by this process (its
 * lock file), so that a server of another test started meanwhile cannot
 * take it and answer in its place. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int calls(const char* name) {
    static int sync_calls, open_calls;
    return strcmp(name, "XSync") == 0 ? ++sync_calls : ++open_calls;
}

/* True when this call of `name` is the one to kill the server at. */
static int is_kill_point(const char* name, int call) {
    const char* at = getenv("KESSOLO_SHIM_KILL_AT");
    const size_t len = strlen(name);
    return at && strncmp(at, name, len) == 0 && at[len] == ':' && atoi(at + len + 1) == call;
}

static void kill_server(void) {
    const char* pid = getenv("KESSOLO_SHIM_KILL_PID");
    if (!pid || kill((pid_t)atoi(pid), SIGKILL) != 0) return;
    /* Waits (at most two seconds) until the process is gone or a zombie:
     * its sockets are closed then. The test that started it reaps it. */
    char path[64];
    snprintf(path, sizeof path, "/proc/%s/stat", pid);
    for (int i = 0; i < 200; ++i) {
        FILE* f = fopen(path, "r");
        char state = 'Z';
        if (f) {
            if (fscanf(f, "%*d (%*[^)]) %c", &state) != 1) state = 'Z';
            fclose(f);
        }
        if (state == 'Z') break;
        const struct timespec pause = {0, 10000000};
        nanosleep(&pause, NULL);
    }
}

int XSync(Display* dpy, Bool discard) {
    static int (*real)(Display*, Bool);
    if (!real) real = (int (*)(Display*, Bool))dlsym(RTLD_NEXT, "XSync");
    if (is_kill_point("XSync", calls("XSync"))) kill_server();
    return real(dpy, discard);
}

/* An X server given its display number refuses one whose lock file names
 * a live process, and takes over one whose lock names a dead process or is
 * cut short. Naming this process in the lock while the server still lives
 * keeps the number taken without a gap (the test starts the server so that
 * only such servers take its number); the new lock is written aside and
 * renamed over the old one, so that no server ever reads a partial file. */
static void hold_display(const char* name) {
    const char* colon = name ? strrchr(name, ':') : NULL;
    if (!colon) return;
    char path[64], aside[96];
    snprintf(path, sizeof path, "/tmp/.X%d-lock", atoi(colon + 1));
    snprintf(aside, sizeof aside, "%s.held-%d", path, (int)getpid());
    FILE* f = fopen(aside, "w");
    if (!f) return;
    fprintf(f, "%10d\n", (int)getpid());
    if (fclose(f) != 0 || rename(aside, path) != 0) unlink(aside);
}

Display* XOpenDisplay(const char* name) {
    static Display* (*real)(const char*);
    if (!real) real = (Display * (*)(const char*)) dlsym(RTLD_NEXT, "XOpenDisplay");
    if (is_kill_point("XOpenDisplay", calls("XOpenDisplay"))) {
        hold_display(name ? name : getenv("DISPLAY"));
        kill_server();
    }
    return real(name);
}
