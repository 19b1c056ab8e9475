// SPDX-License-Identifier: MIT
// The chime's samples against its design: three strikes of a small bell
// 0.6 s apart, at 880 Hz with a weaker partial at 2.76 times that, each at
// its loudest within a few milliseconds and dying away; soft (at most a
// third of full scale, at least a sixth); faded to silence at its end.
#include "chime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr double kRate = kChimeRate;

std::vector<int> allSamples() {
    ChimeSamples chime;
    std::vector<int> out;
    for (int i = 0; i < 3 * kChimeRate; ++i) out.push_back(chime.next());
    return out;
}

// RMS of each 10 ms frame, as a fraction of full scale.
std::vector<double> envelope(const std::vector<int>& s) {
    const int n = kChimeRate / 100;
    std::vector<double> env;
    for (std::size_t at = 0; at + n <= s.size(); at += n) {
        double sum = 0;
        for (int i = 0; i < n; ++i) sum += double(s[at + i]) * s[at + i];
        env.push_back(std::sqrt(sum / n) / 32768.0);
    }
    return env;
}

// The magnitude of one frequency in samples [from, to) (Goertzel).
double strength(const std::vector<int>& s, int from, int to, double frequency) {
    const double c = 2 * std::cos(2 * M_PI * frequency / kRate);
    double s1 = 0, s2 = 0;
    for (int i = from; i < to; ++i) {
        const double s0 = s[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt(std::max(s1 * s1 + s2 * s2 - c * s1 * s2, 0.0)) / (to - from);
}

TEST(Chime, ThreeStrikesAtTheirTimes) {
    const std::vector<double> env = envelope(allSamples());
    const double top = *std::max_element(env.begin(), env.end());
    // A strike: the loudness rising from below a fifth of the loudest to
    // above two fifths.
    std::vector<double> starts;
    bool armed = true;
    for (std::size_t i = 0; i < env.size(); ++i) {
        if (armed && env[i] >= 0.4 * top) {
            starts.push_back(i * 0.01);
            armed = false;
        } else if (env[i] < 0.2 * top) {
            armed = true;
        }
    }
    ASSERT_EQ(starts.size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(starts[k], 0.6 * k, 0.011) << "strike " << k;
    // Each dies away before the next: at 0.3 s after its start below 40 %
    // of what it had 10 ms in.
    for (int k = 0; k < 3; ++k) {
        const int i0 = static_cast<int>(std::lround(starts[k] / 0.01));
        EXPECT_LT(env[i0 + 30], 0.4 * env[i0 + 1]) << "strike " << k;
    }
}

TEST(Chime, PitchAndPartial) {
    const std::vector<int> s = allSamples();
    // The first strike's ring, past its rise and before the second strike.
    const int from = kChimeRate / 100, to = kChimeRate / 4;
    // Zero crossings: two a period.
    int crossings = 0;
    for (int i = from + 1; i < to; ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
    EXPECT_NEAR(crossings / 2.0 / ((to - from) / kRate), 880.0, 0.02 * 880.0);
    // The strongest frequency between 200 Hz and 5 kHz.
    double best = 0, bestFrequency = 0;
    for (double f = 200; f < 5000; f += 10) {
        const double m = strength(s, from, to, f);
        if (m > best) best = m, bestFrequency = f;
    }
    EXPECT_NEAR(bestFrequency, 880.0, 10.0);
    const double partial = strength(s, from, to, 2.76 * 880.0);
    EXPECT_GT(partial, 5 * strength(s, from, to, 1.5 * 880.0)) << "no partial";
    EXPECT_LT(partial, best) << "the partial louder than the tone";
}

TEST(Chime, SoftButAudible) {
    const std::vector<int> s = allSamples();
    int peak = 0;
    for (int v : s) peak = std::max(peak, std::abs(v));
    EXPECT_LE(peak, 32767 / 3);
    EXPECT_GE(peak, 32767 / 6);
    // Each strike reaches its height within 30 ms of its start.
    for (double start : {0.0, 0.6, 1.2}) {
        const int at = static_cast<int>(start * kRate);
        int early = 0, strike = 0;
        for (int i = at; i < at + kChimeRate / 10; ++i) {
            strike = std::max(strike, std::abs(s[i]));
            if (i < at + kChimeRate * 3 / 100) early = std::max(early, std::abs(s[i]));
        }
        EXPECT_GE(early, strike * 9 / 10) << "strike at " << start << " s";
    }
}

TEST(Chime, FadesToSilenceAtItsEnd) {
    const std::vector<int> s = allSamples();
    const int length = ChimeSamples::length();
    EXPECT_EQ(length, kChimeRate * 22 / 10);
    // The last 50 ms: each 5 ms no louder than the one before, down to a
    // last sample of nothing.
    const int step = kChimeRate / 200;
    int previous = 1 << 16;
    for (int at = length - 10 * step; at < length; at += step) {
        int loudest = 0;
        for (int i = at; i < at + step; ++i) loudest = std::max(loudest, std::abs(s[i]));
        EXPECT_LE(loudest, previous) << "at sample " << at;
        previous = loudest;
    }
    EXPECT_LE(previous, 40) << "loud in its last 5 ms";
    EXPECT_LE(std::abs(s[length - 1]), 1);
    // Just before the fade it was still sounding: the fade is what ends it.
    int before = 0;
    for (int i = length - 12 * step; i < length - 10 * step; ++i) before = std::max(before, std::abs(s[i]));
    EXPECT_GE(before, 80);
    // Silence after it, however often it is asked.
    for (int i = length; i < 3 * kChimeRate; ++i) ASSERT_EQ(s[i], 0) << "sample " << i;
}

}  // namespace
