// SPDX-License-Identifier: MIT
// What the fuzzers share besides the fenced surface: reading the input byte
// by byte, stopping on a broken promise, and an input size limit.
#ifndef KESSOLO_FUZZ_FUZZ_INPUT_H
#define KESSOLO_FUZZ_FUZZ_INPUT_H

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Stops the run with `what` on standard error when `ok` is false; libFuzzer
// then keeps the input that did it.
inline void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what);
        __builtin_trap();
    }
}

// Makes standard output a pipe that is full and that nobody reads, for the
// trace lines the toolkit writes on every paint, click and key: each line
// is then dropped after one look at the pipe, as the toolkit drops a line
// that its reader does not take, instead of costing a write to /dev/null
// and a look at the terminal. The read end stays open, so that the pipe
// stays full rather than broken.
inline void dropStandardOutput() {
    int ends[2];
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) std::abort();
    static const char block[4096] = {};
    while (write(ends[1], block, sizeof block) > 0) {
    }
    if (errno != EAGAIN || dup2(ends[1], STDOUT_FILENO) < 0) std::abort();
    close(ends[1]);
}

// The fuzzer's input, read from the front. Past the end every byte is 0, so
// a short input still makes a whole case.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::string bytes(size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(byte()));
        return s;
    }
    std::string rest() {
        std::string s(reinterpret_cast<const char*>(data_) + pos_, size_ - pos_);
        pos_ = size_;
        return s;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

#endif
