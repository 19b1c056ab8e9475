// SPDX-License-Identifier: MIT
// File, the line-oriented text file, and the language table read through it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "datlist.h"
#include "fixture.h"
#include "view.h"

namespace {

namespace fs = std::filesystem;

// A fresh directory for the files of one test, removed afterwards.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (fs::temp_directory_path() / "kessolo-lang-XXXXXX").string();
        // mkdtemp replaces the six X's inside the string's own buffer, so the pattern holds the
        // real name afterwards. On failure path_ stays empty, which the fixtures check in SetUp
        // and the destructor checks before it removes anything.
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        // The error_code overload reports a failure without throwing; an exception leaving a
        // destructor would end the whole test program.
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    // A copy would hold the same path, and whichever object died first would delete the directory
    // under the other.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const fs::path& path() const { return path_; }
    // Writes `bytes` exactly as given into a file of that name.
    std::string write(const std::string& name, const std::string& bytes) const {
        const fs::path p = path_ / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the bytes are in the file before its name is returned. An existing file of that name is
        // replaced, which lets a loop over cases reuse one name.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    fs::path path_;
};

// Counts the entries of Linux's /proc/self/fd. The directory being listed has a descriptor of its
// own that is counted too, so only the difference between two calls means anything, not the number
// itself.
std::size_t openDescriptors() {
    std::size_t n = 0;
    for (auto it = fs::directory_iterator("/proc/self/fd"); it != fs::directory_iterator(); ++it) ++n;
    return n;
}

// Makes line ends and NUL bytes visible in failure messages. Comparisons pass both sides through
// it, so a stray "\r" shows up as text instead of disturbing the terminal.
std::string shown(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\0')
            out += "\\0";
        else
            out += c;
    }
    return out;
}

// ---------------------------------------------------------------- File

class LineFile : public ::testing::Test {
protected:
    ScratchDir dir_;
    // A fatal failure in SetUp keeps the test body from running, so no test writes to paths built
    // from an empty directory name.
    void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }
};

TEST_F(LineFile, OpenOnlyWhileAStreamIsHeld) {
    const std::string existing = dir_.write("c.txt", "x");
    const std::string missing = (dir_.path() / "missing.txt").string();
    const struct {
        const char* what;
        // The steps applied to a fresh File; the remaining fields describe the state they must
        // leave behind. FI_Name is kept after Close and is set even when opening fails.
        std::function<void(File&)> make;
        bool open;
        std::string name;  // FI_Name afterwards
    } cases[] = {
        {"new", [](File&) {}, false, ""},
        {"existing file opened", [&](File& f) { f.Open(existing, 'r'); }, true, existing},
        {"missing file opened for reading", [&](File& f) { f.Open(missing, 'r'); }, false, missing},
        {"opened, then closed",
         [&](File& f) {
             f.Open(existing, 'r');
             f.Close();
         },
         false, existing},
        {"closed twice without a stream",
         [](File& f) {
             f.Close();
             f.Close();
         },
         false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        File f;
        c.make(f);
        EXPECT_EQ(f.IsOpen(), c.open);
        EXPECT_EQ(f.Get() != nullptr, c.open);
        EXPECT_EQ(f.FI_Name, c.name);
        // Has to come before the ReadLine below, because reading without a stream sets FI_EOF
        // itself.
        EXPECT_FALSE(f.FI_EOF);
        if (!c.open) {
            // Without a stream nothing is read or written.
            EXPECT_EQ(f.ReadLine(), "");
            EXPECT_TRUE(f.FI_EOF);
            f.WriteLine("abc");
            EXPECT_FALSE(f.IsOpen());
        }
        f.Close();
    }
    EXPECT_FALSE(fs::exists(missing)) << "reading does not create the file";
    // The "opened, then closed" case called WriteLine on a File that still carries this name; the
    // unchanged content shows that the name alone does not lead to a write.
    EXPECT_EQ(ScratchDir::read(existing), "x");
}

TEST_F(LineFile, ReadLineSplitsAtLineFeedsAndMarksTheEnd) {
    struct Line {
        std::string text;
        bool eof;  // FI_EOF after this ReadLine
    };
    // FI_EOF comes together with the last text when the file does not end in a line feed: "k\nv"
    // gives "k", then "v" with the flag set. With a final line feed one more read is needed:
    // "k\nv\n" gives "k", "v", then "" with the flag set. The case with a NUL byte passes its
    // lengths, 8 and 7, explicitly, since a string built from the bare literal would stop at the
    // NUL.
    const struct {
        const char* name;
        std::string content;
        std::vector<Line> lines;
    } cases[] = {
        {"no final line feed", "k\nv", {{"k", false}, {"v", true}}},
        {"final line feed", "k\nv\n", {{"k", false}, {"v", false}, {"", true}}},
        {"empty file", "", {{"", true}}},
        {"empty line inside", "a\n\nb", {{"a", false}, {"", false}, {"b", true}}},
        {"only a line feed", "\n", {{"", false}, {"", true}}},
        {"CR LF", "a\r\nb\r\n", {{"a\r", false}, {"b\r", false}, {"", true}}},
        {"CR LF, last line without", "a\r\nb", {{"a\r", false}, {"b", true}}},
        {"bytes as they are",
         std::string("\xC3\x84#\0x\tz\n", 8),
         {{std::string("\xC3\x84#\0x\tz", 7), false}, {"", true}}},
        {"after the end", "x", {{"x", true}, {"", true}, {"", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        File f(dir_.write("lines.txt", c.content), 'r');
        ASSERT_TRUE(f.IsOpen());
        EXPECT_FALSE(f.FI_EOF);
        for (std::size_t k = 0; k < c.lines.size(); ++k) {
            const std::string got = f.ReadLine();
            EXPECT_EQ(shown(got), shown(c.lines[k].text)) << "line " << k;
            EXPECT_EQ(f.FI_EOF, c.lines[k].eof) << "line " << k;
        }
        f.Close();
    }
}

TEST_F(LineFile, AfterTheEndNothingMoreIsRead) {
    const std::string name = dir_.write("grow.txt", "a");
    File f(name, 'r');
    EXPECT_EQ(f.ReadLine(), "a");
    ASSERT_TRUE(f.FI_EOF);
    // This temporary stream is closed at the semicolon, so "b\n" really is in the file when the
    // next ReadLine runs. Otherwise an empty result would prove nothing about the end being
    // remembered.
    std::ofstream(name, std::ios::binary | std::ios::app) << "b\n";
    EXPECT_EQ(f.ReadLine(), "");
    EXPECT_TRUE(f.FI_EOF);
    f.Close();
}

TEST_F(LineFile, OpenStoresTheNameAndClearsTheEnd) {
    const std::string name = dir_.write("two.txt", "first\nsecond");
    File f(name, 'r');
    EXPECT_EQ(f.FI_Name, name);
    EXPECT_NE(f.Get(), nullptr);
    f.ReadLine();
    // "second" has no line feed after it, so this read already sets FI_EOF. The Open that follows
    // comes without a Close and must both clear the flag and start at the first line again.
    f.ReadLine();
    ASSERT_TRUE(f.FI_EOF);
    f.Open(name, 'r');
    EXPECT_FALSE(f.FI_EOF);
    EXPECT_EQ(f.ReadLine(), "first");
    f.Close();
}

TEST_F(LineFile, OpeningAgainClosesTheEarlierStream) {
    const std::string a = dir_.write("a.txt", "a"), b = dir_.write("b.txt", "b");
    // Taken after both files are written and closed, so the later differences come from f alone.
    // If the second Open kept the first stream, the count would be before + 2.
    const std::size_t before = openDescriptors();
    File f(a, 'r');
    EXPECT_EQ(openDescriptors(), before + 1);
    f.Open(b, 'r');
    EXPECT_EQ(openDescriptors(), before + 1);
    EXPECT_EQ(f.ReadLine(), "b");
    f.Close();
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(LineFile, WriteLineWritesTheBytesUnchangedWithoutALineEnd) {
    // The text with percent signs would come out altered if WriteLine used it as a printf format.
    // The pair "ab" and "c\n" shows that nothing is put between two writes.
    const struct {
        std::vector<std::string> writes;
        std::string file;
    } cases[] = {
        {{"abc"}, "abc"},
        {{"ab", "c\n"}, "abc\n"},
        {{"100%d %s %n\n"}, "100%d %s %n\n"},
        {{""}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string name = (dir_.path() / "out.txt").string();
        // Mode 'w' empties out.txt, so the bytes of the previous case do not count towards this
        // one.
        File f(name, 'w');
        ASSERT_TRUE(f.IsOpen());
        for (const std::string& w : c.writes) f.WriteLine(w);
        // Written bytes may still sit in the stream's buffer; closing brings them into the file
        // before its size and content are checked.
        f.Close();
        EXPECT_EQ(fs::file_size(name), c.file.size());
        EXPECT_EQ(ScratchDir::read(name), c.file);
    }
}

TEST_F(LineFile, TheModeIsTheOneLetter) {
    const std::string name = dir_.write("m.txt", "x");
    File f(name, 'a');
    f.WriteLine("y");
    f.Close();
    EXPECT_EQ(ScratchDir::read(name), "xy");
    f.Open(name, 'w');
    // Opening with 'w' and closing without a write is enough to empty the file that held "xy".
    f.Close();
    EXPECT_EQ(ScratchDir::read(name), "");
}

// ---------------------------------------------------------------- language table

class LanguageTable : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        ASSERT_FALSE(dir_.path().empty());
    }
    // Writes the language file and loads it.
    void load(const std::string& content, const std::string& name = "rur1.txt") {
        // The window is gone when load returns, but the table is a static member of BasicView, so
        // the pairs stay for the lookups.
        BasicView window;
        EXPECT_TRUE(window.setLanFile(dir_.write(name, content)));
    }
    // Refers to the live table and is no copy: entries that getLanText adds later are visible
    // through it as well.
    static const std::map<std::string, std::string>& table() { return BasicView::BV_mapLanFile; }

    ScratchDir dir_;
};

TEST_F(LanguageTable, TranslatesWhatTheFilePairs) {
    struct Lookup {
        std::string text, shown;
    };
    // Lines are taken in twos, key then value. '#' becomes a line feed in both, so a lookup must
    // contain the line feed; the spelling with '#' is not found and comes back as it is. With CR
    // LF the stored key is "Tee fertig\r", which the plain text does not match.
    const struct {
        const char* name;
        std::string file;
        std::vector<Lookup> lookups;
    } cases[] = {
        {"translation",
         "Tee fertig\nTea ready\n",
         {{"Tee fertig", "Tea ready"},
          {"tee fertig", "tee fertig"},
          {"Tee fertig ", "Tee fertig "},
          {"Tee", "Tee"}}},
        {"'#' breaks lines in key and value",
         "Zeile eins#Zeile zwei\nLine one#Line two##end\n",
         {{"Zeile eins\nZeile zwei", "Line one\nLine two\n\nend"},
          {"Zeile eins#Zeile zwei", "Zeile eins#Zeile zwei"}}},
        {"empty value shows the key",
         "Ziehen\n\nMinuten\nminutes\n",
         {{"Ziehen", "Ziehen"}, {"Minuten", "minutes"}}},
        {"the later of two values wins", "K\nfirst\nK\nsecond\n", {{"K", "second"}}},
        {"odd number of lines", "A\nB\nC", {{"A", "B"}, {"C", "C"}}},
        {"CR LF translates nothing", "Tee fertig\r\nTea ready\r\n", {{"Tee fertig", "Tee fertig"}}},
        {"UTF-8 passes through", "Ausw\xC3\xA4hlen\nW\xC3\xA4hle\n", {{"Ausw\xC3\xA4hlen", "W\xC3\xA4hle"}}},
        {"an empty key line", "\nleer\nX\nY", {{"", "leer"}, {"X", "Y"}}},
        {"a byte-order mark before the first key is skipped",
         "\xEF\xBB\xBFTee fertig\nTea ready\nK\n\xEF\xBB\xBFV\n",
         {{"Tee fertig", "Tea ready"},
          {"\xEF\xBB\xBFTee fertig", "\xEF\xBB\xBFTee fertig"},
          {"K", "\xEF\xBB\xBFV"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is static and a load adds to it, while SetUp runs once for the whole test.
        // Without this reset, pairs from earlier cases would answer the lookups of later ones.
        resetToolkit();
        load(c.file);
        EXPECT_FALSE(BasicView::BV_LangIsGerman);
        for (const Lookup& l : c.lookups)
            EXPECT_EQ(shown(BasicView::getLanText(l.text)), shown(l.shown)) << shown(l.text);
    }
}

TEST_F(LanguageTable, StoresPairsByPositionIncludingTheEmptyPairAtTheEnd) {
    const struct {
        const char* name;
        std::string file;
        std::map<std::string, std::string> pairs;
    } cases[] = {
        {"final line feed adds the empty pair", "A\nB\n", {{"A", "B"}, {"", ""}}},
        {"no final line feed", "A\nB", {{"A", "B"}}},
        {"odd lines: last key, empty value", "A\nB\nC", {{"A", "B"}, {"C", ""}}},
        {"odd lines with final line feed", "A\nB\nC\n", {{"A", "B"}, {"C", ""}}},
        {"empty file", "", {{"", ""}}},
        {"CR LF keeps the carriage returns", "K\r\nV\r\n", {{"K\r", "V\r"}, {"", ""}}},
        {"'#' in both", "a#b\n#\n", {{"a\nb", "\n"}, {"", ""}}},
        {"repeated key", "K\n1\nL\n2\nK\n3", {{"K", "3"}, {"L", "2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetToolkit();
        load(c.file);
        // Compares the whole map, so surplus entries fail too. No lookup may come before it, since
        // looking up an unknown text adds an entry.
        EXPECT_EQ(table(), c.pairs);
    }
}

TEST_F(LanguageTable, FilesLoadedInTurnThenLookups) {
    struct Lookup {
        std::string text, shown;
    };
    const struct {
        const char* name;
        std::vector<std::optional<std::string>> files;  // loaded in turn; none: a missing file
        std::vector<Lookup> lookups;
        bool german;                               // BV_LangIsGerman afterwards
        std::map<std::string, std::string> table;  // afterwards
    } cases[] = {
        {"missing file: nothing is looked up", {std::nullopt}, {{"Tee fertig", "Tee fertig"}}, true, {}},
        {"empty file: every lookup is recorded",
         {""},
         {{"3.0", "3.0"}, {"Tee fertig", "Tee fertig"}},
         false,
         {{"", ""}, {"3.0", ""}, {"Tee fertig", ""}}},
        {"an unknown text is recorded once",
         {"Tee fertig\nTea ready"},
         {{"~0 0.5", "~0 0.5"}, {"~0 0.5", "~0 0.5"}, {"Tee fertig", "Tea ready"}},
         false,
         {{"Tee fertig", "Tea ready"}, {"~0 0.5", ""}}},
        {"a second file adds and overwrites",
         {"A\n1\nB\n2", "A\n3"},
         {{"A", "3"}, {"B", "2"}},
         false,
         {{"A", "3"}, {"B", "2"}}},
        {"a missing file after a loaded one keeps the table and the flag",
         {"A\n1", std::nullopt},
         {{"A", "1"}},
         false,
         {{"A", "1"}}},
    };
    // A reused name could make a case that needs a missing file find one written by an earlier
    // case in the same directory.
    int n = 0;  // every file has a name of its own
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetToolkit();
        for (const auto& file : c.files) {
            BasicView window;
            const std::string name = "file" + std::to_string(n++) + ".txt";
            // setLanFile returns true for a missing file as well, so its result does not tell
            // whether anything was loaded; BV_LangIsGerman and the table do.
            EXPECT_TRUE(window.setLanFile(file ? dir_.write(name, *file) : (dir_.path() / name).string()));
        }
        for (const Lookup& l : c.lookups)
            EXPECT_EQ(shown(BasicView::getLanText(l.text)), shown(l.shown)) << shown(l.text);
        EXPECT_EQ(BasicView::BV_LangIsGerman, c.german);
        // Checked after the lookups because they are part of the result: with a file loaded, an
        // unknown text is entered with an empty value. While BV_LangIsGerman is true, nothing is
        // entered.
        EXPECT_EQ(table(), c.table);
    }
}

// A file of up to 1 MiB is read whole; one byte more and nothing of it is
// (no translation, however early in the file), and standard error says so.
TEST_F(LanguageTable, AFileAboveOneMebibyteTranslatesNothing) {
    const std::string pair = "Tee fertig\nTea ready\n";
    for (const std::size_t size : {std::size_t{1024 * 1024}, std::size_t{1024 * 1024 + 1}}) {
        SCOPED_TRACE(size);
        resetToolkit();
        // The pair first, then a key line that fills the file to its size.
        const std::string file = pair + std::string(size - pair.size(), 'x');
        ASSERT_EQ(file.size(), size);
        // Counted before the capture begins and again after it has ended, so descriptors used by
        // the capture itself do not enter the comparison.
        const std::size_t descriptors = openDescriptors();
        testing::internal::CaptureStderr();
        load(file);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(openDescriptors(), descriptors) << "the file was left open";
        if (size == 1024 * 1024) {
            EXPECT_FALSE(BasicView::BV_LangIsGerman);
            EXPECT_EQ(BasicView::getLanText("Tee fertig"), "Tea ready");
            EXPECT_EQ(err, "");
        } else {
            EXPECT_TRUE(BasicView::BV_LangIsGerman);
            EXPECT_EQ(BasicView::getLanText("Tee fertig"), "Tee fertig");
            // Follows the lookup on purpose: it shows both that no pair was stored and that the
            // lookup recorded nothing.
            EXPECT_TRUE(table().empty());
            EXPECT_EQ(err, (dir_.path() / "rur1.txt").string() + " nicht gelesen: größer als 1 MiB\n");
        }
    }
}

TEST_F(LanguageTable, ADirectoryInPlaceOfTheFileTranslatesNothing) {
    // Opening a directory for reading succeeds on Linux, reading it fails.
    const fs::path name = dir_.path() / "rur1.txt";
    ASSERT_TRUE(fs::create_directory(name));
    std::promise<bool> done;
    std::future<bool> result = done.get_future();
    // The load runs in a thread of its own so that the test can stop waiting for it. The lambda
    // holds done and name by reference; both outlive the thread, because the function goes on only
    // after join.
    std::thread reader([&done, &name] {
        BasicView window;
        done.set_value(window.setLanFile(name.string()));
    });
    // Guards against a reading loop that never ends; not a speed measurement.
    // A reader still running cannot be left behind writing into the table,
    // so then the process ends here, failing this test.
    if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        std::fprintf(stderr, "setLanFile did not return within 30 s\n");
        // Returning here would destroy a thread that is still joinable, which calls
        // std::terminate. _Exit runs no destructors, so the scratch directory stays behind in this
        // case.
        std::_Exit(1);
    }
    // The future is ready as soon as the value is set, while the thread may still be destroying
    // its window. Joining first means the table is read with no other thread at work.
    reader.join();
    EXPECT_TRUE(result.get());
    // Accepts an empty table as well as the single empty pair that an empty file leaves. Both
    // checks of the table precede the lookups, which may add entries of their own.
    for (const auto& [key, value] : table()) EXPECT_EQ(value, "") << "key '" << shown(key) << "'";
    EXPECT_LE(table().size(), 1u);
    EXPECT_EQ(BasicView::getLanText("Tee fertig"), "Tee fertig");
    EXPECT_EQ(BasicView::getLanText(""), "");
}

}  // namespace
