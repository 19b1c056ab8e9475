// SPDX-License-Identifier: MIT
#include "mapwatch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <system_error>

namespace {
// True when `window` carries _NET_WM_PID with this process's id.
bool ours(Display* display, Window window, Atom pidAtom) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) != Success)
        return false;
    const bool match = data && type == XA_CARDINAL && format == 32 && count == 1 &&
                       static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == getpid();
    if (data) XFree(data);
    return match;
}

// Asks again for the map of each of the program's top-level windows that
// are still unmapped children of the root (a managed window would have been
// taken into a frame).
void mapOursAgain(Display* display) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsUnmapped &&
            !attributes.override_redirect && ours(display, children[i], pidAtom))
            XMapWindow(display, children[i]);
    }
    if (children) XFree(children);
    XFlush(display);
}
}  // namespace

MapWatch::MapWatch() {
    // Only the X11 driver waits for the map; a display must be named.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if ((driver && std::strcmp(driver, "x11") != 0) || !std::getenv("DISPLAY")) return;
    try {
        thread_ = std::thread(&MapWatch::watch, this);
    } catch (const std::system_error&) {
        // No thread to spare: SDL is then waited for as it waits.
    }
}

MapWatch::~MapWatch() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    done_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void MapWatch::watch() {
    Display* display = nullptr;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!done_.wait_for(lock, kPatience, [this] { return finished_; })) {
        lock.unlock();
        if (!display) display = XOpenDisplay(nullptr);
        if (display) mapOursAgain(display);
        lock.lock();
    }
    lock.unlock();
    if (display) XCloseDisplay(display);
}
