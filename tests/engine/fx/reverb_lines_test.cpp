// The reverb's eight lines in SIMD lanes, on each instruction-set path, against
// a plain loop over the lines kept here as the reference.

#include "engine/fx/ReverbLines.h"

#include "tests/FxTestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace vell;
using vell::brisanca::SimdPath;

namespace
{
constexpr int numLines = ReverbLines::numLines;
// Both sides size their rings for this scale, so no case may glide past it.
constexpr double largestScale = 2.2;

// The lines one at a time, one sample at a time, exactly as written out:
// modulated linear read, damping, decay, butterfly with the input, write.
struct PlainLines
{
    // One ring per line; index[j] is the slot the next write goes to, so until then it holds the
    // ring's oldest sample.
    std::vector<float> rings[numLines];
    int index[numLines] {};
    float lowState[numLines] {};
    double baseDelay[numLines] {};

    explicit PlainLines (double rate)
    {
        for (int j = 0; j < numLines; ++j)
        {
            baseDelay[j] = ReverbLines::lineMs[j] * rate / 1000.0;
            // The 64 extra samples leave room for modulation on top of the longest scaled delay; a
            // deeper swing runs into the clamp in run().
            rings[j].assign ((size_t) (rate * largestScale * ReverbLines::lineMs[j] / 1000.0) + 64, 0.0f);
        }
    }

    void run (const ReverbLines::Settings& s, float input, double scale, double lfo1, double lfo2, float& left,
              float& right)
    {
        float o[numLines];
        for (int j = 0; j < numLines; ++j)
        {
            const auto& ring = rings[j];
            const int size = (int) ring.size();
            const double plain = baseDelay[j] * scale;
            double d = plain + (s.lfo1Depth[j] * lfo1 + s.lfo2Depth[j] * lfo2);
            // At least 2 samples back, both interpolation points are already written; at most size
            // - 4, they stay clear of the slot about to be overwritten.
            d = std::clamp (d, 2.0, (double) size - 4.0);
            double where = (double) index[j] - d;
            if (where < 0.0)
                where += size;
            // The remainder matters when a tiny negative position plus size rounds to exactly
            // size: the read then falls on slot 0 instead of past the end.
            const int i = (int) std::floor (where) % size;
            const auto f = (float) (where - std::floor (where));
            const float a = ring[(size_t) i], b = ring[(size_t) ((i + 1) % size)];
            lowState[j] += (a + (b - a) * f - lowState[j]) * s.low;
            // The loss follows the delay actually read, after modulation and clamping, so long and
            // short lines fade equally fast in time. With a 4 s reverb time at 44100 Hz, a
            // 1764-sample read (40 ms) is scaled by about 0.933, or 0.6 dB.
            o[j] = lowState[j] * std::exp ((float) d * s.decayPerSample);
        }

        // c is 1/sqrt(8), which makes the eight-way butterfly keep the energy of its inputs; the
        // loop loses level through the read, damping and decay, not through the mix.
        const float din = input * 0.35f, c = 0.35355338f;
        const float S = o[0] + o[1], U = o[2] + o[3], V = o[4] + o[5], W = o[6] + o[7];
        const float H = o[0] - o[1], K = o[2] - o[3], M = o[4] - o[5], O = o[6] - o[7];
        // Even rows combine the pair sums and odd rows the pair differences; the input enters with
        // alternating sign.
        const float writes[numLines] = {
            (S + U + V + W) * c + din, (H + K + M + O) * c - din, (S - U + V - W) * c + din, (H - K + M - O) * c - din,
            (S + U - V - W) * c + din, (H + K - M - O) * c - din, (S - U - V + W) * c + din, (H - K - M + O) * c - din,
        };
        // Writing waits until all eight outputs are known, since each write mixes every one of
        // them.
        for (int j = 0; j < numLines; ++j)
        {
            rings[j][(size_t) index[j]] = writes[j];
            index[j] = (index[j] + 1) % (int) rings[j].size();
        }
        left = 0.3f * (o[0] + o[2] + o[4] + o[6]);
        right = 0.3f * (o[1] + o[3] + o[5] + o[7]);
    }
};

struct LinesCase
{
    const char* what;
    double rate;
    bool everyLine;      // all eight lines modulated, else lines 0 and 5
    double depth;        // LFO depth in samples
    double scaleFrom, scaleTo; // the size scale glides from one to the other
    double seconds60;    // reverb time
    int seconds10;       // length of the run in tenths of a second
};

const LinesCase cases[] = {
    { "two lines moved, steady size", 44100.0, false, 6.0, 1.48, 1.48, 4.0, 6 },
    { "every line moved deeply, size gliding, short decay", 48000.0, true, 28.0, 0.8, 2.2, 0.2, 6 },
    { "low rate: delays held at 2 samples, decay by exp", 2000.0, true, 40.0, 0.18, 0.3, 0.3, 40 },
    { "delays held at the end of the rings", 44100.0, true, 400.0, 2.2, 2.2, 30.0, 4 },
};

ReverbLines::Settings settingsFor (const LinesCase& c)
{
    ReverbLines::Settings s;
    s.low = 0.62f;
    // The natural log of 0.001 (-60 dB) spread over the samples of the reverb time: 176400 of them
    // for 4 s at 44100 Hz.
    s.decayPerSample = (float) (-3.0 * std::log (10.0) / (c.rate * c.seconds60));
    for (int j = 0; j < numLines; ++j)
        if (c.everyLine)
            ((j & 1) != 0 ? s.lfo1Depth : s.lfo2Depth)[j] = (0.6 + 0.08 * j) * c.depth;
    if (! c.everyLine)
    {
        s.lfo1Depth[0] = c.depth;
        s.lfo2Depth[5] = c.depth;
    }
    return s;
}
} // namespace

TEST (ReverbLines, EachPathSoundsLikeThePlainLoop)
{
    for (const SimdPath path : { SimdPath::sse2, SimdPath::avx2 })
    {
        // A path this machine cannot run is skipped, not failed.
        if (! brisanca::canRun (path))
            continue;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (path == SimdPath::avx2 ? "AVX2: " : "SSE2: ") + c.what);
            const int total = (int) (c.rate * c.seconds10 / 10.0);
            const auto settings = settingsFor (c);

            // Both start empty for each case and keep their state across the stretches, so an
            // error at a stretch boundary would carry on into the tail.
            ReverbLines lines;
            lines.prepare (c.rate, largestScale);
            PlainLines plain (c.rate);
            fxtest::Noise noise;

            // Stretches of uneven length, as SpaceReverb hands them over.
            const int stretches[] = { 64, 1, 37, 64, 5 };
            std::vector<float> input, left, right;
            std::vector<double> scale, lfo1, lfo2;
            float worst = 0.0f, peak = 0.0f;
            for (int start = 0, k = 0; start < total; ++k)
            {
                const int count = std::min (stretches[k % 5], total - start);
                input.resize ((size_t) count);
                scale.resize ((size_t) count);
                lfo1.resize ((size_t) count);
                lfo2.resize ((size_t) count);
                left.resize ((size_t) count);
                right.resize ((size_t) count);
                for (int n = 0; n < count; ++n)
                {
                    const double t = (double) (start + n) / total;
                    // Noise feeds the first quarter only; the rest compares the recirculating
                    // tail.
                    input[(size_t) n] = start + n < total / 4 ? 0.5f * noise.next() : 0.0f;
                    // The glide ends halfway through the run and then holds: from 0.8 to 2.2 it
                    // passes 1.5 at a quarter.
                    scale[(size_t) n] = c.scaleFrom + (c.scaleTo - c.scaleFrom) * std::min (1.0, 2.0 * t);
                    lfo1[(size_t) n] = std::sin (37.0 * t);
                    lfo2[(size_t) n] = std::sin (23.0 * t + 1.1);
                }

                lines.run (path, settings, input.data(), scale.data(), lfo1.data(), lfo2.data(), left.data(),
                           right.data(), count);

                for (int n = 0; n < count; ++n)
                {
                    float l, r;
                    plain.run (settings, input[(size_t) n], scale[(size_t) n], lfo1[(size_t) n], lfo2[(size_t) n], l, r);
                    worst = std::max ({ worst, std::abs (left[(size_t) n] - l), std::abs (right[(size_t) n] - r) });
                    peak = std::max ({ peak, std::abs (l), std::abs (r) });
                }
                start += count;
            }

            // Guards against two silent outputs agreeing trivially.
            EXPECT_GT (peak, 0.01f);
            // The tolerance is relative to the reference's peak, so the paths need not match bit
            // for bit.
            EXPECT_LE (worst, 1.0e-6f * peak);
        }
    }
}

TEST (ReverbLines, ABadInputShowsInTheSumsAndResetClearsIt)
{
    for (const SimdPath path : { SimdPath::sse2, SimdPath::avx2 })
    {
        if (! brisanca::canRun (path))
            continue;

        ReverbLines lines;
        lines.prepare (44100.0, largestScale);
        ReverbLines::Settings settings;
        settings.decayPerSample = -1.0e-4f;
        std::vector<float> input (3000, 0.0f), left (3000), right (3000);
        std::vector<double> scale (3000, 1.0), lfo (3000, 0.0);
        // One NaN is enough: once a line reads it back, the damping state holds it and the
        // butterfly spreads it to all eight lines.
        input[0] = std::numeric_limits<float>::quiet_NaN();

        const float written = lines.run (path, settings, input.data(), scale.data(), lfo.data(), lfo.data(),
                                         left.data(), right.data(), 3000);
        EXPECT_FALSE (std::isfinite (written));
        EXPECT_FALSE (std::isfinite (lines.stateSum()));

        // Clean input alone would not help, as the NaN keeps recirculating. The input is replaced
        // as well, or the second run would feed it in again.
        lines.reset();
        input[0] = 0.5f;
        const float after = lines.run (path, settings, input.data(), scale.data(), lfo.data(), lfo.data(),
                                       left.data(), right.data(), 3000);
        EXPECT_TRUE (std::isfinite (after));
        EXPECT_TRUE (std::isfinite (lines.stateSum()));
    }
}
