// The shore listening to folders on disk: which files become stones, where
// they lie and what type they get; cancelling by folder change and on exit.
#include "shore/Shore.h"
#include "shore/SoundTypes.h"
#include "tests/OutsideFixtures.h"
#include "tests/SoundFixtures.h"
#include "tests/Waiting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <thread>

#include <sys/stat.h>

using vell::SoundType;
using vell::brisanca::Shore;

namespace
{
constexpr double rate = 44100.0;

juce::AudioBuffer<float> sound (double seconds, int channels, const std::function<float (double t, int k)>& signal)
{
    juce::AudioBuffer<float> buffer (channels, (int) (seconds * rate));
    buffer.clear();
    for (int k = 0; k < buffer.getNumSamples(); ++k)
        buffer.setSample (0, k, signal (k / rate, k));
    return buffer;
}

float tone (double t, int) { return (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * t)); }
float lowTone (double t, int) { return (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t)); }
float noise (double, int k)
{
    juce::uint32 h = (juce::uint32) k * 2654435761u + 12345u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return (float) (h & 0xffffff) / (float) 0xffffff - 0.5f;
}
float click (double t, int)
{
    const double inClick = std::fmod (t, 0.25);
    return inClick < 0.005 ? (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * inClick) : 0.0f;
}

// A folder whose own name and whose parent's name name no sound type.
juce::File quietlyNamedFolder()
{
    return vell::testkit::fixtureFolder ("Listen").getChildFile ("Shore");
}

// Waits until `condition` holds (false only on a hang).
template <typename Condition>
bool waitFor (Condition condition)
{
    return vell::testkit::waitUntil (condition);
}

// `count` short tones of 0.5 s: a folder that takes a while to listen to.
juce::File manyTones (const juce::String& name, int count)
{
    const auto folder = vell::testkit::fixtureFolder ("Listen").getChildFile (name);
    const auto buffer = sound (0.5, 1, tone);
    for (int i = 0; i < count; ++i)
        vell::testkit::writeSoundFile (folder.getChildFile ("a" + juce::String (i).paddedLeft ('0', 4) + ".wav"), buffer, rate);
    return folder;
}
} // namespace

TEST (ShoreListen, EveryReadableSoundingFileBecomesAStoneOnce)
{
    using vell::testkit::writeSoundFile;
    const auto folder = quietlyNamedFolder();

    writeSoundFile (folder.getChildFile ("tone.wav"), sound (1.0, 1, tone), rate);
    writeSoundFile (folder.getChildFile ("noise.flac"), sound (1.0, 1, noise), rate);
    writeSoundFile (folder.getChildFile ("clicks.ogg"), sound (2.0, 1, click), rate);
    writeSoundFile (folder.getChildFile ("silence.wav"), sound (1.0, 1, [] (double, int) { return 0.0f; }), rate);
    writeSoundFile (folder.getChildFile ("tiny.wav"), sound (32.0 / rate, 1, tone), rate);
    writeSoundFile (folder.getChildFile (".hidden.wav"), sound (0.3, 1, tone), rate);

    // Only the first channel is heard: a sound on the second alone is silence.
    auto stereo = sound (1.0, 2, [] (double, int) { return 0.0f; });
    for (int k = 0; k < stereo.getNumSamples(); ++k)
        stereo.setSample (1, k, tone (k / rate, k));
    writeSoundFile (folder.getChildFile ("stereo.wav"), stereo, rate);

    ASSERT_TRUE (folder.getChildFile ("corrupt.wav").replaceWithText ("RIFF\x7f\x7f\x7f\x7fWAVEfmt nothing here"));
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("not a sound"));
    ASSERT_EQ (::mkfifo (folder.getChildFile ("pipe.wav").getFullPathName().toRawUTF8(), 0600), 0);

    writeSoundFile (folder.getChildFile ("nested/deeper/Kick 01.wav"), sound (0.3, 1, lowTone), rate);
    writeSoundFile (folder.getChildFile ("Snares/sample.wav"), sound (0.3, 1, noise), rate);
    writeSoundFile (folder.getChildFile ("Hats/Open/x.wav"), sound (0.3, 1, noise), rate);
    ASSERT_TRUE (folder.createSymbolicLink (folder.getChildFile ("nested/deeper/back up"), true));

    Shore shore;
    shore.setFolder (folder, false);
    ASSERT_TRUE (waitFor ([&] { return shore.done.load(); }));

    // Candidates: every file with a sound extension, hidden ones and the FIFO
    // included (it is counted but never opened), each reached once despite
    // the loop.
    EXPECT_EQ (shore.total.load(), 12);
    EXPECT_EQ (shore.listened.load(), 12);

    const auto stones = shore.getStones();
    ASSERT_EQ (stones.size(), 7);

    const struct
    {
        const char* path;
        int type;
    } expected[] = {
        // In path order; a name's words first, then its folders', then the sound.
        { ".hidden.wav", SoundType::perc },
        { "Hats/Open/x.wav", SoundType::hat },
        { "Snares/sample.wav", SoundType::snare },
        { "clicks.ogg", SoundType::loop },
        { "nested/deeper/Kick 01.wav", SoundType::kick },
        { "noise.flac", SoundType::fx },
        { "tone.wav", SoundType::perc },
    };

    juce::Array<float> xs, ys;
    for (int i = 0; i < stones.size(); ++i)
    {
        EXPECT_EQ (stones[i].path, folder.getChildFile (expected[i].path).getFullPathName());
        EXPECT_EQ (stones[i].type, expected[i].type) << expected[i].path;
        EXPECT_GT (stones[i].brightness, 0.0f);
        EXPECT_GT (stones[i].punch, 0.0f);
        xs.add (stones[i].x);
        ys.add (stones[i].y);
    }
    EXPECT_NEAR (stones[1].seconds, 0.3f, 1.0e-4f);
    EXPECT_NEAR (stones[3].seconds, 2.0f, 1.0e-3f);

    // x and y are ranks: every place 0, 1/6 .. 1 once.
    xs.sort();
    ys.sort();
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_FLOAT_EQ (xs[i], (float) i / 6.0f);
        EXPECT_FLOAT_EQ (ys[i], (float) i / 6.0f);
    }

    // The low tone is the darkest stone (least change between samples), and
    // the clicks the punchiest.
    EXPECT_EQ (stones[4].x, 0.0f);
    EXPECT_EQ (stones[3].y, 1.0f);
}

TEST (ShoreListen, OneSoundLiesInTheMiddle)
{
    const auto folder = quietlyNamedFolder();
    vell::testkit::writeSoundFile (folder.getChildFile ("only.wav"), sound (0.5, 1, tone), rate);

    Shore shore;
    shore.setFolder (folder, false);
    ASSERT_TRUE (waitFor ([&] { return shore.done.load(); }));

    const auto stones = shore.getStones();
    ASSERT_EQ (stones.size(), 1);
    EXPECT_EQ (stones[0].x, 0.5f);
    EXPECT_EQ (stones[0].y, 0.5f);
    EXPECT_EQ (shore.nearestN (0.0f, 0.0f, 3, 0), juce::Array<int> { 0 });
    EXPECT_TRUE (shore.nearestN (0.0f, 0.0f, 3, 1u << SoundType::kick).isEmpty());
}

TEST (ShoreListen, NamesThatAreNotUtf8AreSkippedAndCounted)
{
    const auto folder = quietlyNamedFolder();
    const auto tone440 = sound (0.5, 1, tone);
    vell::testkit::writeSoundFile (folder.getChildFile ("tone.wav"), tone440, rate);

    // Real sounds under names an old archive leaves, and one in a folder so named.
    juce::MemoryBlock wav;
    const auto written = vell::testkit::writeSoundFile (folder.getChildFile ("model.wav.tmp"), tone440, rate);
    ASSERT_TRUE (written.loadFileAsData (wav));
    ASSERT_TRUE (written.deleteFile());
    const auto names = vell::testkit::namesNotUtf8 (".wav");
    for (const auto& name : names)
        ASSERT_TRUE (vell::testkit::makeRawNamedFile (folder, name, wav));
    const auto oddFolder = vell::testkit::namesNotUtf8 ("")[0];
    ASSERT_TRUE (vell::testkit::makeRawNamedFolder (folder, oddFolder));
    ASSERT_TRUE (vell::testkit::makeRawNamedFile (folder, oddFolder + "/inside.wav", wav));

    Shore shore;
    shore.setFolder (folder, false);
    ASSERT_TRUE (waitFor ([&] { return shore.done.load(); }));

    const auto stones = shore.getStones();
    ASSERT_EQ (stones.size(), 1);
    EXPECT_EQ (stones[0].path, folder.getChildFile ("tone.wav").getFullPathName());
    EXPECT_EQ (shore.skippedNames.load(), (int) names.size() + 1);

    shore.setFolder (manyTones ("Plain", 1), false);
    ASSERT_TRUE (waitFor ([&] { return shore.done.load(); }));
    EXPECT_EQ (shore.skippedNames.load(), 0) << "counted for the folder shown";
}

TEST (ShoreListen, AtMost3000FilesAreTaken)
{
    const auto folder = quietlyNamedFolder();
    for (int i = 0; i < 3001; ++i)
        ASSERT_TRUE (folder.getChildFile ("empty" + juce::String (i) + ".wav").create().wasOk());

    Shore shore;
    shore.setFolder (folder, false);
    ASSERT_TRUE (waitFor ([&] { return shore.done.load(); }));
    EXPECT_EQ (shore.total.load(), 3000);
    EXPECT_EQ (shore.listened.load(), 3000);
    EXPECT_TRUE (shore.getStones().isEmpty());
}

TEST (ShoreListen, AFolderChangeWhileListeningNeverShowsTheOldFolder)
{
    const auto before = manyTones ("Before", 300);
    const auto after = quietlyNamedFolder();
    vell::testkit::writeSoundFile (after.getChildFile ("after.wav"), sound (0.5, 1, tone), rate);

    Shore shore;
    shore.setFolder (before, false);
    ASSERT_TRUE (waitFor ([&] { return shore.listened.load() > 0; }));
    EXPECT_FALSE (shore.done.load()) << "still listening to the old folder";
    shore.setFolder (after, false);

    const auto onlyAfter = [&] {
        for (const auto& s : shore.getStones())
            if (! juce::File (s.path).isAChildOf (after))
                return false;
        return true;
    };

    while (! shore.done.load())
    {
        ASSERT_TRUE (onlyAfter());
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_TRUE (onlyAfter());
    EXPECT_EQ (shore.getStones().size(), 1);
    EXPECT_EQ (shore.total.load(), 1);
}

TEST (ShoreListen, TheMapFillsWhileListeningAndTheShoreCanGoMeanwhile)
{
    const auto folder = manyTones ("Many", 300);
    auto shore = std::make_unique<Shore>();
    const auto started = std::chrono::steady_clock::now();
    shore->setFolder (folder, false);

    // Every 40 files the stones so far are published, already spread.
    ASSERT_TRUE (waitFor ([&] { return ! shore->getStones().isEmpty(); }));
    const std::chrono::duration<double> firstStones = std::chrono::steady_clock::now() - started;
    const auto early = shore->getStones();
    EXPECT_FALSE (shore->done.load()) << "still listening when the shore goes";
    EXPECT_EQ (early.size() % 40, 0);
    EXPECT_EQ (early[0].path, folder.getChildFile ("a0000.wav").getFullPathName());
    float right = 0.0f;
    for (const auto& s : early)
        right = std::max (right, s.x);
    EXPECT_EQ (right, 1.0f);

    // The shore goes without listening to the rest: in less time than its
    // first 40 files took, where the other 260 would take six times as long
    // (times of the same run, so a busy machine slows both).
    const auto going = std::chrono::steady_clock::now();
    auto gone = std::async (std::launch::async, [&] { shore.reset(); });
    ASSERT_EQ (gone.wait_for (std::chrono::duration<double> (vell::testkit::hangWatchdogSeconds)), std::future_status::ready);
    const std::chrono::duration<double> goingTook = std::chrono::steady_clock::now() - going;
    EXPECT_LT (goingTook.count(), firstStones.count());
}
