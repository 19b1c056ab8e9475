// SPDX-License-Identifier: MIT
// The chime at the alarm: three strikes of a small bell, computed by the
// program as the audio device asks for it and played through SDL's audio,
// which is opened only here.
#ifndef KESSOLO_CHIME_H
#define KESSOLO_CHIME_H

#include <chrono>
#include <complex>
#include <cstdint>

// Samples per second; 44100 Hz is what both SDL 1.2 libraries hand to a
// device unconverted.
inline constexpr int kChimeRate = 44100;

// The chime's samples one after another, each computed as it is taken:
// nothing is computed before the device asks for the first, and each costs
// a few multiplications. Three strikes 0.6 s apart; each strike an 880 Hz
// tone with a quieter partial at 2.76 times that (the first overtone of a
// struck bar, which gives the bell its colour), rising within 5 ms and then
// dying away, the partial faster than the tone. 2.2 s in all, faded out
// over its last 50 ms so that it stops without a click, and at most a
// third of full scale loud.
class ChimeSamples {
public:
    ChimeSamples();
    // The next sample; 0 once the chime is over.
    std::int16_t next();
    // Samples taken so far (at most length()).
    int position() const { return at_; }
    static int length();

private:
    static constexpr int kStrikes = 3;
    int at_ = 0;
    std::complex<double> tone_[kStrikes];
    std::complex<double> partial_[kStrikes];
};

// Plays the chime and closes the audio device again once the device has
// played it out, or at `until` at the latest (the end of the process), so
// that SDL_Quit at exit finds no audio left to close. Called on a helper
// thread; returns when the device is closed (or could not be opened).
void playChime(std::chrono::steady_clock::time_point until);

#endif
