// SPDX-License-Identifier: MIT
// File, a line-oriented text file; DatList, the subdirectories of a directory.
#ifndef KESSOLO_DATLIST_H
#define KESSOLO_DATLIST_H

#include <cstdio>
#include <string>
#include <vector>

class File {
public:
    std::string FI_Name;
    FILE* FI_Stream;
    bool FI_EOF;

    File();
    File(std::string name, char mode);

    // Opens the file for reading ('r') or as fopen's mode says.
    void Open(std::string name, char mode);
    // Opens the file for reading only when it is a regular file (a language
    // file): anything else in its place, a FIFO, a device, a socket, counts
    // as no file.
    void OpenRegular(std::string name);
    // Reads from a stream opened elsewhere, under `name`; Close closes it.
    void Attach(std::string name, FILE* stream);
    bool IsOpen() const;
    FILE* Get() const;
    // The size in bytes of the open file, or -1 without one.
    long long Size() const;
    std::string ReadLine();
    void WriteLine(std::string text);
    void Close();
};

// The largest language file that is read. A complete translation is about
// 900 bytes; a file a thousand times that is no translation (a log or an
// archive saved under the name), and reading it would keep the window blank
// for seconds and take memory by the hundred megabytes.
inline constexpr long long kMaxLanFileBytes = 1024 * 1024;

class DatList {
public:
    std::string DL_Path;
    std::vector<std::string> DL_Verz;
    unsigned int DL_Pos;

    explicit DatList(std::string path);

    std::string GetNextVerz(std::string filter);
};

#endif
