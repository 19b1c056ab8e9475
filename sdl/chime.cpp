// SPDX-License-Identifier: MIT
#include "chime.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cmath>

namespace {

//
// Three strikes of a small bell, 0.6 s apart. Each strike is an 880 Hz tone
// with a quieter partial at 2.76 times that (the first overtone of a struck
// bar, which gives the bell its colour); it rises within 5 ms and then dies
// away, the partial faster than the tone. The chime lasts 2.2 s and peaks at
// about a third of full scale. 44100 Hz stereo is what both SDL 1.2
// libraries hand to a device unconverted.
constexpr int kRate = 44100;
constexpr double kPitch = 880.0;
constexpr double kPartialRatio = 2.76;
constexpr double kPartialLevel = 0.3;
constexpr double kDecay = 0.22;         // s, tone falls to 1/e
constexpr double kPartialDecay = 0.07;  // s
constexpr double kAttack = 0.005;       // s
constexpr double kStrikes[] = {0.0, 0.6, 1.2};
constexpr double kLength = 2.2;         // s
constexpr double kFadeOut = 0.05;       // s at the end, so that it stops without a click
constexpr double kPeak = 0.33 * 32767;  // the loudest sample
constexpr int kChimeSamples = static_cast<int>(kLength * kRate);

// Written by the audio helper before the device opens, then read only by
// SDL's audio thread. Plain static storage: nothing to destroy at exit while
// that thread may still run, and no page of it is touched before the alarm.
Sint16 gChime[kChimeSamples];
int gPlayed = 0;  // samples handed to the device; the audio thread's own

double chimeAt(int i) {
    constexpr double twoPi = 6.283185307179586;
    const double t = static_cast<double>(i) / kRate;
    double v = 0;
    for (double start : kStrikes) {
        const double s = t - start;
        if (s < 0) continue;
        const double rise = s < kAttack ? s / kAttack : 1.0;
        v += rise *
             (std::exp(-s / kDecay) * std::sin(twoPi * kPitch * s) +
              kPartialLevel * std::exp(-s / kPartialDecay) * std::sin(twoPi * kPitch * kPartialRatio * s));
    }
    const double left = kLength - t;
    return left < kFadeOut ? v * left / kFadeOut : v;
}

void computeChime() {
    // The strikes overlap a little: the sum is scaled so that its loudest
    // sample is kPeak.
    double loudest = 0;
    for (int i = 0; i < kChimeSamples; ++i) loudest = std::fmax(loudest, std::fabs(chimeAt(i)));
    const double gain = loudest > 0 ? kPeak / loudest : 0;
    for (int i = 0; i < kChimeSamples; ++i) gChime[i] = static_cast<Sint16>(std::lround(chimeAt(i) * gain));
}

// The same sample on both channels.
void fillAudio(void*, Uint8* stream, int bytes) {
    auto* out = reinterpret_cast<Sint16*>(stream);
    const int frames = bytes / static_cast<int>(2 * sizeof(Sint16));
    for (int i = 0; i < frames; ++i) {
        const Sint16 v = gPlayed < kChimeSamples ? gChime[gPlayed++] : 0;
        out[2 * i] = out[2 * i + 1] = v;
    }
}

// ALSA writes its complaints (no card, an unknown PCM) to standard error
// through a handler of its own. SDL 1.2.15 links libasound, SDL2 loads it
// when its audio starts; either way this is the same library, so a handler
// set here keeps those lines off the user's terminal. The library stays
// loaded: its handler points into this program.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(quietAlsa);
}

}  // namespace

// Closes the device again once the chime has been heard, so that SDL_Quit
// at exit finds no audio left to close.

void playChime() {
    silenceAlsa();
    computeChime();
    gPlayed = 0;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) return;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 2048;
    want.callback = fillAudio;
    // With no format handed back, SDL converts to what the device takes.
    if (SDL_OpenAudio(&want, nullptr) == 0) {
        SDL_PauseAudio(0);
        // The chime, and the device's buffer behind it.
        SDL_Delay(static_cast<Uint32>(kLength * 1000) + 300);
        SDL_CloseAudio();
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
