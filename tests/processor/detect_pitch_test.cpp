// Root-key detection on sounds of known pitch at the usual sample rates, the
// region it reads, and the sounds it must refuse.

#include "processor/DetectPitch.h"
#include "tests/PitchSounds.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
constexpr double rates[] { 44100.0, 48000.0, 96000.0 };
} // namespace

TEST (DetectPitch, FindsThePitchOfTonesAtEveryRate)
{
    struct Case
    {
        const char* what;
        double midi;
        int harmonics;
    };
    const Case cases[] {
        { "440 Hz sine", 69.0, 1 },
        { "ten harmonics at 110 Hz", 45.0, 10 },
        { "a tone 30 cents above C4", 60.3, 1 },
        { "a low tone at 55 Hz", 33.0, 4 },
    };

    for (double rate : rates)
        for (const auto& c : cases)
            EXPECT_NEAR (detectPitch (*toneSound (rate, 1.5, c.midi, c.harmonics), 0.0, 1.0), c.midi, 0.05)
                << c.what << " at " << rate;
}

TEST (DetectPitch, ReadsOnlyTheRegionBetweenStartAndEndInEitherOrder)
{
    for (double rate : rates)
    {
        // Four seconds rising from 220 to 440 Hz, evenly in pitch.
        const auto slide = pitchedSound (rate, 4.0, [] (double t) { return 57.0 + 3.0 * t; });

        const double first = detectPitch (*slide, 0.0, 0.2);
        EXPECT_GE (first, 57.0) << rate;
        EXPECT_LE (first, 59.4) << rate;

        const double last = detectPitch (*slide, 0.8, 1.0);
        EXPECT_GE (last, 66.6) << rate;
        EXPECT_LE (last, 69.0) << rate;

        const double forward = detectPitch (*slide, 0.2, 0.8);
        EXPECT_GT (forward, 0.0);
        EXPECT_EQ (detectPitch (*slide, 0.8, 0.2), forward) << rate;
    }
}

TEST (DetectPitch, RefusesShortRegionsSilenceAndNoise)
{
    // At 44.1 kHz a region needs 1102 + 4096 samples, and two windows to vote.
    auto shortTone = toneSound (44100.0, 1.0, 69.0);
    shortTone->samples.resize (5197);
    EXPECT_EQ (detectPitch (*shortTone, 0.0, 1.0), -1.0);

    auto twoWindows = toneSound (44100.0, 1.0, 69.0);
    twoWindows->samples.resize (5198 + 2048);
    EXPECT_NEAR (detectPitch (*twoWindows, 0.0, 1.0), 69.0, 0.05);
    EXPECT_EQ (detectPitch (*twoWindows, 0.0, 0.99), -1.0); // one window short

    for (double rate : rates)
    {
        EXPECT_EQ (detectPitch (*noiseSound (rate, 2.0, 0.0f), 0.0, 1.0), -1.0) << "silence at " << rate;
        EXPECT_EQ (detectPitch (*noiseSound (rate, 2.0), 0.0, 1.0), -1.0) << "noise at " << rate;
    }

    // A tone too quiet in every window, an empty sound and one without a rate.
    auto quiet = toneSound (44100.0, 1.0, 69.0);
    for (auto& s : quiet->samples)
        s *= 1.0e-4f;
    EXPECT_EQ (detectPitch (*quiet, 0.0, 1.0), -1.0);
    EXPECT_EQ (detectPitch (RootSample {}, 0.0, 1.0), -1.0);
    auto noRate = toneSound (44100.0, 1.0, 69.0);
    noRate->sampleRate = 0.0;
    EXPECT_EQ (detectPitch (*noRate, 0.0, 1.0), -1.0);
}

TEST (DetectPitch, NeedsEnoughEstimatesAndTakesTheUpperMedian)
{
    EXPECT_EQ (pitchFromEstimates (12, { 60.0, 60.1, 60.2, 60.3, 60.4 }), -1.0);
    EXPECT_EQ (pitchFromEstimates (12, { 60.5, 60.0, 60.1, 60.4, 60.2, 60.3 }), 60.3);
    EXPECT_EQ (pitchFromEstimates (5, { 62.0, 61.0 }), 62.0);
    EXPECT_EQ (pitchFromEstimates (5, { 61.0 }), -1.0);
    EXPECT_EQ (pitchFromEstimates (1, { 61.0 }), -1.0);
    EXPECT_EQ (pitchFromEstimates (3, { 64.0, 61.0, 62.0 }), 62.0);
}
