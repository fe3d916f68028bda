// CHORUS and FLANGER delay ranges, RESONATOR tuning and DC, and FREQ SHIFT's
// shift, image and DC, measured on what comes out of the slot.

#include "engine/fx/InsertFx.h"

#include "tests/engine/fx/InsertTestKit.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

using namespace vell;
using namespace vell::fxtest;

namespace
{
constexpr double motionRate = 44100.0;

// A saw of `period` samples from 0 to 1: a linear read of it at a delay D
// gives back (t - D) / period wherever the read does not straddle a wrap,
// which is sure when t is more than `longestDelay` samples into a period.
constexpr int sawPeriod = 4096;
constexpr int longestDelay = 1024; // 23 ms

Stereo sawSignal (size_t length)
{
    Stereo s (length);
    for (size_t i = 0; i < length; ++i)
        s.left[i] = s.right[i] = (float) (i % sawPeriod) / (float) sawPeriod;
    return s;
}

struct Range
{
    double lowest = 1.0e9, highest = -1.0e9;
};

// The delay (ms) read at each sample from `read`, a saw value, where the read is clean.
void measureDelay (Range& range, size_t t, float read)
{
    if (t % sawPeriod < (size_t) longestDelay)
        return;
    const double delay = (double) (t % sawPeriod) - (double) read * sawPeriod;
    range.lowest = std::min (range.lowest, delay * 1000.0 / motionRate);
    range.highest = std::max (range.highest, delay * 1000.0 / motionRate);
}

// Frequency (Hz) of the largest bin of a Hann-windowed FFT of 2^order samples from `from`.
double peakFrequency (const std::vector<float>& x, size_t from, int order)
{
    const int n = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> data ((size_t) (2 * n), 0.0f);
    for (int i = 0; i < n; ++i)
        data[(size_t) i] = x[from + (size_t) i] * (0.5f - 0.5f * std::cos (6.2831853f * (float) i / (float) n));
    fft.performFrequencyOnlyForwardTransform (data.data());
    int best = 1;
    for (int k = 1; k < n / 2; ++k)
        if (data[(size_t) k] > data[(size_t) best])
            best = k;
    return best * motionRate / n;
}

// The amplitude of the `hz` part of x over [from, from + n): a Hann-windowed
// transform at that one frequency.
double toneLevel (const std::vector<float>& x, size_t from, size_t n, double hz, double sampleRate)
{
    double re = 0.0, im = 0.0, weights = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (6.283185307179586 * (double) i / (double) n);
        const double phase = 6.283185307179586 * hz * (double) (from + i) / sampleRate;
        re += w * x[from + i] * std::cos (phase);
        im += w * x[from + i] * std::sin (phase);
        weights += w;
    }
    return 2.0 * std::sqrt (re * re + im * im) / weights;
}

// The frequency of the strongest part of x within 60 cents of `hz`: the peak
// of toneLevel, found on a 5-cent grid and then refined by golden sections.
double strongestNear (const std::vector<float>& x, size_t from, size_t n, double hz, double sampleRate)
{
    const auto level = [&] (double cents) { return toneLevel (x, from, n, hz * std::pow (2.0, cents / 1200.0), sampleRate); };
    double best = 0.0, bestLevel = -1.0;
    for (double cents = -60.0; cents <= 60.0; cents += 5.0)
        if (const double l = level (cents); l > bestLevel)
            best = cents, bestLevel = l;

    const double ratio = 0.6180339887498949;
    double lo = best - 5.0, hi = best + 5.0;
    double m1 = hi - ratio * (hi - lo), m2 = lo + ratio * (hi - lo);
    double l1 = level (m1), l2 = level (m2);
    for (int step = 0; step < 20; ++step)
    {
        if (l1 < l2)
        {
            lo = m1, m1 = m2, l1 = l2;
            m2 = lo + ratio * (hi - lo), l2 = level (m2);
        }
        else
        {
            hi = m2, m2 = m1, l2 = l1;
            m1 = hi - ratio * (hi - lo), l1 = level (m1);
        }
    }
    return hz * std::pow (2.0, 0.5 * (lo + hi) / 1200.0);
}
} // namespace

// CHORUS at A 0 swings by at most 0.3 ms around 14 ms; at A 1 and B 1 between
// 6.7 and 21.3 ms. Its wet signal is the delayed input alone.
TEST (InsertMotion, ChorusDelayRange)
{
    struct Case
    {
        float a, b;
        double seconds; // at least one LFO cycle
        double lowest, highest;
    };
    const Case cases[] = {
        { 0.0f, 0.0f, 21.0, 13.7, 14.3 },
        { 1.0f, 1.0f, 1.0, 6.7, 21.3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.a);
        auto slot = preparedSlot (motionRate);
        const auto in = sawSignal ((size_t) (c.seconds * motionRate));
        const auto out = runSlot (*slot, in, insertParams ((int) InsertType::chorus, c.a, c.b));

        Range left, right;
        for (size_t t = 2048; t < out.size(); ++t)
        {
            measureDelay (left, t, out.left[t]);
            measureDelay (right, t, out.right[t]);
        }
        for (const auto* r : { &left, &right })
        {
            EXPECT_NEAR (r->lowest, c.lowest, 0.02);
            EXPECT_NEAR (r->highest, c.highest, 0.02);
        }
    }
}

// FLANGER sweeps 0.6..7.6 ms. Its wet signal is (read + input) x 0.7 times
// the loudness match; a steady right input shows the match gain, so the left
// read can be taken apart.
TEST (InsertMotion, FlangerDelayRange)
{
    auto slot = preparedSlot (motionRate);
    Stereo in = sawSignal ((size_t) (1.5 * motionRate)); // A 1: 1 Hz
    constexpr float steady = 0.5f;
    std::fill (in.right.begin(), in.right.end(), steady);
    const auto out = runSlot (*slot, in, insertParams ((int) InsertType::flanger, 1.0f, 0.0f));

    Range left;
    for (size_t t = 2048; t < out.size(); ++t)
    {
        const double gain = out.right[t] / (1.4 * steady);
        measureDelay (left, t, (float) (out.left[t] / (0.7 * gain) - in.left[t]));
    }
    EXPECT_NEAR (left.lowest, 0.6, 0.02);
    EXPECT_NEAR (left.highest, 7.6, 0.02);
}

// RESONATOR's modes sit on the note and its overtones at every pitch and
// rate: from C1 to C7 at 44.1, 48 and 96 kHz, the four lowest modes of the
// left side after an impulse lie within 3 cents of the note's first four
// harmonics, and the right side rings 0.12 semitone higher. (A DC blocker
// inside the loop rang C1's lowest mode 39 cents sharp, its overtones barely;
// a loop low-pass whose delay the line did not count rang C7 over 50 cents
// flat at 44.1 kHz and 30 at 96, its overtones less so.)
TEST (InsertMotion, ResonatorModesAreInTune)
{
    constexpr float decay = 0.9f;
    for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (const int note : { 24, 36, 48, 60, 69, 72, 84, 90, 96 })
        {
            const float a = (float) (note - 24) / 72.0f;
            const double hz = 440.0 * std::pow (2.0, (note - 69) / 12.0);
            SCOPED_TRACE (testing::Message() << "note " << note << " at " << sampleRate);
            auto slot = preparedSlot (sampleRate);
            const auto out = runSlot (*slot, impulse ((size_t) (0.3 * sampleRate)),
                                      insertParams ((int) InsertType::resonator, a, decay));

            // The ring over up to 300 periods: the high notes die away long before the low ones.
            const auto n = std::min ((size_t) (0.25 * sampleRate), (size_t) (300.0 * sampleRate / hz));
            for (int harmonic = 1; harmonic <= 4; ++harmonic)
            {
                const double mode = strongestNear (out.left, 1, n, harmonic * hz, sampleRate);
                EXPECT_NEAR (1200.0 * std::log2 (mode / (harmonic * hz)), 0.0, 3.0) << "mode " << harmonic;
            }
            const double right = strongestNear (out.right, 1, n, hz * std::pow (2.0, 0.01), sampleRate);
            EXPECT_NEAR (1200.0 * std::log2 (right / hz), 12.0, 3.0);
        }
}

// FREQ SHIFT moves a sine by (A - 0.5) x 2000 Hz; a shift below 0 Hz folds
// back to the positive frequency; at A 0.5 the sine stays where it is.
TEST (InsertMotion, FreqShiftMovesASine)
{
    struct Case
    {
        double inHz;
        float a;
        double outHz;
    };
    const Case cases[] = {
        { 1000.0, 0.75f, 1500.0 },
        { 1000.0, 0.25f, 500.0 },
        { 1000.0, 0.5f, 1000.0 },
        { 2000.0, 1.0f, 3000.0 },
        { 1500.0, 0.0f, 500.0 },
        { 300.0, 0.25f, 200.0 }, // -500 Hz from 300 Hz
    };

    constexpr int order = 13;
    const double bin = motionRate / (1 << order);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.inHz << " Hz, a " << c.a);
        auto slot = preparedSlot (motionRate);
        const auto out = runSlot (*slot, sineSignal (32768, c.inHz, motionRate, 0.5f), insertParams ((int) InsertType::freqShift, c.a, 0.0f));
        EXPECT_NEAR (peakFrequency (out.left, 16384, order), c.outHz, bin);
        EXPECT_NEAR (peakFrequency (out.right, 16384, order), c.outHz, bin);
    }
}

// RESONATOR takes the input's DC out before it enters the loop: noise with DC
// in comes out without it at any pitch and decay.
TEST (InsertMotion, ResonatorPassesNoDc)
{
    constexpr float inputDc = 0.05f;
    for (const float a : { 0.0f, 0.5f, 1.0f })
        for (const float b : { 0.0f, 1.0f })
        {
            SCOPED_TRACE (testing::Message() << "a " << a << " b " << b);
            Stereo in = noiseSignal ((size_t) (10.0 * motionRate), 21u, 0.25f);
            for (size_t i = 0; i < in.size(); ++i)
                in.left[i] += inputDc, in.right[i] += inputDc;

            auto slot = preparedSlot (motionRate);
            const auto out = runSlot (*slot, in, insertParams ((int) InsertType::resonator, a, b));
            EXPECT_LT (std::abs (dcLevel (out.left, 0, out.size())), 1.0e-4);
            EXPECT_LT (std::abs (dcLevel (out.right, 0, out.size())), 1.0e-4);
        }
}

namespace
{
// FREQ SHIFT (knob A at `a`, no feedback) on a tone: the level of the shifted
// tone and of its image over the second half of `seconds` of it.
struct ShiftedTone
{
    double wanted = 0.0, image = 0.0;
    double imageRejectionDb() const { return 20.0 * std::log10 (wanted / image); }
};

ShiftedTone shiftedTone (double sampleRate, double hz, float a, double seconds)
{
    const double shift = (a - 0.5) * 2000.0;
    auto slot = preparedSlot (sampleRate);
    const auto length = (size_t) (seconds * sampleRate);
    const auto out = runSlot (*slot, sineSignal (length, hz, sampleRate, 0.5f), insertParams ((int) InsertType::freqShift, a, 0.0f));
    const size_t from = length / 2, n = length - from;
    return { toneLevel (out.left, from, n, std::abs (hz + shift), sampleRate),
             toneLevel (out.left, from, n, std::abs (hz - shift), sampleRate) };
}
} // namespace

// FREQ SHIFT is a true single-sideband shift: up or down by 500 Hz, at any
// rate, the image (the input moved the other way) lies at least 40 dB under
// the shifted tone from 100 Hz to 15 kHz.
TEST (InsertMotion, FreqShiftRejectsTheImage)
{
    for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (const float a : { 0.75f, 0.25f })
        {
            const double shift = (a - 0.5) * 2000.0;
            for (const double hz : { 100.0, 200.0, 1000.0, 3000.0, 5000.0, 8000.0, 12000.0, 15000.0 })
            {
                SCOPED_TRACE (testing::Message() << sampleRate << " Hz rate, " << hz << " Hz shifted by " << shift);
                const auto shifted = shiftedTone (sampleRate, hz, a, 0.5);
                EXPECT_GT (shifted.imageRejectionDb(), 40.0);
                EXPECT_GT (shifted.wanted, 0.1);
            }
        }
}

// The 90-degree pair reaches down to the bottom of the band at every rate: a
// 20 or 30 Hz tone shifted up or down by 200 Hz leaves its image at least
// 45 dB under it, at 96 kHz as at 44.1 kHz.
TEST (InsertMotion, FreqShiftRejectsTheImageOfLowTones)
{
    for (const double sampleRate : { 44100.0, 48000.0, 88200.0, 96000.0 })
        for (const double hz : { 20.0, 30.0 })
            for (const float a : { 0.6f, 0.4f })
            {
                const double shift = (a - 0.5) * 2000.0;
                SCOPED_TRACE (testing::Message() << sampleRate << " Hz rate, " << hz << " Hz shifted by " << shift);
                EXPECT_GT (shiftedTone (sampleRate, hz, a, 1.0).imageRejectionDb(), 45.0);
            }
}
