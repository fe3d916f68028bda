// The vectorised grain loop on each instruction-set path: grains and plain
// sample playback against a one-sample-at-a-time rendering in double, and the
// paths against each other.

#include "engine/BrisancaEngine.h"
#include "engine/GrainPlayback.h"
#include "tests/EngineTestKit.h"
#include "tests/GrainReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace vell::brisanca;
using vell::brisanca::testkit::Rig;
using vell::brisanca::testkit::referenceRead;
using vell::brisanca::testkit::referenceWindow;

namespace
{
const SimdPath paths[] = { SimdPath::sse2, SimdPath::avx2 };

const char* nameOf (SimdPath path)
{
    return path == SimdPath::avx2 ? "AVX2" : "SSE2";
}

// A sound that changes along its length, so a read in the wrong place shows.
std::vector<float> rampedSine (int n)
{
    std::vector<float> s ((size_t) n);
    for (int i = 0; i < n; ++i)
        s[(size_t) i] = (float) std::sin (0.05 * i) * (0.5f + 0.2f * (float) i / (float) n);
    return s;
}

struct GrainCase
{
    const char* what;
    int shape;
    double position;
    double rate;
    int age, length;
    int begin, end; // output samples played
};

// Every window, both directions, pitches from an octave down to several wraps
// per block, grains starting mid-block, ending early and tails of odd length.
const GrainCase grainCases[] = {
    { "smooth, inside", 0, 700.3, 1.0, 0, 2000, 0, 512 },
    { "soft, a fifth up, starts mid-block", 1, 300.7, 1.4983070768766815, 0, 900, 37, 509 },
    { "tight, an octave down", 2, 1200.25, 0.5, 10, 1500, 0, 511 },
    { "smooth, backwards over the start", 0, 40.5, -1.0, 0, 800, 0, 500 },
    { "soft, backwards and fast", 1, 900.0, -2.3, 100, 1000, 3, 400 },
    { "tight, several wraps", 2, 1900.1, 7.9, 0, 600, 0, 512 },
    { "smooth, over the end", 0, 1950.9, 1.0, 0, 400, 0, 397 },
    { "soft, ends in the block", 1, 500.0, 1.2, 980, 1000, 5, 25 },
    { "tight, one sample", 2, 1000.5, 1.0, 0, 8, 511, 512 },
};

struct Rendered
{
    std::vector<float> left, right;
    BrisancaEngine::Grain grain;
};

Rendered playCase (SimdPath path, const GrainCase& c, const RootSample& sound)
{
    Rendered r;
    r.left.assign (512, 0.0f);
    r.right.assign (512, 0.0f);
    auto& g = r.grain;
    g.position = c.position;
    g.rate = c.rate;
    g.age = c.age;
    g.length = c.length;
    g.gainLeft = 0.8f;
    g.gainRight = 0.35f;
    g.active = true;
    g.sample = &sound;
    grainplayback::playGrain (path, (grainplayback::Shape) c.shape, g, r.left.data(), r.right.data(), c.begin, c.end);
    return r;
}
} // namespace

TEST (GrainPlayback, EachPathMatchesAPlainRenderingOfTheSameGrain)
{
    const auto sound = testkit::makeSound (rampedSine (2000));
    const auto& s = sound->samples;
    double soundPeak = 0.0;
    for (float x : s)
        soundPeak = std::max (soundPeak, (double) std::abs (x));

    for (auto path : paths)
    {
        if (! grainplayback::canRun (path))
            continue;

        for (const auto& c : grainCases)
        {
            const auto r = playCase (path, c, *sound);

            std::vector<double> expected (512, 0.0);
            double pos = c.position;
            for (int i = c.begin; i < c.end; ++i)
            {
                const int age = c.age + i - c.begin;
                expected[(size_t) i] = referenceRead (s, pos) * referenceWindow (c.shape, (double) age / c.length);
                pos += c.rate;
                pos -= 2000.0 * std::floor (pos / 2000.0);
            }

            // Within 1e-5 of the grain's full scale (the sound's peak times its gain).
            for (int i = 0; i < 512; ++i)
            {
                ASSERT_NEAR (r.left[(size_t) i], 0.8 * expected[(size_t) i], 1.0e-5 * 0.8 * soundPeak) << nameOf (path) << ", " << c.what << " at " << i;
                ASSERT_NEAR (r.right[(size_t) i], 0.35 * expected[(size_t) i], 1.0e-5 * 0.35 * soundPeak) << nameOf (path) << ", " << c.what << " at " << i;
            }
            EXPECT_NEAR (r.grain.position, pos, 1.0e-6) << nameOf (path) << ", " << c.what;
            EXPECT_EQ (r.grain.age, c.age + c.end - c.begin) << nameOf (path) << ", " << c.what;
        }
    }
}

TEST (GrainPlayback, SseAndAvxPathsAgreeToAMillionth)
{
    if (! grainplayback::canRun (SimdPath::avx2))
        GTEST_SKIP() << "this processor has no AVX2 with FMA";

    // Fused multiply-adds leave the paths a few float steps apart, no more.
    const auto sound = testkit::makeSound (rampedSine (2000));
    for (const auto& c : grainCases)
    {
        const auto a = playCase (SimdPath::sse2, c, *sound);
        const auto b = playCase (SimdPath::avx2, c, *sound);
        for (int i = 0; i < 512; ++i)
        {
            ASSERT_NEAR (a.left[(size_t) i], b.left[(size_t) i], 1.0e-6f) << c.what << " at " << i;
            ASSERT_NEAR (a.right[(size_t) i], b.right[(size_t) i], 1.0e-6f) << c.what << " at " << i;
        }
        EXPECT_NEAR (a.grain.position, b.grain.position, 1.0e-9) << c.what;
        EXPECT_EQ (a.grain.age, b.grain.age) << c.what;
    }
}

TEST (GrainPlayback, EnginesOnEitherPathSoundTheSame)
{
    if (! grainplayback::canRun (SimdPath::avx2))
        GTEST_SKIP() << "this processor has no AVX2 with FMA";

    // Dense grains of every direction and a spread of pitches, with the sends on.
    Rig rigs[2];
    for (int k = 0; k < 2; ++k)
    {
        auto& rig = rigs[k];
        rig.engine->simdPath = k == 0 ? SimdPath::sse2 : SimdPath::avx2;
        rig.setSound (testkit::makeTone (1.5));
        rig.set (P::grain_density, 60.0f);
        rig.set (P::grain_size, 300.0f);
        rig.set (P::grain_reverse, 0.5f);
        rig.set (P::grain_scatter, 700.0f);
        rig.set (P::grain_shape, 1.0f);
        juce::MidiBuffer chord;
        for (int note : { 36, 55, 60, 67, 84 })
            chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        rig.block (512, chord);
        rig.run (44100);
    }
    // The same grains start on both (the random draws do not depend on the
    // audio), so the outputs stay within a few float steps of each other.
    float loudest = 0.0f, apart = 0.0f;
    ASSERT_EQ (rigs[0].left.size(), rigs[1].left.size());
    for (size_t i = 0; i < rigs[0].left.size(); ++i)
    {
        loudest = std::max (loudest, std::abs (rigs[0].left[i]));
        apart = std::max ({ apart, std::abs (rigs[0].left[i] - rigs[1].left[i]), std::abs (rigs[0].right[i] - rigs[1].right[i]) });
    }
    ASSERT_GT (loudest, 0.05f);
    EXPECT_LT (apart, 1.0e-5f * loudest);
}

TEST (GrainPlayback, AShortRunAtAFastRateTouchesOnlyItsOwnSamples)
{
    // One sample near the sound's end at a rate whose unused lanes would point
    // far past it: they must neither read there (the sanitizer build sees
    // that) nor write beyond the run.
    const auto sound = testkit::makeSound (rampedSine (64));
    for (auto path : paths)
    {
        if (! grainplayback::canRun (path))
            continue;

        double pos = 58.0, age = 0.0;
        const int run = grainplayback::insideRun (pos, 1000.0, 64, 3);
        ASSERT_EQ (run, 1);
        float left[8] {}, right[8] {};
        grainplayback::playRun (path, grainplayback::Shape::flat, sound->samples.data(), 64, pos, 1000.0, age, 0.0,
                                1.0f, 1.0f, left, right, run);
        EXPECT_NEAR (left[0], referenceRead (sound->samples, 58.0), 1.0e-6) << nameOf (path);
        EXPECT_EQ (left[1], 0.0f) << nameOf (path);
    }
}

TEST (GrainPlayback, CubicReadsAtScatteredPositionsMatchThePlainRead)
{
    // The TONES head search's reads: positions far apart, a count that leaves
    // a tail after the full vectors.
    const auto samples = rampedSine (3000);
    int index[45];
    float fraction[45];
    for (int k = 0; k < 45; ++k)
    {
        index[k] = 1 + (k * 397) % 2996;
        fraction[k] = (float) k / 45.0f;
    }

    float first[45] {};
    for (auto path : paths)
    {
        if (! grainplayback::canRun (path))
            continue;

        float out[45] {};
        grainplayback::cubicReads (path, samples.data(), index, fraction, out, 45);
        for (int k = 0; k < 45; ++k)
            ASSERT_NEAR (out[k], referenceRead (samples, index[k] + (double) fraction[k]), 1.0e-6) << nameOf (path) << " read " << k;

        if (path == SimdPath::sse2)
            std::copy (out, out + 45, first);
        else
            for (int k = 0; k < 45; ++k)
                EXPECT_NEAR (first[k], out[k], 1.0e-6f) << "the paths differ at read " << k;
    }
}

namespace
{
struct SampleCase
{
    const char* what;
    int note;
    bool reverse, loop, oneShot;
    float loopStart, loopFade;
};

// READ SAMPLE without WARP, rendered the plain way: the window 0.1..0.9 of the
// sound from its start, at the note's pitch (ROOT KEY 60), the loop seam faded
// with equal power, gain 0.9. CHOP MOVE stands STILL, so the voice's travel
// through the window never releases it before its playback ends.
std::vector<double> plainPlayback (const std::vector<float>& s, const SampleCase& c, int count)
{
    const int n = (int) s.size();
    const double lo = (double) 0.1f * n, hi = (double) 0.9f * n;
    const double step = std::exp2 ((c.note - 60) / 12.0);
    const bool looping = c.loop && ! c.oneShot;
    const double loopStart = lo + (double) c.loopStart * (hi - lo);
    const double loopLength = std::max (hi - loopStart, 8.0);
    const double fade = std::min ((double) c.loopFade * loopLength, 0.5 * loopLength);
    const auto read = [&] (double x)
    {
        return referenceRead (s, std::clamp (c.reverse ? hi - (x - lo) : x, 0.0, (double) (n - 1)));
    };

    std::vector<double> out ((size_t) count, 0.0);
    double t = lo;
    for (int i = 0; i < count; ++i)
    {
        double v = read (t);
        if (looping && fade > 1.0 && hi - t < fade)
        {
            const double f = std::clamp (1.0 - (hi - t) / fade, 0.0, 1.0);
            v = v * std::sqrt (1.0 - f) + std::sqrt (f) * read (t - loopLength);
        }
        out[(size_t) i] = 0.9 * v;
        t += step;
        if (t >= hi)
        {
            if (! looping)
                break;
            t -= loopLength * (std::floor ((t - hi) / loopLength) + 1.0);
        }
    }
    return out;
}
} // namespace

TEST (GrainPlayback, PlainSamplePlaybackMatchesAPlainRenderingOnEachPath)
{
    const SampleCase cases[] = {
        { "forwards to the end", 60, false, false, false, 0.0f, 0.0f },
        { "backwards, a fifth up", 67, true, false, false, 0.0f, 0.0f },
        { "looping over a faded seam, an octave up", 72, false, true, false, 0.5f, 0.5f },
        { "looping backwards, a short fade", 55, true, true, false, 0.2f, 0.2f },
        { "one shot ignores the loop", 64, false, true, true, 0.5f, 0.5f },
    };
    const int count = 6000;

    for (auto path : paths)
    {
        if (! grainplayback::canRun (path))
            continue;

        for (const auto& c : cases)
        {
            const auto samples = rampedSine (3000);
            Rig rig;
            rig.engine->simdPath = path;
            rig.setSound (testkit::makeSound (samples));
            rig.dryChain();
            rig.set (P::read, 2.0f);
            rig.set (P::drift, 0.0f);
            rig.set (P::attack, 0.0f);
            rig.set (P::sustain, 1.0f);
            rig.set (P::velocity, 0.0f);
            rig.set (P::tune, 0.0f);
            rig.set (P::root_key, 60.0f);
            rig.set (P::start, 0.1f);
            rig.set (P::end, 0.9f);
            rig.set (P::reverse, c.reverse ? 1.0f : 0.0f);
            rig.set (P::loop_on, c.loop ? 1.0f : 0.0f);
            rig.set (P::loop_start, c.loopStart);
            rig.set (P::loop_fade, c.loopFade);
            rig.set (P::play_mode, c.oneShot ? 1.0f : 0.0f);
            rig.set (P::chop_move, 0.0f);
            rig.noteOn (c.note, 127, 0, 1);
            rig.run (count - 1);

            const auto expected = plainPlayback (samples, c, count);
            const double level = rig.engine->params[P::level];
            for (int i = 0; i < count; ++i)
            {
                ASSERT_NEAR (rig.left[(size_t) i], level * expected[(size_t) i], 1.0e-5 * 0.7) << nameOf (path) << ", " << c.what << " at " << i;
                ASSERT_EQ (rig.left[(size_t) i], rig.right[(size_t) i]) << nameOf (path) << ", " << c.what << " at " << i;
            }
        }
    }
}
