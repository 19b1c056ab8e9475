#include "view.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "datlist.h"
#include "eventwait.h"
#include "line.h"

namespace {
Revision gRevision = Revision::Kessolo;

// Elements that have not been placed in a parent yet read this origin.
int gNoParentOrigin = 0;

Sint16 cut16(int v) { return static_cast<Sint16>(v); }
Uint16 cutU16(int v) { return static_cast<Uint16>(v); }

void hashToLineFeed(std::string& s) {
    for (char& c : s)
        if (c == '#') c = '\n';
}
}  // namespace

void updateRectClipped(SDL_Surface* s, int x, int y, int w, int h) {
    // SDL's update calls expect a rectangle inside the surface.
    int x1 = x + w, y1 = y + h;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (x1 > s->w) x1 = s->w;
    if (y1 > s->h) y1 = s->h;
    if (x1 <= x || y1 <= y) return;
    SDL_UpdateRect(s, x, y, static_cast<Uint32>(x1 - x), static_cast<Uint32>(y1 - y));
    notePartialUpdate();
}

void setRevision(Revision r) { gRevision = r; }
Revision revision() { return gRevision; }

namespace {
// Standard output was closed at start and could not be reopened on
// /dev/null: descriptor 1 may belong to anything the program opened since.
bool gNoStandardOutput = false;

// True when `fd` is the terminal of a job that runs in the background while
// the terminal is set to stop such jobs when they write (stty tostop): the
// write would stop the whole process with SIGTTOU.
bool backgroundWriteWouldStop(int fd) {
    termios t;
    if (tcgetattr(fd, &t) != 0 || !(t.c_lflag & TOSTOP)) return false;
    const pid_t foreground = tcgetpgrp(fd);
    return foreground != -1 && foreground != getpgrp();
}

// True when `fd` takes a write now. On a pipe this means a free buffer page,
// so a write of up to PIPE_BUF bytes goes through in one piece without
// waiting; a pipe without readers reports an error instead.
bool readyForWrite(int fd) {
    pollfd p{fd, POLLOUT, 0};
    int r;
    do r = poll(&p, 1, 0);
    while (r < 0 && errno == EINTR);
    return r == 1 && (p.revents & POLLOUT) && !(p.revents & (POLLERR | POLLHUP | POLLNVAL)) &&
           !backgroundWriteWouldStop(fd);
}

// Writes as much of the bytes as goes without waiting, in pieces of at most
// PIPE_BUF bytes, each one only after the descriptor has room for it.
bool writeIfRoom(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        if (!readyForWrite(fd)) return false;
        const std::size_t piece = std::min<std::size_t>(size, PIPE_BUF);
        ssize_t n;
        do n = write(fd, data, piece);
        while (n < 0 && errno == EINTR);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}
}  // namespace

bool writeLineIfRoom(int fd, const char* text, std::size_t length) {
    // Line and line feed in one buffer: one write, as a reader expects a
    // line. Trace lines are short; a longer one goes out in pieces.
    char small[256];
    if (length < sizeof small) {
        std::memcpy(small, text, length);
        small[length] = '\n';
        return writeIfRoom(fd, small, length + 1);
    }
    std::string line(text, length);
    line.push_back('\n');
    return writeIfRoom(fd, line.data(), line.size());
}

void trace(const char* line) {
    if (gNoStandardOutput) return;
    writeLineIfRoom(STDOUT_FILENO, line, std::strlen(line));
}

void prepareStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open takes the lowest free descriptor, which is this one unless a
        // lower one could not be reopened either.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
        if (opened < 0 && fd == STDOUT_FILENO) gNoStandardOutput = true;
    }
    std::signal(SIGPIPE, SIG_IGN);
}

SDL_Surface* BasicView::BV_screen = nullptr;
std::map<std::string, std::string> BasicView::BV_mapLanFile;
bool BasicView::BV_LangIsGerman = true;

BasicView::BasicView()
    : BV_ev(),
      BV_evUserCode(0),
      BV_minx(999),
      BV_miny(999),
      BV_maxx(0),
      BV_maxy(0),
      BV_StartX(0),
      BV_StartY(0),
      BV_StartXDad(&gNoParentOrigin),
      BV_StartYDad(&gNoParentOrigin),
      BV_rect(),
      BV_IsAktiv(false),
      BV_paintIt(true),
      BV_Rhg(255),
      BV_Ghg(255),
      BV_Bhg(255),
      BV_R3(0),
      BV_G3(0),
      BV_B3(0) {}

BasicView::~BasicView() = default;

bool BasicView::IsItemAktiv(const char) { return BV_IsAktiv; }

void BasicView::adopt(BasicView& child) {
    child.BV_StartXDad = &BV_StartX;
    child.BV_StartYDad = &BV_StartY;
}

void BasicView::placeAt(int x, int y) {
    BV_StartX = *BV_StartXDad + x;
    BV_StartY = *BV_StartYDad + y;
}

void BasicView::placeBox(int x, int y, int w, int h) {
    placeAt(x, y);
    BV_minx = BV_StartX;
    BV_miny = BV_StartY;
    BV_maxx = BV_StartX + w;
    BV_maxy = BV_StartY + h;
}

void BasicView::setRect(int x, int y, int w, int h) {
    BV_rect.x = cut16(x);
    BV_rect.y = cut16(y);
    BV_rect.w = cutU16(w);
    BV_rect.h = cutU16(h);
}

void BasicView::fillRect() {
    SDL_Rect r = BV_rect;  // SDL clips the rectangle it is given in place
    SDL_FillRect(BV_screen, &r,
                 SDL_MapRGB(BV_screen->format, static_cast<Uint8>(BV_Rhg), static_cast<Uint8>(BV_Ghg),
                            static_cast<Uint8>(BV_Bhg)));
}

void BasicView::setMinMax(long x, long y) {
    if (x < BV_minx) BV_minx = x;
    if (y < BV_miny) BV_miny = y;
    if (x > BV_maxx) BV_maxx = x;
    if (y > BV_maxy) BV_maxy = y;
    setRect(BV_minx, BV_miny, BV_maxx - BV_minx, BV_maxy - BV_miny);
}

bool BasicView::isIn(long x, long y) const {
    return BV_minx <= x && x <= BV_maxx && BV_miny <= y && y <= BV_maxy;
}

void BasicView::Kasten(int Offset) {
    BV_rect.x = cut16(BV_rect.x - Offset);
    BV_rect.y = cut16(BV_rect.y - Offset);
    BV_rect.w = cutU16(BV_rect.w + 2 * Offset);
    BV_rect.h = cutU16(BV_rect.h + 2 * Offset);
    const int x = BV_rect.x, y = BV_rect.y, w = BV_rect.w, h = BV_rect.h;
    line(BV_screen, 0, 0, 0, x, y, x + w, y);
    line(BV_screen, 0, 0, 0, x + w, y, x + w, y + h);
    line(BV_screen, 0, 0, 0, x + w, y + h, x, y + h);
    line(BV_screen, 0, 0, 0, x, y + h, x, y);
}

void BasicView::clearView(const int o) {
    setRect(BV_minx - o, BV_miny - o, (BV_maxx - BV_minx) + 2 * o, (BV_maxy - BV_miny) + 2 * o);
    fillRect();
}

void BasicView::updateView(const int o) {
    setRect(BV_minx - o, BV_miny - o, (BV_maxx - BV_minx) + 2 * o, (BV_maxy - BV_miny) + 2 * o);
    updateRectClipped(BV_screen, BV_rect.x, BV_rect.y, BV_rect.w, BV_rect.h);
}

void BasicView::FlipScreen() { SDL_Flip(BV_screen); }

void BasicView::setText(const std::string s) { BV_Text = s; }

void BasicView::postUserEvent(int code) {
    BV_ev.type = SDL_USEREVENT;
    BV_ev.user.code = code;
    BV_ev.user.data1 = nullptr;
    BV_ev.user.data2 = nullptr;
    SDL_PushEvent(&BV_ev);
}

bool BasicView::setLanFile(std::string name) {
    File f(name, 'r');
    if (f.IsOpen()) {
        BV_LangIsGerman = false;
        while (!f.FI_EOF) {
            std::string key = f.ReadLine();
            std::string value = f.ReadLine();
            hashToLineFeed(key);
            hashToLineFeed(value);
            BV_mapLanFile[key] = value;
        }
    }
    f.Close();
    return true;
}

std::string BasicView::getLanText(std::string text) {
    if (BV_LangIsGerman) return text;
    const std::string& value = BV_mapLanFile[text];
    return value.empty() ? text : value;
}
