// SPDX-License-Identifier: MIT
// Why the display that DISPLAY names cannot be had: asked before SDL
// starts, so that the program can say so in its own words.
#include <X11/Xlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "desktop.h"

namespace {
// The display number of a local display name (":1", ":1.0", "unix:1"), or -1
// for a remote or malformed one.
int localDisplayNumber(const std::string& name) {
    const std::size_t colon = name.rfind(':');
    if (colon == std::string::npos) return -1;
    const std::string host = name.substr(0, colon);
    if (!host.empty() && host != "unix") return -1;
    int number = 0;
    std::size_t i = colon + 1;
    if (i >= name.size() || name[i] < '0' || name[i] > '9') return -1;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && number < 100000; ++i)
        number = number * 10 + (name[i] - '0');
    return i == name.size() || name[i] == '.' ? number : -1;
}

// Connects to a local X server's socket, the abstract one first, as Xlib
// does. Returns 0 when something listens there, else the errno.
int probeLocalServer(int number) {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    int error = 0;
    for (const bool abstract : {true, false}) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return errno;
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::size_t offset = abstract ? 1 : 0;  // the abstract name starts with a NUL
        std::memcpy(addr.sun_path + offset, path.c_str(), path.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
        const int connected = connect(fd, reinterpret_cast<sockaddr*>(&addr), length);
        error = connected == 0 ? 0 : errno;
        close(fd);
        if (connected == 0) return 0;
    }
    return error;
}
}  // namespace

std::string whyNoX11Display() {
    const char* env = std::getenv("DISPLAY");
    if (!env || !*env) return std::string();
    const std::string name = env;
    const int number = localDisplayNumber(name);
    if (number >= 0) {
        const int error = probeLocalServer(number);
        if (error == EMFILE || error == ENFILE)
            return "cannot connect to " + name + ": " + std::strerror(error);
        if (error != 0) return "no X server at " + name;
    }
    // Something listens there (or the display is remote): Xlib's own try
    // tells whether the server lets the program in.
    errno = 0;
    if (Display* display = XOpenDisplay(nullptr)) {
        XCloseDisplay(display);
        return std::string();
    }
    if (number >= 0) return "the X server at " + name + " refused the connection";
    const int error = errno;
    return "cannot connect to " + name + (error ? std::string(": ") + std::strerror(error) : std::string());
}
