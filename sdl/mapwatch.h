// SPDX-License-Identifier: MIT
// A bound on the wait for the window to be shown.
//
// Both SDL 1.2 libraries wait inside SDL_SetVideoMode for the X server to
// report the window mapped, without a limit. A window manager that is still
// starting (an autostart entry runs a few milliseconds after it) may take
// the map request and lose it: the window is never mapped, and the program
// would wait for ever. While a MapWatch lives, a thread of its own checks,
// after a while and then again and again, whether the program's top-level
// window (found by _NET_WM_PID, which both libraries set) is still
// unmapped, and if so asks for the map once more over a connection of its
// own; the window manager that has taken over by then maps it, and SDL's
// wait ends. A start that goes well never opens that connection.
#ifndef KESSOLO_MAPWATCH_H
#define KESSOLO_MAPWATCH_H

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class MapWatch {
public:
    // How long a map may take before it is asked for again, and again.
    static constexpr std::chrono::milliseconds kPatience{400};

    MapWatch();
    ~MapWatch();
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

private:
    void watch();

    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

#endif
