// SPDX-License-Identifier: MIT
// Guards that put process-wide state back when a test ends, however it ends.
#ifndef KESSOLO_TEST_GUARDS_H
#define KESSOLO_TEST_GUARDS_H

#include <filesystem>
#include <string>

// A new directory under the system's temporary directory that the process
// works in for the guard's lifetime: made and entered on construction, left
// (back to the directory before) and removed on destruction. A process that
// ends through exit() meanwhile, as a death test's child does, removes it
// at exit.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string& prefix);
    ~WorkingDirectory();
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

#endif
