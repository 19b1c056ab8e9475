// SPDX-License-Identifier: MIT
#include "datlist.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

// ---------------------------------------------------------------- File

namespace {
// Opens `name` for reading if it is a regular file, else gives nothing.
// Anything else in its place counts as no file: a FIFO would wait for a
// writer, a device or socket give no end. What decides is the type of the
// open descriptor itself, which opened without waiting (O_NONBLOCK), so that
// nothing can be swapped in between; the descriptor then reads blocking
// again, as a file should. The look at the name first only keeps devices
// from being opened at all (opening some has effects of its own).
FILE* openRegularFileForReading(const std::string& name) {
    struct stat st;
    if (stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    FILE* stream = fdopen(fd, "r");
    if (!stream) close(fd);
    return stream;
}
}  // namespace

File::File() : FI_Stream(nullptr), FI_EOF(false) {}

File::File(std::string name, char mode) : File() { Open(std::move(name), mode); }

void File::Open(std::string name, char mode) {
    Close();  // a second Open must not leak the first stream
    FI_EOF = false;
    FI_Name = std::move(name);
    if (mode == 'r') {
        // Whatever the name opens: a file, a FIFO (whose reader waits for a
        // writer, as every reader of one does), a pipe or a device such as
        // /dev/stdin. Never as the controlling terminal.
        const int fd = open(FI_Name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0 && !(FI_Stream = fdopen(fd, "r"))) close(fd);
        return;
    }
    const char m[2] = {mode, '\0'};
    FI_Stream = std::fopen(FI_Name.c_str(), m);
}

void File::OpenRegular(std::string name) {
    FILE* stream = openRegularFileForReading(name);
    Attach(std::move(name), stream);
}

void File::Attach(std::string name, FILE* stream) {
    Close();
    FI_EOF = false;
    FI_Name = std::move(name);
    FI_Stream = stream;
}

bool File::IsOpen() const { return FI_Stream != nullptr; }

FILE* File::Get() const { return FI_Stream; }

long long File::Size() const {
    struct stat st;
    if (!FI_Stream || fstat(fileno(FI_Stream), &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

std::string File::ReadLine() {
    std::string line;
    if (!FI_Stream) {
        FI_EOF = true;
        return line;
    }
    while (!FI_EOF) {
        const int c = std::fgetc(FI_Stream);
        if (c == EOF) {
            FI_EOF = true;
            break;
        }
        if (c == '\n') break;
        line.push_back(static_cast<char>(c));
    }
    return line;
}

void File::WriteLine(std::string text) {
    if (FI_Stream) std::fprintf(FI_Stream, "%s", text.c_str());
}

void File::Close() {
    if (FI_Stream) std::fclose(FI_Stream);
    FI_Stream = nullptr;
}

// ---------------------------------------------------------------- DatList

DatList::DatList(std::string path) : DL_Path(std::move(path)), DL_Pos(0) {
    // The subdirectories of the path, by name. A path that does not exist or
    // cannot be read gives an empty list.
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator it(DL_Path, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError)) DL_Verz.push_back(it->path().filename().string());
    }
    std::sort(DL_Verz.begin(), DL_Verz.end());
}

std::string DatList::GetNextVerz(std::string filter) {
    while (DL_Pos < DL_Verz.size()) {
        const std::string& name = DL_Verz[DL_Pos++];
        if (name.find(filter) != std::string::npos) return name;
    }
    return std::string();
}
