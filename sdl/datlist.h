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

class DatList {
public:
    std::string DL_Path;
    std::vector<std::string> DL_Verz;
    unsigned int DL_Pos;

    explicit DatList(std::string path);

    std::string GetNextVerz(std::string filter);
};

#endif
