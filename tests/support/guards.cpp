// SPDX-License-Identifier: MIT
#include "guards.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <set>

namespace fs = std::filesystem;

namespace {
// The directories still to remove when the process ends through exit().
std::set<fs::path>& pending() {
    static std::set<fs::path> dirs;
    return dirs;
}
std::mutex gPendingLock;

void removePending() {
    std::lock_guard<std::mutex> lock(gPendingLock);
    std::error_code ec;
    for (const fs::path& p : pending()) fs::remove_all(p, ec);
    pending().clear();
}
}  // namespace

WorkingDirectory::WorkingDirectory(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
        ADD_FAILURE() << "cannot make a directory from " << pattern;
        return;
    }
    path_ = pattern;
    {
        std::lock_guard<std::mutex> lock(gPendingLock);
        // The set is made before the handler is registered, so that it is
        // still there when the handler runs.
        pending().insert(path_);
        static const bool registered = std::atexit(removePending) == 0;
        (void)registered;
    }
    previous_ = fs::current_path();
    fs::current_path(path_);
}

WorkingDirectory::~WorkingDirectory() {
    if (path_.empty()) return;
    std::error_code ec;
    fs::current_path(previous_, ec);
    fs::remove_all(path_, ec);
    std::lock_guard<std::mutex> lock(gPendingLock);
    pending().erase(path_);
}
