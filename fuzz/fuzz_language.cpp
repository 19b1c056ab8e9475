// SPDX-License-Identifier: MIT
// Fuzzes the language file: the input is the content of "rur1.txt". The
// table that setLanFile builds is compared with a table built here from the
// same bytes, and every lookup the programs make (plus keys taken from the
// input) is checked against that table.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "view.h"

namespace {

using Table = std::map<std::string, std::string>;

// The longest file tried. Every line is looked up and compared; longer files
// repeat what shorter ones already have (pairs, '#', CR, a missing last line
// feed) and only make each run slower.
constexpr size_t kMaxFileBytes = 1024;

// The language file lives in memory (a memfd, a regular file), reached by
// its /proc path as any file is: writing it costs no disk and no
// file-system journal, which cost more than the rest of an input.
int gFileFd = -1;
std::string gFile;     // /proc/self/fd/<gFileFd>
std::string gDir;      // private, empty directory of this process
std::string gMissing;  // a name in gDir that never exists

void removeScratch() {
    if (!gDir.empty()) rmdir(gDir.c_str());
}

// Every text the kessolo window hands to the lookup, as it composes it.
std::vector<std::string> programTexts() {
    std::vector<std::string> texts = {"Ziehen in Minuten:", "Ziehen in Minuten", " qz", "Tee fertig"};
    static const char* const labels[] = {"0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5", "4.0", "4.5", "5.0",
                                         "5.5", "6.0", "6.5", "7.0", "7.5", "8.0", "8.5", "9.0", "9.5"};
    for (const char* marker : {"~0 ", "~1 "})
        for (const char* label : labels) texts.push_back(std::string(marker) + label);
    // A seven-line panel text like the info panel's, with umlauts in UTF-8.
    texts.push_back(
        "Kleine Teeuhr\n"
        "Gr\xC3\xBC\xC3\x9F"
        "e aus dem Norden\n"
        "\n"
        "Fragen: teeuhr@example.net\n"
        "\n"
        "Viel Freude beim Tee.\n"
        "Sch\xC3\xB6ne Gr\xC3\xBC\xC3\x9F"
        "e.");
    return texts;
}

const std::vector<std::string> kProgramTexts = programTexts();

void hashToLineFeed(std::string& s) {
    for (char& c : s)
        if (c == '#') c = '\n';
}

// The lines of a byte string as the loader reads them: a line ends at a line
// feed, the end of the bytes raises the end flag, and reads after that give
// empty lines.
class Lines {
public:
    Lines(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool atEnd() const { return end_; }
    std::string next() {
        std::string line;
        while (!end_) {
            if (pos_ == size_) {
                end_ = true;
                break;
            }
            const char c = static_cast<char>(data_[pos_++]);
            if (c == '\n') break;
            line.push_back(c);
        }
        return line;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool end_ = false;
};

// Adds the pairs of the file content to `table` as setLanFile does: a
// UTF-8 byte-order mark at the very start is no part of the first key.
void loadPairs(Table& table, const uint8_t* data, size_t size) {
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) data += 3, size -= 3;
    Lines lines(data, size);
    while (!lines.atEnd()) {
        std::string key = lines.next();
        std::string value = lines.next();
        hashToLineFeed(key);
        hashToLineFeed(value);
        table[key] = value;
    }
}

// One lookup, checked against the expected table, which it updates as the
// lookup must update the real one.
void lookUp(Table& expected, const std::string& text) {
    const auto found = expected.find(text);
    const std::string want = found == expected.end() || found->second.empty() ? text : found->second;
    const std::string got = BasicView::getLanText(text);
    if (found == expected.end()) check(got == text, "an untranslated text did not come back unchanged");
    check(got == want, "lookup gave another text than the file says");
    if (found == expected.end()) expected.emplace(text, std::string());
    check(BasicView::BV_mapLanFile.count(text) == 1, "a looked-up text is not in the table");
}

// Keys taken from the input: its lines raw, with '#' turned into line
// feeds, without a trailing carriage return, and a few slices.
std::vector<std::string> inputKeys(const uint8_t* data, size_t size) {
    std::vector<std::string> keys;
    const std::string all(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (keys.size() < 96) {
        const size_t end = all.find('\n', start);
        std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        keys.push_back(line);
        std::string translated = line;
        hashToLineFeed(translated);
        keys.push_back(translated);
        if (!line.empty() && line.back() == '\r') keys.push_back(line.substr(0, line.size() - 1));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    keys.push_back(all);
    if (size > 2) keys.push_back(all.substr(1, size - 2));
    return keys;
}

bool writeFile(const uint8_t* data, size_t size) {
    if (ftruncate(gFileFd, 0) != 0) return false;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(gFileFd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setRevision(Revision::Kessolo);
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_language.XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("fuzz_language: mkdtemp");
        std::abort();
    }
    gDir = pattern;
    gMissing = gDir + "/no-such-file.txt";
    gFileFd = memfd_create("rur1.txt", MFD_CLOEXEC);
    if (gFileFd < 0) {
        std::perror("fuzz_language: memfd_create");
        std::abort();
    }
    gFile = "/proc/self/fd/" + std::to_string(gFileFd);
    std::atexit(removeScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxFileBytes) return -1;  // not kept in the corpus
    BasicView::BV_mapLanFile.clear();
    BasicView::BV_LangIsGerman = true;
    BasicView view;

    // Without a file nothing is translated and the table stays empty.
    check(view.setLanFile(gMissing), "setLanFile of a missing file returned false");
    check(BasicView::BV_LangIsGerman, "a missing file switched the language");
    check(BasicView::getLanText(kProgramTexts[0]) == kProgramTexts[0], "German text changed without a file");
    check(BasicView::BV_mapLanFile.empty(), "a lookup without a file filled the table");

    if (!writeFile(data, size)) {
        std::perror("fuzz_language: writing rur1.txt");
        std::abort();
    }
    Table expected;
    loadPairs(expected, data, size);

    check(view.setLanFile(gFile), "setLanFile returned false");
    check(!BasicView::BV_LangIsGerman, "an opened file left the language German");
    check(BasicView::BV_mapLanFile == expected, "the table differs from the pairs of the file");

    for (const std::string& text : kProgramTexts) lookUp(expected, text);
    for (const std::string& key : inputKeys(data, size)) lookUp(expected, key);
    check(BasicView::BV_mapLanFile == expected, "lookups changed the table in another way than adding");

    // A second load adds to the table; its pairs overwrite earlier values.
    loadPairs(expected, data, size);
    check(view.setLanFile(gFile), "the second setLanFile returned false");
    check(BasicView::BV_mapLanFile == expected, "the second load did not add to the table");
    for (const std::string& text : kProgramTexts) lookUp(expected, text);

    // What the input allocated is freed again before it ends: libFuzzer
    // runs a whole leak check after every input that leaves more blocks
    // than it found.
    BasicView::BV_mapLanFile.clear();
    return 0;
}
