#include "engine/fx/Vocoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace
{
constexpr double pi = 3.141592653589793;

// Full-scale uniform noise, repeatable.
struct Noise64
{
    std::uint64_t state = 12345;
    float next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<float> (static_cast<std::uint32_t> (state >> 32)) / 2147483648.0f - 1.0f;
    }
};

// The engine's side of the vocoder for one block: voices, input, carrier and
// the state the engine keeps between blocks.
struct Rig
{
    explicit Rig (int blockSize, double rate = 44100.0)
        : n (blockSize), left (n), right (n), inL (n), inR (n), modulator (n), carrierL (n), carrierR (n)
    {
        vocoder.prepare (rate);
        vocoder.reset();
        params.mix = 1.0f;
    }

    void run()
    {
        inputs[0] = inL.data();
        inputs[1] = inR.data();
        vell::Vocoder::Block b;
        b.left = left.data();
        b.right = right.data();
        b.numSamples = n;
        b.input = inputs;
        b.numInputs = 2;
        b.sound = sound.empty() ? nullptr : sound.data();
        b.soundLength = static_cast<int> (sound.size());
        b.soundRate = 44100.0;
        b.headPosition = head;
        b.modulator = modulator.data();
        b.carrierLeft = carrierL.data();
        b.carrierRight = carrierR.data();
        b.soundReadPosition = &soundReadPosition;
        b.whisperSeed = &whisperSeed;
        b.fadeGain = &fadeGain;
        b.fadeStep = 1.0f / std::max (1.0f, 0.02f * static_cast<float> (vocoder.getSampleRate()));
        vocoder.process (params, b);
    }

    // Voices, input and (for SYNTH) the carrier the voices would add: full-scale noise.
    void fillNoise (Noise64& noise)
    {
        for (int i = 0; i < n; ++i)
        {
            left[i] = noise.next();
            right[i] = noise.next();
            inL[i] = noise.next();
            inR[i] = noise.next();
            carrierL[i] = noise.next();
            carrierR[i] = noise.next();
        }
    }

    void fillSine (double frequency, int blockIndex)
    {
        const double rate = vocoder.getSampleRate();
        for (int i = 0; i < n; ++i)
        {
            const auto t = static_cast<double> (blockIndex * n + i);
            inL[i] = inR[i] = static_cast<float> (0.5 * std::sin (2.0 * pi * frequency * t / rate));
        }
    }

    int n;
    std::vector<float> left, right, inL, inR, modulator, carrierL, carrierR, sound;
    const float* inputs[2] {};
    float head = 0.0f;
    double soundReadPosition = 0.0;
    std::uint64_t whisperSeed = 0x77;
    float fadeGain = 1.0f;
    vell::Vocoder::Params params;
    vell::Vocoder vocoder;
};

// Magnitude of a section's response at f Hz.
double magnitudeAt (const vell::Vocoder::Biquad& f, double frequency, double rate)
{
    const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * frequency / rate);
    const std::complex<double> z2 = z1 * z1;
    const double b0 = f.b0, b1 = f.b1, b2 = f.b2, a1 = f.a1, a2 = f.a2;
    return std::abs ((b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2));
}

bool allSamplesFinite (const std::vector<float>& v)
{
    return std::all_of (v.begin(), v.end(), [] (float x) { return std::isfinite (x); });
}
} // namespace

TEST (Vocoder, MixZeroLeavesVoicesAndStateAlone)
{
    Rig rig (256);
    rig.params.carrier = 2.0f;
    Noise64 noise;
    rig.fillSine (1000.0, 0);
    for (int i = 0; i < rig.n; ++i)
        rig.left[i] = rig.right[i] = noise.next();
    rig.run();

    std::vector<float> levels;
    for (auto& l : rig.vocoder.bandLevels)
        levels.push_back (l.load());
    ASSERT_GT (*std::max_element (levels.begin(), levels.end()), 0.0f);

    // Mix 0, switch off: nothing may move, not even the fade.
    rig.params.mix = 0.0f;
    rig.params.on = 0.0f;
    EXPECT_FALSE (vell::Vocoder::playsSynthCarrier (rig.params));
    rig.fillSine (1000.0, 1);
    for (int i = 0; i < rig.n; ++i)
        rig.left[i] = rig.right[i] = noise.next();
    const auto voicesL = rig.left;
    const auto voicesR = rig.right;
    const double position = rig.soundReadPosition;
    const auto seed = rig.whisperSeed;
    rig.run();

    EXPECT_EQ (rig.left, voicesL);
    EXPECT_EQ (rig.right, voicesR);
    EXPECT_EQ (rig.fadeGain, 1.0f);
    EXPECT_EQ (rig.whisperSeed, seed);
    EXPECT_EQ (rig.soundReadPosition, position);
    for (int i = 0; i < vell::Vocoder::maxBands; ++i)
        EXPECT_EQ (rig.vocoder.bandLevels[i].load(), levels[(size_t) i]) << "band " << i;
}

TEST (Vocoder, SynthCarrierOnlyWhileMixIsUp)
{
    vell::Vocoder::Params p;
    p.mix = 0.5f;
    p.carrier = 1.0f;
    EXPECT_TRUE (vell::Vocoder::playsSynthCarrier (p));
    p.carrier = 1.9f; // truncated
    EXPECT_TRUE (vell::Vocoder::playsSynthCarrier (p));
    p.carrier = 2.0f;
    EXPECT_FALSE (vell::Vocoder::playsSynthCarrier (p));
    p.carrier = 1.0f;
    p.mix = 0.0f;
    EXPECT_FALSE (vell::Vocoder::playsSynthCarrier (p));
}

TEST (Vocoder, TwentyBandsSpanOneHundredHertzToEightKilohertz)
{
    const double rate = 48000.0;
    Rig rig (64, rate);
    rig.params.bands = 20.0f;
    rig.run();
    ASSERT_EQ (rig.vocoder.getBandCount(), 20);

    EXPECT_NEAR (vell::Vocoder::bandCentre (0, 20), 90.0 * std::pow (100.0, 0.025), 0.01);
    EXPECT_NEAR (vell::Vocoder::bandCentre (0, 20), 101.0, 0.1);
    EXPECT_NEAR (vell::Vocoder::bandCentre (19, 20), 8021.0, 1.0);

    // Each band passes its own centre at unity and is lower either side; with
    // no formant shift analysis and carrier bands coincide.
    for (int i = 0; i < 20; ++i)
    {
        const double centre = vell::Vocoder::bandCentre (i, 20);
        if (i > 0)
        {
            EXPECT_GT (centre, vell::Vocoder::bandCentre (i - 1, 20));
        }
        for (const auto* f : { &rig.vocoder.getAnalysis (i), &rig.vocoder.getCarrierFilter (i) })
        {
            EXPECT_NEAR (magnitudeAt (*f, centre, rate), 1.0, 1.0e-3) << "band " << i;
            EXPECT_LT (magnitudeAt (*f, centre * 1.1, rate), 0.99) << "band " << i;
            EXPECT_LT (magnitudeAt (*f, centre / 1.1, rate), 0.99) << "band " << i;
        }
    }

    // A formant shift of +12 st moves the analysis bands an octave down.
    rig.params.formant = 12.0f;
    rig.run();
    EXPECT_NEAR (magnitudeAt (rig.vocoder.getAnalysis (10), vell::Vocoder::bandCentre (10, 20) / 2.0, rate), 1.0, 1.0e-3);
    EXPECT_NEAR (magnitudeAt (rig.vocoder.getCarrierFilter (10), vell::Vocoder::bandCentre (10, 20), rate), 1.0, 1.0e-3);
}

TEST (Vocoder, SineModulatorLightsItsOwnBand)
{
    Rig rig (512);
    rig.params.bands = 20.0f;
    rig.params.carrier = 2.0f; // WHISPER
    const int band = 12;
    const double frequency = vell::Vocoder::bandCentre (band, 20);
    for (int b = 0; b < 20; ++b)
    {
        rig.fillSine (frequency, b);
        rig.run();
    }
    int loudest = 0;
    for (int i = 1; i < 20; ++i)
        if (rig.vocoder.bandLevels[i].load() > rig.vocoder.bandLevels[loudest].load())
            loudest = i;
    EXPECT_EQ (loudest, band);
    for (int i = 20; i < vell::Vocoder::maxBands; ++i)
        EXPECT_EQ (rig.vocoder.bandLevels[i].load(), 0.0f);
}

TEST (Vocoder, BandsAboveNyquistLimitAreCappedAtLowRates)
{
    const double rate = 16000.0;
    Rig rig (64, rate);
    rig.params.bands = 32.0f;
    rig.run();
    ASSERT_EQ (rig.vocoder.getBandCount(), 32);

    int capped = 0;
    for (int i = 0; i < 32; ++i)
    {
        const double centre = vell::Vocoder::bandCentre (i, 32);
        const double expected = std::min (centre, 7200.0);
        capped += centre > 7200.0 ? 1 : 0;
        EXPECT_NEAR (magnitudeAt (rig.vocoder.getAnalysis (i), expected, rate), 1.0, 1.0e-3) << "band " << i;
        EXPECT_NEAR (magnitudeAt (rig.vocoder.getCarrierFilter (i), expected, rate), 1.0, 1.0e-3) << "band " << i;
    }
    EXPECT_GT (capped, 1);

    // A rate of 0 counts as 44100.
    vell::Vocoder v;
    v.prepare (0.0);
    EXPECT_EQ (v.getSampleRate(), 44100.0);
}

TEST (Vocoder, BadSamplesNeverReachTheOutput)
{
    Rig rig (256);
    rig.params.carrier = 0.0f; // GRAINS: the voices are the carrier
    Noise64 noise;

    // Non-finite input samples are a silent modulator.
    rig.fillNoise (noise);
    for (int i = 0; i < rig.n; i += 3)
        rig.inL[i] = std::numeric_limits<float>::quiet_NaN();
    rig.inR[7] = std::numeric_limits<float>::infinity();
    rig.run();
    EXPECT_TRUE (allSamplesFinite (rig.left));
    EXPECT_TRUE (allSamplesFinite (rig.right));
    EXPECT_EQ (rig.modulator[0], 0.0f);
    EXPECT_EQ (rig.modulator[7], 0.0f);

    // A NaN in the carrier poisons the band filters for the rest of its
    // block (the wet signal is zeroed there) ...
    rig.fillNoise (noise);
    rig.left[10] = std::numeric_limits<float>::quiet_NaN();
    rig.run();
    for (int i = 11; i < rig.n; ++i)
        ASSERT_TRUE (std::isfinite (rig.left[i]));

    // ... and the next block starts afresh and sounds again.
    float peak = 0.0f;
    for (int b = 0; b < 4; ++b)
    {
        rig.fillNoise (noise);
        rig.run();
        ASSERT_TRUE (allSamplesFinite (rig.left) && allSamplesFinite (rig.right));
        for (float x : rig.left)
            peak = std::max (peak, std::abs (x));
    }
    EXPECT_GT (peak, 0.01f);
}

TEST (Vocoder, SwitchOffFadesTheWetPartOutOverTwentyMilliseconds)
{
    Rig rig (480, 48000.0); // 960 samples of fade = two blocks
    rig.params.carrier = 2.0f;
    Noise64 noise;
    rig.params.on = 0.0f;
    rig.fillSine (500.0, 0);
    rig.run();
    EXPECT_NEAR (rig.fadeGain, 0.5f, 1.0e-4f);
    rig.fillSine (500.0, 1);
    rig.run();
    EXPECT_NEAR (rig.fadeGain, 0.0f, 1.0e-5f);

    // Faded out: the voices pass as they are while the bands keep listening.
    rig.fillSine (500.0, 2);
    for (int i = 0; i < rig.n; ++i)
        rig.left[i] = rig.right[i] = noise.next();
    const auto voices = rig.left;
    rig.run();
    EXPECT_EQ (rig.left, voices);
    EXPECT_GT (rig.vocoder.bandLevels[7].load(), 0.1f);
}

TEST (Vocoder, SoundModulator)
{
    Rig rig (128);
    rig.params.mix = 0.5f;
    rig.params.modulator = 1.0f; // SOUND
    rig.params.carrier = 0.0f;
    Noise64 noise;

    // Without a wall sound the modulator is silent: the voices are only turned down.
    rig.fillNoise (noise);
    const auto voices = rig.left;
    rig.run();
    for (int i = 0; i < rig.n; ++i)
        ASSERT_FLOAT_EQ (rig.left[i], voices[(size_t) i] * 0.5f);

    // A sound shorter than the stored position restarts at the read head.
    rig.sound.resize (1000);
    for (size_t i = 0; i < rig.sound.size(); ++i)
        rig.sound[i] = static_cast<float> (i) / 1000.0f;
    rig.soundReadPosition = 5000.0;
    rig.head = 0.5f;
    rig.run();
    EXPECT_FLOAT_EQ (rig.modulator[0], 0.5f);
    EXPECT_DOUBLE_EQ (rig.soundReadPosition, 500.0 + rig.n);

    // The read wraps around the end of the sound, and a head at the very end
    // does not read past it.
    rig.soundReadPosition = -1.0;
    rig.head = 1.0f;
    rig.run();
    EXPECT_EQ (rig.modulator[0], rig.sound[0]);
    for (int b = 0; b < 10; ++b)
    {
        rig.run();
        ASSERT_GE (rig.soundReadPosition, 0.0);
        ASSERT_LT (rig.soundReadPosition, 1000.0);
    }
}

// Each knob alone at its minimum and its maximum, then all at their maximum:
// 10 s of full-scale noise in every signal, every sample finite.
TEST (Vocoder, FiniteAtTheExtremes)
{
    using Params = vell::Vocoder::Params;
    struct Row
    {
        const char* name;
        float Params::*field;
        float min, max;
    };
    const Row rows[] = {
        { "mix", &Params::mix, 0.0f, 1.0f },
        { "modulator", &Params::modulator, 0.0f, 1.0f },
        { "carrier", &Params::carrier, 0.0f, 2.0f },
        { "bands", &Params::bands, 8.0f, 32.0f },
        { "formant", &Params::formant, -12.0f, 12.0f },
        { "attack", &Params::attack, 0.5f, 100.0f },
        { "release", &Params::release, 10.0f, 1000.0f },
        { "sibilance", &Params::sibilance, 0.0f, 1.0f },
        { "emphasis", &Params::emphasis, 0.0f, 1.0f },
        { "on", &Params::on, 0.0f, 1.0f },
        { "input gain", &Params::inputGain, -24.0f, 24.0f },
    };

    // Defaults, except that the vocoder is mixed in fully so that it runs.
    Params base;
    base.mix = 1.0f;

    struct Case
    {
        std::string name;
        Params params;
    };
    std::vector<Case> cases;
    for (const auto& row : rows)
    {
        for (const bool atMax : { false, true })
        {
            Case c { std::string (row.name) + (atMax ? " max" : " min"), base };
            c.params.*row.field = atMax ? row.max : row.min;
            cases.push_back (c);
        }
    }
    Case all { "all max", base };
    for (const auto& row : rows)
        all.params.*row.field = row.max;
    cases.push_back (all);

    const double rate = 44100.0;
    const int blockSize = 512;
    const int blocks = static_cast<int> (10.0 * rate) / blockSize;

    for (const auto& c : cases)
    {
        Rig rig (blockSize, rate);
        rig.params = c.params;
        rig.sound.resize (44100);
        Noise64 noise;
        for (auto& s : rig.sound)
            s = noise.next();

        bool finite = true;
        for (int b = 0; b < blocks && finite; ++b)
        {
            rig.fillNoise (noise);
            rig.run();
            finite = allSamplesFinite (rig.left) && allSamplesFinite (rig.right);
        }
        EXPECT_TRUE (finite) << c.name;
        for (const auto& level : rig.vocoder.bandLevels)
            EXPECT_TRUE (level.load() >= 0.0f && level.load() <= 1.0f) << c.name;
    }
}

TEST (Vocoder, FormantShiftMovesWhatLightsABandAndOnlyABandCountChangeForgetsTheEnvelopes)
{
    // Short blocks, so one block after a change shows whether the envelopes were kept.
    const int n = 16;
    const auto loudestBand = [] (const Rig& rig, int bands)
    {
        int loudest = 0;
        for (int i = 1; i < bands; ++i)
            if (rig.vocoder.bandLevels[i].load() > rig.vocoder.bandLevels[loudest].load())
                loudest = i;
        return loudest;
    };

    // A sine an octave below band 12's centre: with the formant 12 semitones up
    // the analysis bands sit an octave lower, so band 12 hears it; unshifted,
    // a band about three below does.
    for (const float formant : { 12.0f, 0.0f })
    {
        Rig rig (n);
        rig.params.bands = 20.0f;
        rig.params.carrier = 2.0f; // WHISPER
        rig.params.formant = formant;
        const double frequency = vell::Vocoder::bandCentre (12, 20) / 2.0;
        int block = 0;
        for (; block < 640; ++block)
        {
            rig.fillSine (frequency, block);
            rig.run();
        }
        EXPECT_EQ (loudestBand (rig, 20), formant > 0.0f ? 12 : 9) << "formant " << formant;

        if (formant == 0.0f)
            continue;

        // A new formant keeps the envelopes: the level carries on.
        const float settled = rig.vocoder.bandLevels[12].load();
        ASSERT_GT (settled, 0.1f);
        rig.params.formant = 11.5f;
        rig.fillSine (frequency, block++);
        rig.run();
        EXPECT_GT (rig.vocoder.bandLevels[12].load(), 0.8f * settled);

        // A new band count starts every envelope from nothing.
        rig.params.bands = 24.0f;
        rig.fillSine (frequency, block++);
        rig.run();
        ASSERT_EQ (rig.vocoder.getBandCount(), 24);
        for (int i = 0; i < 24; ++i)
            EXPECT_LT (rig.vocoder.bandLevels[i].load(), 0.3f * settled) << "band " << i;
    }
}
