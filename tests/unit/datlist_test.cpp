// SPDX-License-Identifier: MIT
// DatList: the subdirectories of a directory, handed out one by one.
#include "datlist.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A fresh directory tree for one test; the test also runs inside it, so that
// anything a shell might create in the current directory would land there.
class DirTree : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the real directory name over the six X characters in place, so the
        // pattern must be a modifiable string; afterwards it holds the path of the new tree.
        std::string pattern = (fs::temp_directory_path() / "kessolo-dirs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        work_ = root_ / "cwd";
        fs::create_directory(work_);
        char here[PATH_MAX];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        // Stored only once getcwd has succeeded. If an earlier assertion ends SetUp, previous_
        // stays empty and TearDown knows that there is no directory to return to.
        previous_ = here;
        ASSERT_EQ(chdir(work_.c_str()), 0);
    }
    void TearDown() override {
        // Go back before deleting, because the current directory lies inside the tree that is
        // about to be removed.
        if (!previous_.empty()) {
            EXPECT_EQ(chdir(previous_.c_str()), 0);
        }
        // With an error code, remove_all reports a failure there instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Builds root_/name as a sibling of the working directory, so cwd does not turn up in a
    // listing of the new tree. Entries of dirs may be nested paths; files are put directly below
    // the top.
    fs::path makeTree(const std::string& name, const std::vector<std::string>& dirs,
                      const std::vector<std::string>& files = {}) {
        const fs::path top = root_ / name;
        fs::create_directory(top);
        for (const std::string& d : dirs) fs::create_directories(top / d);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test lists the directory.
        for (const std::string& f : files) std::ofstream(top / f) << "x\n";
        return top;
    }

    // Every name the list hands out for `filter`, until the first empty one.
    static std::vector<std::string> drain(DatList& list, const std::string& filter) {
        std::vector<std::string> out;
        // The guard stops after 100 names. A list that never ran out would then fail the
        // comparison in the test instead of hanging it.
        for (std::size_t guard = 0; guard < 100; ++guard) {
            std::string name = list.GetNextVerz(filter);
            if (name.empty()) break;
            out.push_back(name);
        }
        return out;
    }

    fs::path root_, work_;
    std::string previous_;
};

// Names a shell would take apart or run, next to ordinary ones.
const std::vector<std::string> kAwkward = {
    "a b", "it's", "say \"hi\"", "$(touch pwned)", "`touch pwned2`", "; touch pwned3", "-all", "A", "B", "AB",
};
// The same names in byte order.
const std::vector<std::string> kAwkwardSorted = {
    "$(touch pwned)", "-all", "; touch pwned3", "A", "AB", "B", "`touch pwned2`", "a b", "it's", "say \"hi\"",
};

TEST_F(DirTree, ListsEverySubdirectoryByNameAndNothingElse) {
    const fs::path top = makeTree("tree", kAwkward, {"plain file", "Afile", "datlist.txt"});
    fs::create_directories(top / "A" / "inner");  // only the first level is listed

    DatList list(top.string());
    EXPECT_EQ(list.DL_Path, top.string());
    EXPECT_EQ(list.DL_Pos, 0u);
    // Byte order puts $ before -, then ;, the capitals, the backquote and last the small letters,
    // whatever order the directory itself is read in.
    EXPECT_EQ(list.DL_Verz, kAwkwardSorted);
    EXPECT_EQ(drain(list, ""), kAwkwardSorted);
    EXPECT_EQ(list.GetNextVerz(""), "");
    EXPECT_EQ(list.GetNextVerz("A"), "") << "used up for good";
}

TEST_F(DirTree, RunsNoShell) {
    const fs::path top = makeTree("tree", kAwkward);
    DatList list(top.string());
    // Here the commands sit in the path argument, one behind a closing quote and one as a
    // substitution, while the first list meets them in directory names.
    DatList quoted(top.string() + "/\"; touch pwned4; \"");
    DatList dollar("$(touch pwned5)");
    EXPECT_EQ(list.DL_Verz.size(), kAwkward.size());
    for (const auto& e : fs::recursive_directory_iterator(root_)) {
        const std::string name = e.path().filename().string();
        // Tests for names that begin with pwned. The tree's own directories, such as "$(touch
        // pwned)", hold the word further in and so do not count.
        EXPECT_NE(name.rfind("pwned", 0), 0u) << e.path();
        EXPECT_NE(name, "datlist.txt") << e.path();
    }
}

TEST_F(DirTree, FilterPassesOverNamesWithoutTheText) {
    DatList list(makeTree("abc", {"A", "B", "AB"}).string());
    EXPECT_EQ(list.GetNextVerz("A"), "A");
    EXPECT_EQ(list.GetNextVerz("A"), "AB");
    // The order is A, AB, B. This third call walks past B to the end in search of another A, which
    // is why the empty filter then finds nothing either.
    EXPECT_EQ(list.GetNextVerz("A"), "");
    EXPECT_EQ(list.GetNextVerz(""), "") << "B was passed over for good";
}

TEST_F(DirTree, FiltersAreCaseSensitiveSubstrings) {
    const fs::path top = makeTree("tree", kAwkward, {"a file"});
    const struct {
        std::string filter;
        std::vector<std::string> names;
    } cases[] = {
        {"touch", {"$(touch pwned)", "; touch pwned3", "`touch pwned2`"}},
        {" ", {"$(touch pwned)", "; touch pwned3", "`touch pwned2`", "a b", "say \"hi\""}},
        {"'", {"it's"}},
        {"\"", {"say \"hi\""}},
        {"b", {"a b"}},
        {"B", {"AB", "B"}},
        {"say \"hi\"", {"say \"hi\""}},
        {"file", {}},
        {"nowhere", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("filter '" + c.filter + "'");
        // A new list for each case, since a drained one stays at its end.
        DatList list(top.string());
        EXPECT_EQ(drain(list, c.filter), c.names);
    }
}

TEST_F(DirTree, FiltersShareOnePosition) {
    DatList list(makeTree("tree", kAwkward).string());
    EXPECT_EQ(list.GetNextVerz("AB"), "AB");
    // AB is at index 4 of the sorted names; the position already points at the one after it.
    EXPECT_EQ(list.DL_Pos, 5u);
    EXPECT_EQ(list.GetNextVerz(""), "B");
    EXPECT_EQ(list.GetNextVerz("A"), "") << "no name after B holds a capital A";
}

TEST_F(DirTree, PathsWithoutSubdirectoriesGiveAnEmptyList) {
    const fs::path empty = makeTree("empty", {});
    const fs::path files = makeTree("files", {}, {"x", "y"});
    // In turn: a path that does not exist, a directory with nothing in it, one with plain files
    // only, a plain file, and the empty path.
    for (const std::string& path : {(root_ / "missing").string(), empty.string(), files.string(),
                                    (files / "x").string(), std::string()}) {
        SCOPED_TRACE("'" + path + "'");
        DatList list(path);
        EXPECT_TRUE(list.DL_Verz.empty());
        EXPECT_EQ(list.GetNextVerz(""), "");
        EXPECT_EQ(list.GetNextVerz(""), "");
    }
}

TEST_F(DirTree, ARelativePathIsTakenFromTheCurrentDirectory) {
    // SetUp has made work_ the current directory, so "sub" resolves to this one.
    fs::create_directories(work_ / "sub" / "one");
    fs::create_directories(work_ / "sub" / "two");
    DatList list("sub");
    EXPECT_EQ(list.DL_Verz, (std::vector<std::string>{"one", "two"}));
}

}  // namespace
