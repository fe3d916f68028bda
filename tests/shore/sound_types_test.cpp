// Sound types from the words of a name and from the sound itself.
#include "shore/SoundTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using vell::SoundType;

// The table fixes which word wins when a name has several: "kick loop" is a loop, but "snare roll"
// a snare and "bass pad" a bass. Some words also count inside a longer one, as in "sidekick",
// while others such as "top" must stand alone. The literal "\xc3\x9c" "bd" is split because b and
// d are hex digits and would otherwise be read as part of the escape.
TEST (SoundTypes, WordsOfANameGiveItsType)
{
    const struct
    {
        const char* name;
        int type;
    } cases[] = {
        { "", SoundType::none },
        { "1234", SoundType::none },
        { "Kick_01", SoundType::kick },
        { "120bpm", SoundType::loop },
        { "808", SoundType::bass },
        { "Closed HH", SoundType::hat },
        { "Stopwatch", SoundType::none }, // "top" only as a whole word
        { "tops", SoundType::loop },
        { "MyKick", SoundType::kick },
        { "MYKICK", SoundType::kick },
        { "kick loop", SoundType::loop },
        { "bassdrum", SoundType::kick },
        { "snare roll", SoundType::snare },
        { "bass pad", SoundType::bass },
        { "string pad", SoundType::pad },
        { "Ambience", SoundType::texture },
        { "Hi-Hat", SoundType::hat },
        { "sidekick", SoundType::kick },
        { "VoxChop", SoundType::vox },   // a capital after a small letter starts a word
        { "VOXCHOP", SoundType::none },  // one word, and "vox" is only a whole word
        { "BD909", SoundType::kick },    // digits after letters start a word
        { "Rhodes EP", SoundType::keys },
        { "Ch 01", SoundType::hat },
        { "Chant", SoundType::vox },
        { "Tom", SoundType::tom },
        { "Ride 2", SoundType::cymbal },
        { "\xc3\x9c" "bd", SoundType::kick }, // a letter outside ASCII ends a word
        { "Whoosh Down", SoundType::fx },
    };

    // The names are decoded as UTF-8 because one holds a two-byte letter; juce::String's plain
    // char constructor expects ASCII.
    for (const auto& c : cases)
        EXPECT_EQ (vell::typeFromWords (juce::String::fromUTF8 (c.name)), c.type) << c.name;
}

TEST (SoundTypes, EveryTypeHasItsWord)
{
    EXPECT_EQ (vell::typeName (SoundType::none), "");
    EXPECT_EQ (vell::typeName (SoundType::kick), "KICK");
    EXPECT_EQ (vell::typeName (SoundType::fx), "FX");
    EXPECT_EQ (vell::typeName (SoundType::texture), "TEXTURE");
    // Values outside the table, below it at -1 or at count just past its end, must give an empty
    // word and not read beyond the table.
    EXPECT_EQ (vell::typeName (-1), "");
    EXPECT_EQ (vell::typeName (SoundType::count), "");
}

namespace
{
constexpr double rate = 44100.0;
constexpr double twoPi = 6.283185307179586;

// The signal gets both the time t and the sample index k, since tones are written in seconds while
// the noise is a function of the index. The length is cut to whole samples: 0.4 s gives 17640.
std::vector<float> render (double seconds, const std::function<float (double t, int k)>& signal)
{
    std::vector<float> x ((size_t) (seconds * rate));
    for (size_t k = 0; k < x.size(); ++k)
        x[k] = signal ((double) k / rate, (int) k);
    return x;
}

float noise (int k)
{
    // A fixed white noise in -0.5..0.5, the same on every run.
    juce::uint32 h = (juce::uint32) k * 2654435761u + 12345u;
    // The shifts carry high bits down, because the result is taken from the low 24 bits, where
    // plain multiples of k would show a pattern. Unsigned arithmetic wraps by definition, so large
    // k is fine.
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    // 24 bits fit a float exactly, so the quotient runs from 0 to 1 and the result from -0.5 to
    // 0.5, both ends included.
    return (float) (h & 0xffffff) / (float) 0xffffff - 0.5f;
}
} // namespace

TEST (SoundTypes, TheSoundItselfGivesTheTypeWhenNoWordDoes)
{
    const struct
    {
        const char* what;
        std::vector<float> samples;
        // The length is passed apart from the samples and may exceed them: the rising tone renders
        // 2 s but is declared as 3 s long.
        float seconds;
        int type;
    } cases[] = {
        { "silence", render (1.0, [] (double, int) { return 0.0f; }), 1.0f, SoundType::none },
        { "noise below the silence level", render (1.0, [] (double, int k) { return noise (k) * 1.5e-4f; }), 1.0f,
          SoundType::none },
        { "2 s of steady white noise", render (2.0, [] (double, int k) { return noise (k); }), 2.0f, SoundType::fx },
        { "a falling 55 Hz thump", render (0.4, [] (double t, int) { return (float) (std::sin (twoPi * 55.0 * t) * std::exp (-t / 0.1)); }),
          0.4f, SoundType::kick },
        { "a short noise burst", render (0.2, [] (double t, int k) { return noise (k) * (float) std::exp (-t / 0.04); }),
          0.2f, SoundType::hat },
        { "a long noise burst", render (1.1, [] (double t, int k) { return noise (k) * (float) std::exp (-t / 0.3); }),
          1.1f, SoundType::cymbal },
        { "clicks every quarter second",
          render (2.0, [] (double t, int) {
              // Each click is 5 ms of 1000 Hz, five full cycles, so it starts and ends near zero.
              // 2 s hold eight of them, evenly spaced.
              const double inClick = std::fmod (t, 0.25);
              return inClick < 0.005 ? (float) std::sin (twoPi * 1000.0 * inClick) : 0.0f;
          }),
          2.0f, SoundType::loop },
        { "a slowly rising 220 Hz tone", render (2.0, [] (double t, int) { return (float) (std::min (t / 0.5, 1.0) * std::sin (twoPi * 220.0 * t)); }),
          3.0f, SoundType::pad },
        { "a steady 55 Hz tone", render (2.0, [] (double t, int) { return (float) (0.8 * std::sin (twoPi * 55.0 * t)); }), 2.0f,
          SoundType::bass },
    };

    for (const auto& c : cases)
        EXPECT_EQ (vell::typeFromSound (c.samples.data(), (int) c.samples.size(), rate, c.seconds), c.type) << c.what;

    // With a null pointer and a count of 0 the function must return before it reads a sample.
    EXPECT_EQ (vell::typeFromSound (nullptr, 0, rate, 0.0f), SoundType::none);
}
