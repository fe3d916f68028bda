#include "processor/TempoAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vell::brisanca;

namespace
{
constexpr double rate = 48000.0;
constexpr int hop = 480; // 10 ms frames at 48 kHz

RootSamplePtr namedSound (std::vector<float> samples, const juce::String& name, const juce::File& file = {})
{
    auto sound = std::make_shared<RootSample>();
    sound->samples = std::move (samples);
    sound->sampleRate = rate;
    sound->name = name;
    sound->file = file;
    return sound;
}

std::vector<float> silence (double seconds)
{
    return std::vector<float> ((size_t) std::llround (seconds * rate), 0.0f);
}

// Single-sample clicks on silence.
std::vector<float> clicks (double seconds, std::initializer_list<size_t> at)
{
    auto x = silence (seconds);
    for (auto i : at)
        x[i] = 1.0f;
    return x;
}

// Where an onset found in a frame is placed: half a frame before the frame starts.
float framePosition (int frame, size_t numSamples)
{
    return (float) (std::max (0, hop * frame - hop / 2)) / (float) numSamples;
}
} // namespace

TEST (TempoAnalysis, NoSoundGivesAnEmptyAnalysis)
{
    // A sound whose rate is not a positive number has no length to measure.
    auto noRate = std::make_shared<RootSample>();
    noRate->samples = clicks (1.0, { 100, 12100, 24100 });
    noRate->name = "Loop 120 bpm";

    for (const auto& sound : { RootSamplePtr(), namedSound ({}, "Loop 120 bpm"), RootSamplePtr (noRate) })
    {
        const auto info = analyseTempo (sound, 120.0f);
        ASSERT_NE (info, nullptr);
        EXPECT_EQ (info->beats, 0.0);
        EXPECT_FALSE (info->rhythmic);
        EXPECT_TRUE (info->onsets.empty());
    }
}

TEST (TempoAnalysis, BeatsFromNameOrHostTempo)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    struct Case
    {
        const char* name;
        double seconds;
        float hostTempo;
        double beats;
    };

    const Case cases[] = {
        { "Kick Loop 128 BPM", 3.75, 120.0f, 8.0 },
        { "Drum Loop 120bpm", 2.0, 60.0f, 4.0 },       // the host alone would say 3
        { "Break_90BPM_v2", 4.0, 120.0f, 6.0 },
        { "Pad 92.5 bpm", 4.0, 120.0f, 6.25 },         // quarter-beat steps: 24.67 quarters round to 25
        { "120 bpm 90 bpm", 2.0, 60.0f, 4.0 },         // the first "bpm" wins
        { "loop 140 bpm 100", 3.0, 120.0f, 7.0 },      // the number before is preferred
        { "bpm 300 texture", 1.0, 120.0f, 5.0 },
        { "bpm 301 texture", 2.0, 120.0f, 4.0 },       // out of range: host tempo decides
        { "Caf\xc3\xa9 100bpm", 3.0, 120.0f, 5.0 },    // non-ASCII letters only separate
        // No tempo in the name: closest count to the host tempo.
        { "Texture", 2.0, 120.0f, 4.0 },               // 3: 0.665, 4: 0, 6: 0.835
        { "Texture", 2.0, 90.0f, 3.0 },                // 3: 0.25, 4: 0.415
        { "Texture", 2.0, 100.0f, 4.0 },               // 3: 0.152 + 0.25 loses to 4: 0.263
        { "Texture", 0.3, 120.0f, 1.0 },               // no count in 70..180: round(120 x 0.3 / 60), at least 1
        { "Texture", 0.25, 120.0f, 1.0 },              // the shortest sound with a length
        { "Texture", 60.0, 20.0f, 40.0 },              // reference raised to 40
        { "Texture", 60.0, nan, 40.0 },
        { "Texture", 60.0, 400.0f, 300.0 },            // reference lowered to 300
        { "Texture", 60.0, 97.0f, 97.0 },
        // Too short for a length in beats, whatever the name says.
        { "Loop 120 bpm", 0.2, 120.0f, 0.0 },
        { "Texture", 0.2, 120.0f, 0.0 },
    };

    for (const auto& c : cases)
    {
        const auto info = analyseTempo (namedSound (silence (c.seconds), juce::String::fromUTF8 (c.name)), c.hostTempo);
        EXPECT_EQ (info->beats, c.beats) << c.name << ", " << c.seconds << " s at " << c.hostTempo;
    }
}

TEST (TempoAnalysis, TempoFromNameReadsBytesTheSameEverywhere)
{
    struct Case
    {
        std::string_view name;
        std::optional<double> tempo;
    };

    const Case cases[] = {
        { "Drum Loop 120bpm", 120.0 },
        { "Break_90BPM_v2", 90.0 },
        { "Pad 92.5 bpm", 92.5 },
        { "120.5.7 bpm", 120.5 },                  // the number at the token's start
        { "bpm 40", 40.0 },
        { "39.9 bpm", std::nullopt },
        { "v2 bpm 100", 100.0 },                   // "2" is no tempo, so the number after counts
        { "BPM120", 120.0 },
        { ". bpm", std::nullopt },
        { "bpm.120", std::nullopt },               // one token, not "bpm"
        { "120 bpms", std::nullopt },
        { "", std::nullopt },
        // Only ASCII letters are letters, whatever the locale.
        { "\xc3\x89" "bpm 120", 120.0 },           // a UTF-8 capital E acute does not join "bpm"
        { "\xe9" "bpm 125", 125.0 },               // a Latin-1 byte, invalid UTF-8
        { "12\xff" "0 bpm", std::nullopt },        // an invalid byte splits the number
        { "130 bpm\xc3", 130.0 },                  // a sequence cut short at the end
        { "\xc1\xa2pm 120", std::nullopt },        // an overlong "b" is invalid, not a letter
        { "\xef\xbc\x91\xef\xbc\x92\xef\xbc\x90 bpm", std::nullopt }, // full-width digits are not digits
    };

    for (const auto& c : cases)
        EXPECT_EQ (tempoFromName (c.name), c.tempo) << c.name;
}

TEST (TempoAnalysis, ExistingFileNameComesBeforeDisplayName)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto file = home.getChildFile ("Kick Loop 128 BPM.wav");
    ASSERT_TRUE (file.replaceWithText ("not really audio"));
    const auto folder = home.getChildFile ("Kick Loop 128 BPM");
    ASSERT_TRUE (folder.createDirectory());

    // 3.75 s: 8 beats at 128 BPM, 6 beats at 96 BPM.
    const auto beatsFor = [] (const juce::File& f)
    { return analyseTempo (namedSound (silence (3.75), "Loop 96 bpm", f), 60.0f)->beats; };

    EXPECT_EQ (beatsFor (file), 8.0);
    EXPECT_EQ (beatsFor (home.getChildFile ("Gone 128 BPM.wav")), 6.0);
    EXPECT_EQ (beatsFor (folder), 6.0);
    EXPECT_EQ (beatsFor (juce::File()), 6.0);
}

TEST (TempoAnalysis, OnsetsAreFrameFractionsInTimeOrder)
{
    // A click at the very start and one every 0.25 s after it, each 100 samples into its frame.
    const auto x = clicks (2.0, { 0, 12100, 24100, 36100, 48100, 60100, 72100, 84100 });
    const auto info = analyseTempo (namedSound (x, "Texture"), 120.0f);

    ASSERT_EQ (info->onsets.size(), 8u);
    EXPECT_EQ (info->onsets[0], 0.0f);

    for (int k = 1; k < 8; ++k)
        EXPECT_FLOAT_EQ (info->onsets[(size_t) k], framePosition (25 * k, x.size())) << k;

    EXPECT_TRUE (info->rhythmic);
}

TEST (TempoAnalysis, OnsetsKeepTheirSpacing)
{
    // Two clicks 5 ms apart land in neighbouring frames and give one onset;
    // onsets closer than 7 frames merge into the first.
    struct Case
    {
        size_t first, second;
        std::vector<int> frames;
    };

    const Case cases[] = {
        { 4700, 4940, { 9 } },                 // 5 ms apart, frames 9 and 10
        { 4810, 4810 + 6 * hop, { 10 } },      // 6 frames apart
        { 4810, 4810 + 7 * hop, { 10, 17 } },  // 7 frames apart
    };

    for (const auto& c : cases)
    {
        const auto x = clicks (1.0, { c.first, c.second });
        const auto info = analyseTempo (namedSound (x, "Texture"), 120.0f);

        std::vector<float> expected;
        for (auto f : c.frames)
            expected.push_back (framePosition (f, x.size()));

        EXPECT_EQ (info->onsets, expected) << c.first << " and " << c.second;
        EXPECT_FALSE (info->rhythmic);
    }
}

TEST (TempoAnalysis, SteadyOrSilentSoundsAreNotRhythmic)
{
    // White noise starts once and then never rises above its own floor.
    auto noise = silence (2.0);
    uint32_t seed = 1402;
    for (auto& s : noise)
    {
        seed = seed * 1664525u + 1013904223u;
        s = (float) (seed >> 8) / (float) (1u << 24) - 0.5f;
    }

    const auto noisy = analyseTempo (namedSound (noise, "Texture"), 120.0f);
    EXPECT_EQ (noisy->onsets, std::vector<float> { 0.0f });
    EXPECT_FALSE (noisy->rhythmic);

    const auto quiet = analyseTempo (namedSound (silence (2.0), "Texture"), 120.0f);
    EXPECT_TRUE (quiet->onsets.empty());
    EXPECT_FALSE (quiet->rhythmic);
}

TEST (TempoAnalysis, RhythmicNeedsThreeOnsetsAndOnePointTwoPerSecond)
{
    struct Case
    {
        double seconds;
        std::initializer_list<size_t> at;
        bool rhythmic;
    };

    const Case cases[] = {
        { 1.0, { 100, 24100 }, false },                 // 2 per second but only 2 onsets
        { 2.5, { 100, 48100, 96100 }, true },           // exactly 1.2 per second
        { 3.0, { 100, 48100, 96100 }, false },          // 1 per second
        { 1.0, { 100, 12100, 24100, 36100 }, true },
    };

    for (const auto& c : cases)
    {
        const auto info = analyseTempo (namedSound (clicks (c.seconds, c.at), "Texture"), 120.0f);
        EXPECT_EQ (info->onsets.size(), c.at.size()) << c.seconds;
        EXPECT_EQ (info->rhythmic, c.rhythmic) << c.seconds << " s, " << c.at.size() << " clicks";
    }
}

TEST (TempoAnalysis, ShortSoundsStillHaveOnsets)
{
    // Too short for beats, long enough for onsets.
    const auto shortLoop = analyseTempo (namedSound (clicks (0.2, { 100, 4900 }), "Loop 120 bpm"), 120.0f);
    EXPECT_EQ (shortLoop->beats, 0.0);
    EXPECT_EQ (shortLoop->onsets.size(), 2u);

    // Below 64 samples there are no onsets; at 64 the one frame is shorter than a hop.
    std::vector<float> tiny (63, 0.0f);
    tiny[10] = 1.0f;
    EXPECT_TRUE (analyseTempo (namedSound (tiny, "Texture"), 120.0f)->onsets.empty());
    tiny.push_back (0.0f);
    EXPECT_EQ (analyseTempo (namedSound (tiny, "Texture"), 120.0f)->onsets, std::vector<float> { 0.0f });
}

TEST (TempoAnalysis, SameSoundSameResult)
{
    const auto sound = namedSound (clicks (2.0, { 100, 24100, 48100, 72100 }), "Loop 100 bpm");
    const auto a = analyseTempo (sound, 120.0f);
    const auto b = analyseTempo (sound, 120.0f);
    EXPECT_EQ (a->beats, b->beats);
    EXPECT_EQ (a->rhythmic, b->rhythmic);
    EXPECT_EQ (a->onsets, b->onsets);
}
