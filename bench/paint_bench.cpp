// SPDX-License-Identifier: MIT
// Speed of the kessolo window's drawing and of loading a language file.
//
// The window is the real one: `Start` assembled by `assembleWindow` on a
// 32-bit surface of SDL's dummy video driver (unless SDL_VIDEODRIVER says
// otherwise), so every figure includes what the program really does on a
// repaint, SDL_Flip and the toolkit's trace lines included.
//
// Standard output: the toolkit writes a trace line ("Box::paint()", ...) to
// stdout and flushes it on every paint. Those lines must neither mix with
// the report nor land in a terminal while being timed. So before anything
// is drawn the process's original standard output is duplicated to a spare
// descriptor, the C `stdout` is reopened on /dev/null (trace lines then cost
// one write(2) to /dev/null each, as in a run whose output is discarded),
// and std::cout, which the benchmark library's reporters write to, is given
// a stream buffer on the spare descriptor. Every reporter option
// (--benchmark_format, --benchmark_out, ...) keeps working and `> file` or
// a pipe receives the report alone. Colours are off unless
// --benchmark_color=true is given, because the library asks whether
// `stdout` is a terminal.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <streambuf>
#include <string>

#include "countdown.h"
#include "rur1.h"
#include "view.h"

namespace {

// An output stream buffer that writes to a file descriptor.
class FdStreamBuf : public std::streambuf {
public:
    explicit FdStreamBuf(int fd) : fd_(fd) { setp(buf_, buf_ + sizeof buf_); }
    ~FdStreamBuf() override { drain(); }

protected:
    int_type overflow(int_type c) override {
        if (!drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return drain() ? 0 : -1; }

private:
    bool drain() {
        const char* p = pbase();
        while (p < pptr()) {
            const ssize_t n = ::write(fd_, p, static_cast<std::size_t>(pptr() - p));
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            p += n;
        }
        setp(buf_, buf_ + sizeof buf_);
        return true;
    }

    int fd_;
    char buf_[4096];
};

// The window every benchmark draws, assembled once in main.
Start* gWindow = nullptr;

void BM_PaintAll(benchmark::State& state) {
    Start& w = *gWindow;
    for (auto _ : state) {
        w.paintall();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaintAll);

// The group "Ziehen in Minuten:" with its title and nineteen choices, the
// largest part of a repaint.
void BM_RadioGroupPaint(benchmark::State& state) {
    Start& w = *gWindow;
    for (auto _ : state) {
        w.rb1.paint();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RadioGroupPaint);

// The seven lines of the info panel in glyph size 2, drawn the way the
// window's repaint draws its texts.
void BM_InfoTextPaint(benchmark::State& state) {
    Start& w = *gWindow;
    w.tx1.BV_paintIt = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(w.tx1.paint(1, w.BV_Rhg, w.BV_Ghg, w.BV_Bhg));
        benchmark::ClobberMemory();
    }
    w.tx1.BV_paintIt = false;
    w.paintall();
}
BENCHMARK(BM_InfoTextPaint);

// A language file of `bytes` bytes in a fresh directory of its own; removed
// with the object.
class LanguageFile {
public:
    explicit LanguageFile(std::size_t bytes) {
        char dirTemplate[] = "/tmp/kessolo-bench-XXXXXX";
        if (!mkdtemp(dirTemplate)) return;
        dir_ = dirTemplate;
        path_ = dir_ + "/rur1.txt";
        std::ofstream out(path_, std::ios::binary);
        // Pairs of lines as a translator writes them: the program's own texts
        // first, then numbered entries of a typical length, '#' for line
        // breaks in some of them.
        const char* const head =
            "Ziehen in Minuten:\nSteeping time in minutes:\n"
            "Tee fertig\nTea is ready\n"
            " qz\n info\n";
        out << head;
        std::size_t written = std::char_traits<char>::length(head);
        for (unsigned n = 0; written < bytes; ++n) {
            std::string pair = "Eintrag " + std::to_string(n) + " mit etwas Text\n" + "Entry " +
                               std::to_string(n) + " with some text#and a second line\n";
            if (written + pair.size() > bytes) pair.resize(bytes - written);
            out << pair;
            written += pair.size();
        }
        ok_ = static_cast<bool>(out);
    }
    ~LanguageFile() {
        if (!path_.empty()) std::remove(path_.c_str());
        if (!dir_.empty()) rmdir(dir_.c_str());
    }
    bool ok() const { return ok_; }
    const std::string& path() const { return path_; }

private:
    std::string dir_;
    std::string path_;
    bool ok_ = false;
};

void BM_SetLanFile(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    LanguageFile file(bytes);
    if (!file.ok()) {
        state.SkipWithError("cannot write the language file");
        return;
    }
    Start& w = *gWindow;
    for (auto _ : state) {
        // Each load starts from an empty table, as at program start.
        state.PauseTiming();
        BasicView::BV_mapLanFile.clear();
        state.ResumeTiming();
        benchmark::DoNotOptimize(w.setLanFile(file.path()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.counters["entries"] = static_cast<double>(BasicView::BV_mapLanFile.size());
    // Back to the untranslated window for whatever runs next.
    BasicView::BV_mapLanFile.clear();
    BasicView::BV_LangIsGerman = true;
}
BENCHMARK(BM_SetLanFile)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);

    // See the top of this file: the report goes to the original standard
    // output, the toolkit's trace lines to /dev/null.
    std::fflush(stdout);
    const int reportFd = dup(STDOUT_FILENO);
    if (reportFd < 0 || !std::freopen("/dev/null", "w", stdout)) {
        std::perror("paint_bench: redirecting standard output");
        return 1;
    }
    FdStreamBuf reportBuf(reportFd);
    std::streambuf* const coutBuf = std::cout.rdbuf(&reportBuf);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    setRevision(Revision::Kessolo);
    static Start window;
    if (!window.init(X, Y, 32, 0)) {
        // init's own message went to /dev/null with the trace lines.
        std::fprintf(stderr, "paint_bench: cannot open the window: %s\n", SDL_GetError());
        return 1;
    }
    assembleWindow(window);
    gWindow = &window;

    const SDL_version* v = SDL_Linked_Version();
    char text[64];
    std::snprintf(text, sizeof text, "%d.%d.%d", v->major, v->minor, v->patch);
    benchmark::AddCustomContext("sdl_linked_version", text);
    char driver[32] = "?";
    SDL_VideoDriverName(driver, sizeof driver);
    benchmark::AddCustomContext("sdl_video_driver", driver);
    std::snprintf(text, sizeof text, "%dx%dx%d", window.BV_screen->w, window.BV_screen->h,
                  window.BV_screen->format->BitsPerPixel);
    benchmark::AddCustomContext("surface", text);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::cout.flush();
    std::cout.rdbuf(coutBuf);
    return 0;
}
