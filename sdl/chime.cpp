// SPDX-License-Identifier: MIT
#include "chime.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

constexpr double kPitch = 880.0;
constexpr double kPartialRatio = 2.76;
constexpr double kPartialLevel = 0.3;
constexpr double kDecay = 0.22;                                              // s, the tone falls to 1/e
constexpr double kPartialDecay = 0.07;                                       // s
constexpr int kAttackSamples = kChimeRate / 200;                             // 5 ms
constexpr int kStrikeAt[] = {0, kChimeRate * 6 / 10, kChimeRate * 12 / 10};  // 0, 0.6, 1.2 s
constexpr int kLengthSamples = kChimeRate * 22 / 10;                         // 2.2 s
constexpr int kFadeSamples = kChimeRate / 20;                                // 50 ms
constexpr double kLoudest = 0.33 * 32767;

// Each strike's tone and partial are decaying sines, A·r^n·sin(ωn): the
// imaginary part of a phasor that starts at 1 and turns by r·e^(iω) each
// sample, which spares the exp and the sin per sample.
std::complex<double> turn(double frequency, double decay) {
    constexpr double twoPi = 6.283185307179586;
    return std::polar(std::exp(-1.0 / (decay * kChimeRate)), twoPi * frequency / kChimeRate);
}

struct Steps {
    std::complex<double> tone = turn(kPitch, kDecay);
    std::complex<double> partial = turn(kPitch * kPartialRatio, kPartialDecay);
    // The sum can be no louder than every strike at its full height plus
    // what is left of the earlier ones when the last begins; scaled so that
    // this bound is kLoudest.
    double gain = [] {
        double bound = 0;
        for (int at : kStrikeAt)
            bound += (1 + kPartialLevel) * std::exp(-(kStrikeAt[2] - at) / (kDecay * kChimeRate));
        return kLoudest / bound;
    }();
};

const Steps& steps() {
    static const Steps s;
    return s;
}

}  // namespace

ChimeSamples::ChimeSamples() {
    for (int k = 0; k < kStrikes; ++k) tone_[k] = partial_[k] = 1.0;
}

int ChimeSamples::length() { return kLengthSamples; }

std::int16_t ChimeSamples::next() {
    if (at_ >= kLengthSamples) return 0;
    const Steps& s = steps();
    double v = 0;
    for (int k = 0; k < kStrikes; ++k) {
        const int since = at_ - kStrikeAt[k];
        if (since < 0) break;
        const double rise = since < kAttackSamples ? static_cast<double>(since) / kAttackSamples : 1.0;
        v += rise * (tone_[k].imag() + kPartialLevel * partial_[k].imag());
        tone_[k] *= s.tone;
        partial_[k] *= s.partial;
    }
    const int left = kLengthSamples - at_;
    if (left < kFadeSamples) v *= static_cast<double>(left) / kFadeSamples;
    ++at_;
    return static_cast<std::int16_t>(std::lround(v * s.gain));
}

namespace {

// What the audio callback, on SDL's audio thread, tells the helper that
// waits for the chime to have been played out.
ChimeSamples* gSamples = nullptr;
std::atomic<long long> gHanded{0};     // frames handed to the device, silence after the chime included
std::atomic<long long> gChimeEnd{-1};  // gHanded once the chime's last sample was handed
std::atomic<long long> gAhead{0};      // the most frames ever handed ahead of the clock since the first call
std::atomic<long long> gLargestCall{0};  // frames of the largest call
std::chrono::steady_clock::time_point gFirstCall;

// The same sample on both channels.
void fillAudio(void*, Uint8* stream, int bytes) {
    const auto now = std::chrono::steady_clock::now();
    auto* out = reinterpret_cast<Sint16*>(stream);
    const int frames = bytes / static_cast<int>(2 * sizeof(Sint16));
    long long handed = gHanded.load(std::memory_order_relaxed);
    if (handed == 0) gFirstCall = now;
    for (int i = 0; i < frames; ++i) out[2 * i] = out[2 * i + 1] = gSamples->next();
    handed += frames;
    if (gChimeEnd.load(std::memory_order_relaxed) < 0 && gSamples->position() >= ChimeSamples::length())
        gChimeEnd.store(handed, std::memory_order_relaxed);
    // A device takes as much as its buffer holds at once, then as fast as
    // it plays: what was handed beyond the time since the first call is
    // what its buffer (and a sound server's) holds.
    const long long played = std::chrono::duration_cast<std::chrono::microseconds>(now - gFirstCall).count() *
                             kChimeRate / 1000000;
    if (handed - played > gAhead.load(std::memory_order_relaxed))
        gAhead.store(handed - played, std::memory_order_relaxed);
    if (frames > gLargestCall.load(std::memory_order_relaxed))
        gLargestCall.store(frames, std::memory_order_relaxed);
    gHanded.store(handed, std::memory_order_release);
}

// True once the device has asked for a buffer's worth of silence after the
// chime's last sample: it asks only as it plays, so what was in its buffer
// then (the chime's end with it) has been played.
bool playedOut() {
    const long long end = gChimeEnd.load(std::memory_order_acquire);
    return end >= 0 &&
           gHanded.load(std::memory_order_acquire) >=
               end + gAhead.load(std::memory_order_relaxed) + gLargestCall.load(std::memory_order_relaxed);
}

// ALSA writes its complaints (no card, an unknown PCM) to standard error
// through a handler of its own. SDL 1.2.15 links libasound, SDL2 loads it
// when its audio starts; either way this is the same library, so a handler
// set here keeps those lines off the user's terminal. The library stays
// loaded: its handler points into this program.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!alsa) alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(quietAlsa);
}

// Standard error on /dev/null while it lives. The audio back ends write to
// it as they look for a device: libpipewire its configuration lines where
// there is no PipeWire, classic SDL's OSS driver a perror of an ioctl that
// a file other than a sound card refuses. None of that is the user's
// business when the alarm has nowhere to sound; the main thread writes
// nothing to standard error while the alarm's red shows.
class QuietStderr {
public:
    QuietStderr() {
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0) return;
        saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (saved_ >= 0) dup2(null, STDERR_FILENO);
        close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

}  // namespace

void playChime(std::chrono::steady_clock::time_point until) {
    ChimeSamples samples;
    gSamples = &samples;
    bool open = false;
    {
        const QuietStderr quiet;
        silenceAlsa();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) return;
        SDL_AudioSpec want{};
        want.freq = kChimeRate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;  // 23 ms
        want.callback = fillAudio;
        // With no format handed back, SDL converts to what the device takes.
        open = SDL_OpenAudio(&want, nullptr) == 0;
    }
    if (open) {
        SDL_PauseAudio(0);
        while (!playedOut() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        SDL_CloseAudio();
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
