// The shore listening to a folder of files that once hung or crashed the
// readers: a long chain of Ogg streams, a chain whose later stream has fewer
// channels, and a WAV whose frame is wider than the framework's reader reads
// at once. In a child process with a time limit, as a hang there would
// never end the test program.
#include "engine/RootSample.h"
#include "shore/Shore.h"
#include "tests/OutsideFixtures.h"
#include "tests/SoundFixtures.h"
#include "tests/Waiting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <vector>

using vell::brisanca::Shore;
using vell::testkit::ChildEnd;
using vell::testkit::inChild;

namespace
{
// A 1.5 s tone as an Ogg Vorbis stream of `channels` with serial number `serial`.
juce::MemoryBlock oggTone (const juce::File& folder, int channels, int serial)
{
    const auto wav = folder.getChildFile ("tone.wav"), ogg = folder.getChildFile ("tone.ogg");
    vell::testkit::tool ({ "sox", "-R", "-n", "-r", "44100", "-c", juce::String (channels), "-b", "16", wav.getFullPathName(),
                           "synth", "1.5", "sine", juce::String (200 + serial), "gain", "-3" });
    vell::testkit::tool ({ "oggenc", "-Q", "-s", juce::String (serial), wav.getFullPathName(), "-o", ogg.getFullPathName() });
    juce::MemoryBlock bytes;
    EXPECT_TRUE (ogg.loadFileAsData (bytes));
    wav.deleteFile();
    ogg.deleteFile();
    return bytes;
}

// 300 frames of 2,000 channels of 32-bit floats: 8,000 bytes a frame.
juce::MemoryBlock wideWav()
{
    constexpr int channels = 2000, frames = 300, frameBytes = channels * 4;
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt (4 + 8 + 16 + 8 + frames * frameBytes);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (3); // IEEE float
    out.writeShort (channels);
    out.writeInt (44100);
    out.writeInt (44100 * frameBytes);
    out.writeShort (frameBytes);
    out.writeShort (32);
    out.write ("data", 4);
    out.writeInt (frames * frameBytes);
    out.writeRepeatedByte (0, (size_t) frames * frameBytes);
    return out.getMemoryBlock();
}
} // namespace

TEST (ShoreHardFiles, AFolderOfHardFilesIsHeardToTheEndAndTheShoreGoesAtOnce)
{
    const auto folder = vell::testkit::fixtureFolder ("Hard").getChildFile ("Shore");
    ASSERT_TRUE (folder.createDirectory());
    juce::MemoryOutputStream chain, mixed;

    for (int link = 0; link < 30; ++link)
        chain << oggTone (folder, 2, 1000 + link);

    mixed << oggTone (folder, 2, 1) << oggTone (folder, 1, 2);
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
    } files[] = {
        { "chain.ogg", chain.getMemoryBlock() },
        { "fewer channels.ogg", mixed.getMemoryBlock() },
        { "wide.wav", wideWav() },
    };

    for (const auto& f : files)
        ASSERT_TRUE (folder.getChildFile (f.name).replaceWithData (f.bytes.getData(), f.bytes.getSize()));

    // Each file loads or is refused, as a drop of it would.
    for (const auto& f : files)
    {
        SCOPED_TRACE (f.name);
        const auto file = folder.getChildFile (f.name);
        EXPECT_EQ (inChild ([&] { return vell::brisanca::loadRoot (file) != nullptr || ! file.hasFileExtension ("ogg"); }),
                   ChildEnd::returnedTrue);
    }

    // The shore hears every file, the two Ogg chains as stones, and goes
    // without waiting on any of them.
    EXPECT_EQ (inChild ([&]
    {
        auto shore = std::make_unique<Shore>();
        shore->setFolder (folder, false);

        if (! vell::testkit::waitUntil ([&] { return shore->done.load(); }, 60.0))
            return false;

        const auto stones = shore->getStones();
        const bool heard = shore->listened.load() == 3 && stones.size() == 2;
        auto gone = std::async (std::launch::async, [&] { shore.reset(); });
        return heard && gone.wait_for (std::chrono::seconds (10)) == std::future_status::ready;
    }), ChildEnd::returnedTrue);
}
