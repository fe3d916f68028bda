// The order of the engine's random draws, against a transcription written from
// the rules alone: one voice in LIGHT with the RANDOM wind moving POSITION,
// FIFTHS jumps, reverse, spray, LOOSE spacing and the gust all drawing from
// one generator. A draw taken out of turn changes every grain after it.
#include "engine/BrisancaEngine.h"
#include "tests/EngineTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace vell::brisanca;
using vell::brisanca::testkit::Rig;

namespace
{
constexpr double rate = 44100.0;
constexpr int block = 512;
constexpr int velocity = 100;

// The settings both sides use.
constexpr float position = 0.3f, scan = 0.05f, dipDepth = 0.5f, scatter = 600.0f, reverse = 0.5f, spray = 0.3f,
                density = 60.0f, loose = 0.5f, grainSize = 50.0f, drift = 0.5f, spread = 0.7f, sensitivity = 0.65f;
constexpr double soundSeconds = 2.0;

// The engine's generator: 48-bit LCG, raw value = bits 16..47.
struct Draws
{
    std::uint64_t state = 1402;

    std::uint32_t raw()
    {
        state = (state * 25214903917ull + 11ull) & ((std::uint64_t (1) << 48) - 1);
        return (std::uint32_t) (state >> 16);
    }
    float uniform() { return std::min ((float) raw() * (1.0f / 4294967296.0f), 0.99999988f); }
    float bipolar() { return 2.0f * uniform() - 1.0f; }
    int below (int n) { return (int) (((std::uint64_t) raw() * (std::uint64_t) n) >> 32); }
    double unit() { return (double) raw() / 4294967296.0; }
};

double frac (double x)
{
    return x - std::floor (x);
}

// The grain events of `blocks` sub-blocks, a note-on at the start of the first.
std::vector<GrainEvent> transcribed (int blocks)
{
    Draws rng;
    const auto sr = (float) rate;
    const int n = block;

    double windPhase = 0.0;
    bool windStarted = false;
    float hold[2] {}, smoothed[2] {};
    double scanOffset = 0.0;
    float gust = 0.0f, gustTarget = 0.0f;
    double gustCountdown = 0.0;
    float pitchWander = 0.0f, pitchWanderTarget = 0.0f, pacingWander = 0.0f, pacingWanderTarget = 0.0f;
    double grainClock = 0.0;

    std::vector<GrainEvent> events;
    for (int k = 0; k < blocks; ++k)
    {
        // Wind, RANDOM at 1/16 on a stopped transport at 120 BPM: free running.
        const double previous = windPhase;
        windPhase = frac (previous + n / (0.25 * rate * 60.0 / 120.0));
        if (! windStarted || windPhase < previous)
        {
            rng.uniform(); // lane 0 next
            hold[0] = rng.uniform();
            rng.uniform(); // lane 1 next
            hold[1] = rng.uniform();
            windStarted = true;
        }
        const float a = std::exp ((float) n / (sr * -0.012f));
        for (int l = 0; l < 2; ++l)
            smoothed[l] += (hold[l] - smoothed[l]) * (1.0f - a);

        // DIP 1 moves POSITION (0..1) by lane 0 times its depth; the head reads it.
        const float modulatedPosition = std::clamp (position + smoothed[0] * dipDepth, 0.0f, 1.0f);
        const auto head = (float) frac ((double) modulatedPosition + scanOffset);
        scanOffset = frac (scanOffset + n * (double) scan / (soundSeconds * rate));

        // Gust.
        gustCountdown -= n;
        if (gustCountdown <= 0.0)
        {
            gustTarget = rng.bipolar();
            gustCountdown = (rng.unit() * 0.8 + 0.4) * rate;
        }
        gust += std::min ((float) n / (0.35f * sr), 1.0f) * (gustTarget - gust);

        // The note-on: a fresh voice draws its pitch wander.
        if (k == 0)
            pitchWander = pitchWanderTarget = rng.bipolar();

        // The voice's stretch: wanders, then the grains (attack 0, sustain 1: level 1).
        const float t = (float) n / sr;
        if (0.7f * t > rng.uniform())
            pitchWanderTarget = rng.bipolar();
        if (1.5f * t > rng.uniform())
            pacingWanderTarget = rng.bipolar();
        pitchWander += std::min (0.8f * t, 1.0f) * (pitchWanderTarget - pitchWander);
        pacingWander += std::min (2.0f * t, 1.0f) * (pacingWanderTarget - pacingWander);

        if (grainClock < n)
        {
            const double spacing = sr / density;
            const float sway = 0.8f * (0.7f * gust + 0.3f * pacingWander);
            do
            {
                // Grains last 50 ms at 60 a second: never more than a few at once,
                // so a slot is always free.
                GrainEvent e;
                e.pitch = drift * 0.3f * pitchWander;
                if (scatter / 1200.0f > rng.uniform())
                {
                    constexpr float jumps[5] = { -12.0f, -5.0f, 7.0f, 12.0f, 19.0f };
                    e.pitch += jumps[rng.below (5)];
                }
                rng.uniform(); // reverse (the event does not show the direction)
                const double x = (double) head + (double) (rng.bipolar() * spray * spray * 0.5f);
                e.position = (float) frac (x);
                const float r4 = rng.uniform();
                e.pan = spread * (2.0f * r4 - 1.0f);
                e.gain = (sensitivity * (float) velocity / 127.0f + 1.0f - sensitivity)
                         / std::sqrt (std::max (grainSize * density * 0.001f, 1.0f));
                events.push_back (e);

                const float b = rng.bipolar();
                grainClock += spacing * std::max (0.15f, 1.0f + loose * (sway + 0.15f * b));
            } while (grainClock < n);
        }
        grainClock -= n;
    }
    return events;
}
} // namespace

TEST (EngineGrainDraws, GrainEventsFollowTheTranscribedOrderOfDraws)
{
    Rig rig (rate, block);
    rig.setSound (testkit::makeTone (soundSeconds, rate));
    rig.dryChain();
    const std::pair<int, float> settings[] = {
        { P::read, 0.0f },          { P::ramp_shape, 5.0f },     { P::ramp_rate, 0.0f },       { P::dip1_on, 1.0f },
        { P::dip1_depth, dipDepth }, { P::position, position },  { P::scan, scan },           { P::freeze, 0.0f },
        { P::start, 0.0f },         { P::end, 1.0f },            { P::grain_interval, 2.0f },  { P::grain_scatter, scatter },
        { P::grain_reverse, reverse }, { P::spray, spray },      { P::grain_density, density }, { P::grain_loose, loose },
        { P::grain_size, grainSize }, { P::drift, drift },        { P::grain_spread, spread }, { P::velocity, sensitivity },
        { P::attack, 0.0f },        { P::sustain, 1.0f },        { P::glide, 0.0f },           { P::tune, 0.0f },
        { P::grain_pitch, 0.0f },   { P::root_key, 60.0f },      { P::chop_mode, 0.0f },       { P::hold, 0.0f },
        { P::voice_mode, 0.0f },    { P::bend_range, 2.0f },
    };
    for (const auto& [index, value] : settings)
        rig.set (index, value);

    constexpr int blocks = 180; // about two seconds: 16 wind cycles and several gusts
    std::vector<GrainEvent> heard;
    GrainEvent popped[BrisancaEngine::grainQueueSize];
    for (int k = 0; k < blocks; ++k)
    {
        juce::MidiBuffer midi;
        if (k == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) velocity), 0);
        rig.block (block, midi);
        const int count = rig.engine->popGrainEvents (popped, BrisancaEngine::grainQueueSize);
        heard.insert (heard.end(), popped, popped + count);
    }

    const auto expected = transcribed (blocks);
    ASSERT_GT (expected.size(), 100u);
    ASSERT_EQ (heard.size(), expected.size());

    int jumps = 0;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (testing::Message() << "grain " << i);
        EXPECT_NEAR (heard[i].position, expected[i].position, 1.0e-5f);
        EXPECT_NEAR (heard[i].pitch, expected[i].pitch, 1.0e-5f);
        EXPECT_NEAR (heard[i].pan, expected[i].pan, 1.0e-5f);
        EXPECT_NEAR (heard[i].gain, expected[i].gain, 1.0e-5f);
        jumps += std::abs (expected[i].pitch) > 2.0f ? 1 : 0;
        if (HasFailure())
            break;
    }
    EXPECT_GT (jumps, 20) << "FIFTHS jumps are part of the sequence";
}
