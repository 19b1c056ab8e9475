// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// A test passes by its assertions alone. Code under test may end the
// process while a test runs (an exit(0), an _exit on the program's end
// path, a suite set-up that ends the process): the binary would then end
// with whatever status that code chose, and every failure reported so far,
// and every test not yet run, would be lost. So the tests run in a child
// process, and this process only watches it: the child writes down, in a
// file both share, each test suite and test it starts and ends and, last,
// that its tests finished with their result. A child that ends without that
// last record ended early, which is a failure whatever its exit status.
// A child that finished ends with its own status when that is not zero
// (a sanitizer's report at exit), with the tests' result otherwise.
namespace {
int gRecordFd = -1;

void record(const std::string& line) {
    const std::string text = line + "\n";
    if (gRecordFd >= 0 && write(gRecordFd, text.data(), text.size()) < 0) {
        // Nothing to do: the watcher then reports the child as ended early.
    }
}

class Recorder : public ::testing::EmptyTestEventListener {
    void OnTestSuiteStart(const ::testing::TestSuite& suite) override {
        record(std::string("starting the suite ") + suite.name());
    }
    void OnTestStart(const ::testing::TestInfo& test) override {
        record(std::string("running ") + test.test_suite_name() + "." + test.name());
    }
    void OnTestEnd(const ::testing::TestInfo& test) override {
        record(std::string("after ") + test.test_suite_name() + "." + test.name());
    }
    void OnTestSuiteEnd(const ::testing::TestSuite& suite) override {
        record(std::string("ending the suite ") + suite.name());
    }
};

const char kFinished[] = "finished ";

bool isDeathTestChild(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0) return true;
    return false;
}

int runTests(int argc, char** argv) {
    // Every test that opens a window uses SDL's dummy driver unless the
    // environment asks for another one.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    if (gRecordFd >= 0) ::testing::UnitTest::GetInstance()->listeners().Append(new Recorder);
    const int result = RUN_ALL_TESTS();
    record(kFinished + std::to_string(result));
    return result;
}

// The last line of the record, and the tests' result when the record says
// they finished.
bool readRecord(int fd, std::string& last, int& result) {
    std::string text;
    char buf[4096];
    off_t at = 0;
    for (;;) {
        const ssize_t n = pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
        at += n;
    }
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const size_t nl = text.rfind('\n');
    last = nl == std::string::npos ? text : text.substr(nl + 1);
    if (last.compare(0, sizeof kFinished - 1, kFinished) != 0) return false;
    result = std::atoi(last.c_str() + sizeof kFinished - 1);
    return true;
}

int watch(int argc, char** argv) {
    const int fd = memfd_create("kessolo-test-record", MFD_CLOEXEC);
    if (fd < 0) {
        std::perror("memfd_create");
        return 1;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 1;
    }
    if (child == 0) {
        // The child goes with this process when CTest's time limit ends it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() == 1) _exit(1);
        gRecordFd = fd;
        return runTests(argc, argv);
    }
    // Signals a terminal or CTest sends reach the child too (the same
    // process group); this process waits for it to end.
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) {
            std::perror("waitpid");
            return 1;
        }
    std::string last;
    int result = 1;
    const bool finished = readRecord(fd, last, result);
    if (WIFSIGNALED(status)) {
        std::fprintf(stderr, "\nerror: the test process was killed by signal %d (%s)%s%s\n", WTERMSIG(status),
                     strsignal(WTERMSIG(status)), last.empty() ? "" : ", last recorded: ", last.c_str());
        signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
        return 128 + WTERMSIG(status);
    }
    const int code = WEXITSTATUS(status);
    if (!finished) {
        std::fprintf(stderr,
                     "\nerror: the test process ended (exit status %d) before its tests had finished; last "
                     "recorded: %s\n",
                     code,
                     last.empty() ? "nothing (it ended before the first test suite started)" : last.c_str());
        return 1;
    }
    return code != 0 ? code : result;
}
}  // namespace

int main(int argc, char** argv) {
    // A death test's child is meant to end early, and is run as it is.
    if (isDeathTestChild(argc, argv)) return runTests(argc, argv);
    return watch(argc, argv);
}
