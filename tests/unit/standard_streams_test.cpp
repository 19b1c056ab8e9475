// SPDX-License-Identifier: MIT
// Diagnostic lines against pipes that are full or have lost their reader,
// the repair of closed standard descriptors at start, and files that are no
// regular files in place of a text file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "datlist.h"
#include "fixture.h"
#include "streams.h"
#include "view.h"

namespace fs = std::filesystem;

namespace {

struct Pipe {
    int read = -1, write = -1;
    Pipe() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) == 0) {
            read = fds[0];
            write = fds[1];
        }
    }
    ~Pipe() {
        closeRead();
        if (write >= 0) close(write);
    }
    void closeRead() {
        if (read >= 0) close(read);
        read = -1;
    }
    // Shrinks the pipe to one page and fills it, so that no byte more fits;
    // returns how many bytes it holds. The write end stays blocking.
    std::size_t fill() {
        fcntl(write, F_SETPIPE_SZ, 4096);
        const int flags = fcntl(write, F_GETFL);
        fcntl(write, F_SETFL, flags | O_NONBLOCK);
        std::size_t held = 0;
        const char filler[256] = {};
        for (ssize_t n; (n = ::write(write, filler, sizeof filler)) > 0;) held += static_cast<std::size_t>(n);
        fcntl(write, F_SETFL, flags);
        return held;
    }
    // Everything waiting in the pipe.
    std::string drain() {
        const int flags = fcntl(read, F_GETFL);
        fcntl(read, F_SETFL, flags | O_NONBLOCK);
        std::string got;
        char buf[4096];
        for (ssize_t n; (n = ::read(read, buf, sizeof buf)) > 0;)
            got.append(buf, static_cast<std::size_t>(n));
        fcntl(read, F_SETFL, flags);
        return got;
    }
};

// Runs `f` on a thread of its own; false when it has not returned within 30
// s (it blocks), the thread then being left behind. Guards against a hang,
// not a speed measurement.
bool returnsInTime(std::function<void()> f) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([done, f] {
        f();
        done->set_value();
    }).detach();
    return finished.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
}

bool writeLine(int fd, const std::string& text) { return writeLineIfRoom(fd, text.data(), text.size()); }

// ---------------------------------------------------------------- writing a line

TEST(DiagnosticLine, GoesOutWholeWithItsLineFeedInOneWrite) {
    for (const std::string& text : {std::string("Box::paint()"), std::string(""),
                                    std::string("Kann Videomodus nicht setzen:no display found"),
                                    std::string(300, 'x'), std::string(PIPE_BUF - 1, 'y')}) {
        SCOPED_TRACE(text.size());
        Pipe p;
        ASSERT_TRUE(writeLine(p.write, text));
        // One read sees the whole line: it came in one piece.
        std::string got(PIPE_BUF + 1, '\0');
        const ssize_t n = read(p.read, got.data(), got.size());
        ASSERT_GT(n, 0);
        got.resize(static_cast<std::size_t>(n));
        EXPECT_EQ(got, text + "\n");
    }
}

TEST(DiagnosticLine, ALineLongerThanAPipeTakesAtOnceGoesOutInPieces) {
    Pipe p;
    std::string text;
    for (int i = 0; text.size() < 3 * PIPE_BUF; ++i) text += std::to_string(i) + ' ';
    ASSERT_TRUE(writeLine(p.write, text));
    EXPECT_EQ(p.drain(), text + "\n");
}

TEST(DiagnosticLine, AFullPipeDropsTheLineAtOnceAndTakesTheNextWhenRead) {
    Pipe p;
    const std::size_t held = p.fill();
    ASSERT_GT(held, 0u);
    bool written = true;
    ASSERT_TRUE(returnsInTime([&] { written = writeLine(p.write, "RadBottGrup::paint()"); }))
        << "the write waited for a reader";
    EXPECT_FALSE(written);
    // Nothing of the dropped line is in the pipe, only what filled it.
    EXPECT_EQ(p.drain(), std::string(held, '\0'));
    EXPECT_TRUE(writeLine(p.write, "Box::paint()"));
    EXPECT_EQ(p.drain(), "Box::paint()\n");
}

TEST(DiagnosticLine, APipeWithoutReaderDropsTheLineAndRaisesNoSigpipe) {
    // With SIGPIPE at its default, a write into the pipe would end this test
    // program: the line must be dropped before it is written.
    struct sigaction deflt = {}, saved = {};
    deflt.sa_handler = SIG_DFL;
    ASSERT_EQ(sigaction(SIGPIPE, &deflt, &saved), 0);
    Pipe p;
    p.closeRead();
    const bool written = writeLine(p.write, "CursLoesch()");
    sigaction(SIGPIPE, &saved, nullptr);
    EXPECT_FALSE(written);
}

TEST(DiagnosticLine, AStoppedTerminalDropsTheLineAndTakesTheNextWhenStarted) {
    // A pseudo-terminal whose output is stopped, as by Ctrl-S.
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(tcflow(terminal, TCOOFF), 0);
    bool written = true;
    const bool returned = returnsInTime([&] { written = writeLine(terminal, "Box::paint()"); });
    ASSERT_TRUE(returned) << "the write waited for the terminal";
    EXPECT_FALSE(written);
    ASSERT_EQ(tcflow(terminal, TCOON), 0);
    EXPECT_TRUE(writeLine(terminal, "ASD"));
    // The terminal turns the line feed into CR LF; the dropped line never
    // comes.
    std::string got(64, '\0');
    const ssize_t n = read(master, got.data(), got.size());
    ASSERT_GT(n, 0);
    got.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(got, "ASD\r\n");
    close(terminal);
    close(master);
}

// In a session of its own whose controlling terminal, a pseudo-terminal,
// is set to stop background jobs that write to it (stty tostop): a job in
// the background drops its line instead of being stopped; the foreground
// job's line goes out. Ends the process with 0 when all is so.
void writeFromTheBackground() {
    // setsid needs a process that leads no process group.
    if (const pid_t inner = fork(); inner != 0) {
        int status = 0;
        waitpid(inner, &status, 0);
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 10);
    }
    if (setsid() < 0) _exit(2);
    signal(SIGTTOU, SIG_DFL);
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) _exit(3);
    const int terminal = open(ptsname(master), O_RDWR);  // becomes the controlling terminal
    termios t;
    if (terminal < 0 || tcgetpgrp(terminal) != getpgrp() || tcgetattr(terminal, &t) != 0) _exit(4);
    t.c_lflag |= TOSTOP;
    if (tcsetattr(terminal, TCSANOW, &t) != 0) _exit(5);
    const pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);  // a job of its own, not the terminal's foreground
        _exit(writeLineIfRoom(terminal, "Box::paint()", 12) ? 1 : 0);
    }
    int status = 0;
    waitpid(job, &status, WUNTRACED);
    if (WIFSTOPPED(status)) {
        kill(job, SIGKILL);
        waitpid(job, &status, 0);
        _exit(6);  // the write stopped the job
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) _exit(7);  // it wrote
    if (!writeLineIfRoom(terminal, "ASD", 3)) _exit(8);
    char got[16] = {};
    if (read(master, got, sizeof got) != 5 || std::memcmp(got, "ASD\r\n", 5) != 0) _exit(9);
    _exit(0);
}

TEST(DiagnosticLineDeathTest, ABackgroundJobOnAStoppingTerminalDropsTheLineAndRunsOn) {
    EXPECT_EXIT(writeFromTheBackground(), ::testing::ExitedWithCode(0), "");
}

TEST(DiagnosticLine, AClosedDescriptorDropsTheLine) {
    Pipe p;
    const int fd = dup(p.write);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_FALSE(writeLine(fd, "ASD"));
}

TEST(DiagnosticLine, TraceOnAFullStandardOutputReturnsAtOnce) {
    Pipe p;
    const std::size_t held = p.fill();
    fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(dup2(p.write, STDOUT_FILENO), STDOUT_FILENO);
    const bool returned = returnsInTime([] { trace("Edit::run()"); });
    dup2(saved, STDOUT_FILENO);
    close(saved);
    ASSERT_TRUE(returned) << "trace waited for a reader";
    EXPECT_EQ(p.drain(), std::string(held, '\0'));
}

// ---------------------------------------------------------------- start-up repair

// The file a descriptor refers to, "" when it is closed.
std::string target(int fd) {
    std::error_code ec;
    const fs::path p = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    return ec ? std::string() : p.string();
}

// Closes the three standard descriptors, repairs them and ends the process
// with status 0 when all is as it should be.
void closeAllThenPrepare() {
    const int keptError = dup(STDERR_FILENO);
    close(STDIN_FILENO);
    close(STDOUT_FILENO);
    close(STDERR_FILENO);
    prepareStandardStreams();
    bool ok = target(0) == "/dev/null" && target(1) == "/dev/null" && target(2) == "/dev/null";
    ok = ok && (fcntl(0, F_GETFL) & O_ACCMODE) == O_RDONLY && (fcntl(1, F_GETFL) & O_ACCMODE) == O_WRONLY;
    // What the program opens next lies above them.
    const int next = open("/dev/null", O_RDONLY);
    ok = ok && next > 2;
    struct sigaction now = {};
    ok = ok && sigaction(SIGPIPE, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
    // A trace line now goes into /dev/null, and is no fault.
    trace("Box::paint()");
    if (!ok)
        dprintf(keptError, "fd 0 %s, fd 1 %s, fd 2 %s, next %d\n", target(0).c_str(), target(1).c_str(),
                target(2).c_str(), next);
    _exit(ok ? 0 : 1);
}

// Closes standard output only; the other two must stay what they were.
void closeOutputThenPrepare() {
    Pipe in, err;
    dup2(in.read, STDIN_FILENO);
    dup2(err.write, STDERR_FILENO);
    close(STDOUT_FILENO);
    const std::string before0 = target(0), before2 = target(2);
    prepareStandardStreams();
    const bool ok = target(0) == before0 && target(2) == before2 && target(1) == "/dev/null";
    _exit(ok ? 0 : 1);
}

// Each in a child of its own: the test program's standard descriptors are
// closed there.
TEST(StandardStreamsDeathTest, ClosedOnesAreReopenedOnDevNullAndSigpipeIsIgnored) {
    EXPECT_EXIT(closeAllThenPrepare(), ::testing::ExitedWithCode(0), "");
}

TEST(StandardStreamsDeathTest, OpenOnesStayAsTheyAre) {
    EXPECT_EXIT(closeOutputThenPrepare(), ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- files that are no regular files

class NoRegularFile : public ToolkitTest {
protected:
    fs::path dir_;
    void SetUp() override {
        ToolkitTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "kessolo-streams-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
        ToolkitTest::TearDown();
    }
    // A unix socket listening at `path`; -1 when none can be made.
    static int listeningSocket(const fs::path& path) {
        const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr = {};
        addr.sun_family = AF_UNIX;
        if (s < 0 || path.string().size() >= sizeof addr.sun_path) return -1;
        std::strcpy(addr.sun_path, path.c_str());
        if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(s, 1) != 0) {
            close(s);
            return -1;
        }
        return s;
    }
};

// The language file must be a regular file (or a link to one): anything
// else in its place counts as missing, at once, without a wait for a writer
// or a line without end.
TEST_F(NoRegularFile, AsLanguageFileCountsAsMissingWithoutWaiting) {
    const fs::path fifo = dir_ / "fifo.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path socketPath = dir_ / "socket.txt";
    const int listening = listeningSocket(socketPath);
    ASSERT_GE(listening, 0);
    const fs::path directory = dir_ / "directory.txt";
    fs::create_directory(directory);
    const fs::path linkToZero = dir_ / "zero.txt";
    fs::create_symlink("/dev/zero", linkToZero);

    // /dev/zero would give one line without end, a FIFO without writer wait
    // for one for ever.
    for (const fs::path& path :
         {fifo, socketPath, directory, fs::path("/dev/zero"), linkToZero, fs::path("/dev/null")}) {
        SCOPED_TRACE(path.string());
        resetToolkit();
        auto loaded = std::make_shared<bool>(false);
        ASSERT_TRUE(returnsInTime([loaded, path] {
            BasicView window;
            *loaded = window.setLanFile(path.string());
        })) << "setLanFile waited";
        EXPECT_TRUE(*loaded);
        EXPECT_TRUE(BasicView::BV_LangIsGerman);
        EXPECT_TRUE(BasicView::BV_mapLanFile.empty());
    }
    close(listening);
}

// The line reader itself reads whatever the name opens: a FIFO (once its
// writer comes), a pipe by its /dev/fd name (as /dev/stdin names one), a
// device.
TEST_F(NoRegularFile, TheLineReaderReadsAFifoAPipeAndADevice) {
    const fs::path fifo = dir_ / "fifo.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([fifo] {
        const int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);  // waits for the reader
        if (fd < 0) return;
        const std::string text = "k\nv";
        (void)!write(fd, text.data(), text.size());
        close(fd);
    });
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    ASSERT_EQ(write(ends[1], "k\nv", 3), 3);
    close(ends[1]);

    const struct {
        std::string path;
        std::vector<std::string> lines;  // up to the end
    } cases[] = {
        {fifo.string(), {"k", "v"}},
        {"/dev/fd/" + std::to_string(ends[0]), {"k", "v"}},
        {"/dev/null", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto f = std::make_shared<File>();
        auto lines = std::make_shared<std::vector<std::string>>();
        ASSERT_TRUE(returnsInTime([f, lines, path = c.path] {
            f->Open(path, 'r');
            while (!f->FI_EOF && lines->size() < 10) lines->push_back(f->ReadLine());
        })) << "Open or ReadLine waited";
        EXPECT_TRUE(f->IsOpen());
        EXPECT_EQ(f->FI_Name, c.path);
        EXPECT_EQ(*lines, c.lines);
        EXPECT_TRUE(f->FI_EOF);
        f->Close();
    }
    close(ends[0]);
    // A reader of our own lets the writer go, should the line reader never
    // have opened the FIFO.
    const int unblock = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    if (unblock >= 0) close(unblock);
}

TEST_F(NoRegularFile, ARegularFileStillOpensAlsoThroughALinkAndReadsBlocking) {
    const fs::path file = dir_ / "real.txt";
    {
        File w(file.string(), 'w');
        ASSERT_TRUE(w.IsOpen());
        w.WriteLine("k\nv\n");
        w.Close();
    }
    const fs::path link = dir_ / "rur1.txt";
    fs::create_symlink(file, link);
    for (const fs::path& path : {file, link}) {
        SCOPED_TRACE(path.string());
        File f(path.string(), 'r');
        ASSERT_TRUE(f.IsOpen());
        EXPECT_EQ(fcntl(fileno(f.Get()), F_GETFL) & O_NONBLOCK, 0);
        EXPECT_EQ(fcntl(fileno(f.Get()), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
        EXPECT_EQ(f.ReadLine(), "k");
        EXPECT_EQ(f.ReadLine(), "v");
        EXPECT_EQ(f.ReadLine(), "");
        EXPECT_TRUE(f.FI_EOF);
        f.Close();
    }
}

TEST_F(NoRegularFile, AFifoAsLanguageFileTranslatesNothing) {
    const fs::path fifo = dir_ / "rur1.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    BasicView::BV_mapLanFile.clear();
    BasicView::BV_LangIsGerman = true;
    bool loaded = false;
    ASSERT_TRUE(returnsInTime([&] {
        BasicView window;
        loaded = window.setLanFile(fifo.string());
    })) << "setLanFile waited for a writer";
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(BasicView::BV_LangIsGerman);
    EXPECT_TRUE(BasicView::BV_mapLanFile.empty());
    EXPECT_EQ(BasicView::getLanText("Tee fertig"), "Tee fertig");
}

}  // namespace
