// Block processing: a played chord, determinism, event timing, the sends and
// their fades, the insert fades and the output safety.

#include "engine/BrisancaEngine.h"
#include "tests/EngineTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace vell::brisanca;
using vell::brisanca::testkit::Rig;

namespace
{
constexpr int processRate = 44100;
constexpr int noteAt = 3000;        // the chord starts here
constexpr int releaseAt = 2 * processRate; // and is released here

// Four seconds of a C major chord on a synthetic sound, sends at 0.
void playChord (Rig& rig)
{
    rig.setSound (testkit::makeTone (2.0));
    rig.set (P::echo_mix, 0.0f);
    rig.set (P::space_mix, 0.0f);
    rig.set (P::release, 0.4f);

    int done = 0;
    while (done < 4 * processRate)
    {
        const int n = std::min (512, 4 * processRate - done);
        juce::MidiBuffer m;
        for (int note : { 60, 64, 67 })
        {
            if (noteAt >= done && noteAt < done + n)
                m.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), noteAt - done);
            if (releaseAt >= done && releaseAt < done + n)
                m.addEvent (juce::MidiMessage::noteOff (1, note), releaseAt - done);
        }
        rig.block (n, m);
        done += n;
    }
}

double rms (const std::vector<float>& x, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += (double) x[(size_t) i] * x[(size_t) i];
    return std::sqrt (sum / (to - from));
}
} // namespace

TEST (EngineProcess, AChordSoundsWhereItsNotesAreAndIsSilentAfterTheRelease)
{
    Rig rig;
    playChord (rig);
    ASSERT_EQ (rig.left.size(), (size_t) (4 * processRate));

    // Nothing before the notes: no grain starts before the note's sample.
    for (int i = 0; i < noteAt; ++i)
    {
        ASSERT_EQ (rig.left[(size_t) i], 0.0f) << i;
        ASSERT_EQ (rig.right[(size_t) i], 0.0f) << i;
    }

    // Sound while the keys are held, on both sides.
    for (int from = noteAt + processRate / 10; from < releaseAt; from += processRate / 10)
    {
        EXPECT_GT (rms (rig.left, from, from + processRate / 10), 0.01) << from;
        EXPECT_GT (rms (rig.right, from, from + processRate / 10), 0.01) << from;
    }

    // The release fades (60 dB in 0.4 s) and then everything stops: what the
    // master bus's subsonic high-pass still lets out of its memory is below
    // the smallest step a 24-bit output carries.
    EXPECT_LT (rms (rig.left, releaseAt + processRate / 2, releaseAt + processRate * 6 / 10), rms (rig.left, releaseAt - processRate / 10, releaseAt) * 0.01);
    for (int i = 3 * processRate; i < 4 * processRate; ++i)
    {
        ASSERT_LE (std::abs (rig.left[(size_t) i]), 6.0e-8f) << i;
        ASSERT_LE (std::abs (rig.right[(size_t) i]), 6.0e-8f) << i;
    }
    EXPECT_EQ (rig.engine->activeVoices.load(), 0);

    for (float s : rig.left)
        ASSERT_TRUE (std::isfinite (s));
}

TEST (EngineProcess, TwoFreshEnginesGiveTheSameBits)
{
    Rig a, b;
    playChord (a);
    playChord (b);
    ASSERT_EQ (a.left.size(), b.left.size());
    EXPECT_EQ (std::memcmp (a.left.data(), b.left.data(), a.left.size() * sizeof (float)), 0);
    EXPECT_EQ (std::memcmp (a.right.data(), b.right.data(), a.right.size() * sizeof (float)), 0);
}

TEST (EngineProcess, ANoteOnMidBlockSoundsFromItsSample)
{
    Rig rig;
    rig.setSound (testkit::makeTone (1.0));
    rig.set (P::attack, 0.0f);
    rig.set (P::grain_shape, 2.0f); // TIGHT opens within a few samples
    rig.noteOn (60, 100, 100);

    for (int i = 0; i <= 100; ++i)
        ASSERT_EQ (rig.left[(size_t) i], 0.0f) << i;
    float loudest = 0.0f;
    for (int i = 101; i < 120; ++i)
        loudest = std::max (loudest, std::abs (rig.left[(size_t) i]));
    EXPECT_GT (loudest, 0.0f);
}

TEST (EngineProcess, FullSendsScaleTheDryPathBy042)
{
    // Through a neutral master the output is the ducked dry path plus the two
    // wet signals; taking the wet signals away leaves 0.42 of the dry path.
    Rig dry, sent;
    for (Rig* r : { &dry, &sent })
    {
        r->setSound (testkit::makeTone (1.0));
        r->dryChain();
        r->set (P::echo_mix, r == &sent ? 1.0f : 0.0f);
        r->set (P::space_mix, r == &sent ? 1.0f : 0.0f);
        r->set (P::echo_div, 0.0f); // 1/16: the echo comes back within the run
    }

    std::vector<float> sentDry;
    double wetEnergy = 0.0;
    for (int b = 0; b < 40; ++b)
    {
        juce::MidiBuffer m;
        if (b == 0)
            m.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        dry.block (512, m);
        sent.block (512, m);

        const auto& e = *sent.engine;
        for (int i = 0; i < 512; ++i)
        {
            const float wet = e.echoWet.getSample (0, i) * e.echoFadeCurve[(size_t) i]
                              + e.spaceWet.getSample (0, i) * e.spaceFadeCurve[(size_t) i];
            sentDry.push_back (sent.left[sent.left.size() - 512 + (size_t) i] - wet);
            wetEnergy += (double) e.echoWet.getSample (0, i) * e.echoWet.getSample (0, i);
        }
    }

    EXPECT_GT (wetEnergy, 0.0);
    for (size_t i = 0; i < dry.left.size(); ++i)
        ASSERT_NEAR (sentDry[i], dry.left[i] * 0.42f, 1.0e-6f) << i;
}

TEST (EngineProcess, SwitchingEchoOffRaisesTheDryPathOverTwentyMilliseconds)
{
    Rig dry, sent;
    for (Rig* r : { &dry, &sent })
    {
        r->setSound (testkit::makeTone (1.0));
        r->dryChain(); // the echo's first repeat comes after the run
        r->set (P::echo_mix, r == &sent ? 1.0f : 0.0f);
        r->set (P::attack, 0.0f);
        r->noteOn (60);
        r->run (2048);
        r->set (P::echo_on, 0.0f);
        r->run (2048);
    }

    const size_t off = 512 + 2048;
    const auto ratioAt = [&] (size_t i) { return sent.left[off + i] / dry.left[off + i]; };
    for (size_t i : { (size_t) 100, (size_t) 441, (size_t) 800 })
    {
        if (std::abs (dry.left[off + i]) > 1.0e-4f)
        {
            EXPECT_NEAR (ratioAt (i), 1.0f - 0.3f * (1.0f - (float) (i + 1) / 882.0f), 1.0e-3f) << i;
        }
    }
    for (size_t i = 900; i < 2048; ++i)
        ASSERT_EQ (sent.left[off + i], dry.left[off + i]);

    EXPECT_EQ (sent.engine->echoFade.gain, 0.0f);
    EXPECT_EQ (sent.engine->echoFadeCurve[0], 0.0f);
}

TEST (EngineProcess, AnInsertFadeStandsStillWhileItsTypeIsOff)
{
    Rig rig;
    rig.set (P::fx1_on, 0.0f);
    rig.run (2048);
    EXPECT_EQ (rig.engine->fx1Fade.gain, 1.0f);

    rig.set (P::fx1_type, 1.0f);
    rig.run (441);
    EXPECT_NEAR (rig.engine->fx1Fade.gain, 0.5f, 1.0e-4f);

    rig.set (P::fx1_type, 0.0f);
    rig.set (P::fx1_on, 1.0f);
    rig.run (2048);
    EXPECT_NEAR (rig.engine->fx1Fade.gain, 0.5f, 1.0e-4f);
}

TEST (EngineProcess, NonFiniteSignalsNeverReachTheOutputOrTheMeters)
{
    Rig rig;
    std::vector<float> samples (44100);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = i % 1000 == 0 ? std::numeric_limits<float>::quiet_NaN() : 0.5f;
    rig.setSound (testkit::makeSound (std::move (samples)));
    rig.noteOn (60);
    rig.run (44100);

    for (size_t i = 0; i < rig.left.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (rig.left[i]));
        ASSERT_TRUE (std::isfinite (rig.right[i]));
    }
    EXPECT_TRUE (std::isfinite (rig.engine->outputLevel.load()));

    // Non-finite input is silenced before the input meter sees it.
    std::vector<float> in (512, std::numeric_limits<float>::infinity());
    in[3] = 0.25f;
    const float* channels[] = { in.data() };
    rig.engine->process (rig.out, channels, 1, {}, rig.transport);
    EXPECT_FLOAT_EQ (rig.engine->inputLevel.load(), 0.25f);
}

TEST (EngineProcess, NonFiniteHostValuesNeverReachAReadPosition)
{
    // A host may hand over a position or a parameter value that is not a
    // number: the wind, the read head and the grains must stay in the sound.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        double ppq;
        int param;
        float value;
    };
    const Case cases[] = {
        { "NaN host position", std::numeric_limits<double>::quiet_NaN(), P::position, 0.3f },
        { "infinite host position", std::numeric_limits<double>::infinity(), P::position, 0.3f },
        { "NaN position", 0.0, P::position, nan },
        { "NaN pitch", 0.0, P::grain_pitch, nan },
        { "infinite size", 0.0, P::grain_size, inf },
        { "NaN start", 0.0, P::start, nan },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.setSound (testkit::makeTone (1.0));
        rig.set (P::ramp_shape, 1.0f); // BOUNCE
        rig.set (P::ramp_rate, 0.0f);
        rig.set (P::dip1_on, 1.0f);
        rig.set (P::dip1_depth, 1.0f);
        rig.set (c.param, c.value);
        rig.transport.isPlaying = true;
        rig.transport.ppqPosition = c.ppq;
        rig.noteOn (60);
        rig.transport.isPlaying = false; // the wind runs on from what it had
        rig.run (44100);

        float peak = 0.0f;
        for (size_t i = 0; i < rig.left.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (rig.left[i]) && std::isfinite (rig.right[i])) << c.what;
            peak = std::max (peak, std::abs (rig.left[i]));
        }
        EXPECT_GT (peak, 0.0f) << c.what << ": the note still sounds";
        EXPECT_TRUE (std::isfinite (rig.engine->headPosition.load())) << c.what;
    }
}

TEST (EngineProcess, MetersAndTempoFollowTheirRules)
{
    Rig rig;
    std::vector<float> in (512, 0.0f);
    in[10] = -0.5f;
    const float* channels[] = { in.data(), nullptr };

    rig.set (P::input_gain, 6.0f);
    rig.engine->process (rig.out, channels, 2, {}, rig.transport);
    EXPECT_NEAR (rig.engine->inputLevel.load(), 0.5f * std::pow (10.0f, 0.3f), 1.0e-5f);

    std::fill (in.begin(), in.end(), 0.0f);
    rig.engine->process (rig.out, channels, 2, {}, rig.transport);
    EXPECT_NEAR (rig.engine->inputLevel.load(), 0.8f * 0.5f * std::pow (10.0f, 0.3f), 1.0e-5f);

    struct Case { double bpm; float tempo; };
    const Case cases[] = { { 90.0, 90.0f }, { 5.0, 20.0f }, { 1000.0, 400.0f },
                           { std::numeric_limits<double>::quiet_NaN(), 120.0f },
                           { std::numeric_limits<double>::infinity(), 120.0f } };
    for (const auto& c : cases)
    {
        rig.transport.bpm = c.bpm;
        rig.run (64);
        EXPECT_EQ (rig.engine->tempo.load(), c.tempo) << c.bpm;
    }
}
