// The shore listening to a folder of files that once hung or crashed the
// readers: a long chain of Ogg streams, a chain whose later stream has fewer
// channels, and a WAV whose frame is wider than the framework's reader reads
// at once; and the shore closed while it reads a file that takes seconds to
// read. In a child process with a time limit, as a hang there would never end
// the test program.
#include "engine/RootSample.h"
#include "shore/Shore.h"
#include "tests/OutsideFixtures.h"
#include "tests/SoundFixtures.h"
#include "tests/Waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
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

// A FLAC stream that states no length, so its reader decodes every frame to
// count them while it opens: `frames` frames of 65,535 samples of 8
// channels, each frame 36 bytes saying every sample is 1. Seconds of work
// for a file of a few hundred KB.
juce::MemoryBlock countlessFlac (int frames)
{
    juce::MemoryOutputStream out;
    out.write ("fLaC", 4);
    const juce::uint8 info[] = {
        0x80, 0, 0, 34,             // the last metadata block: the stream info, 34 bytes
        0xff, 0xff, 0xff, 0xff,     // blocks of 65,535 samples
        0, 0, 0, 0, 0, 0,           // frame sizes not known
        0x0a, 0xc4, 0x4e, 0xf0,     // 44.1 kHz, 8 channels, 16 bits, and the first bits of
        0, 0, 0, 0,                 // a length of 0: not known
    };
    out.write (info, sizeof (info));
    out.writeRepeatedByte (0, 16); // no MD5 signature

    const auto crc = [] (const std::vector<juce::uint8>& bytes, int bits, juce::uint32 polynomial)
    {
        juce::uint32 sum = 0;
        const auto top = 1u << (bits - 1), mask = (1u << bits) - 1;

        for (auto byte : bytes)
        {
            sum ^= (juce::uint32) byte << (bits - 8);

            for (int bit = 0; bit < 8; ++bit)
                sum = ((sum & top) != 0 ? (sum << 1) ^ polynomial : sum << 1) & mask;
        }

        return sum;
    };

    for (int frame = 0; frame < frames; ++frame)
    {
        // Fixed blocks, the size after the header, the rate and sample size
        // of the stream info, 8 channels apart, then the frame's number in
        // UTF-8's coding and the block size less one.
        std::vector<juce::uint8> bytes { 0xff, 0xf8, 0x70, 0x70 };

        if (frame < 0x80)
            bytes.push_back ((juce::uint8) frame);
        else if (frame < 0x800)
            bytes.insert (bytes.end(), { (juce::uint8) (0xc0 | (frame >> 6)), (juce::uint8) (0x80 | (frame & 0x3f)) });
        else
            bytes.insert (bytes.end(), { (juce::uint8) (0xe0 | (frame >> 12)), (juce::uint8) (0x80 | ((frame >> 6) & 0x3f)),
                                         (juce::uint8) (0x80 | (frame & 0x3f)) });

        bytes.insert (bytes.end(), { 0xff, 0xfe });
        bytes.push_back ((juce::uint8) crc (bytes, 8, 0x07));

        // Each channel a constant subframe of the value 1.
        for (int channel = 0; channel < 8; ++channel)
            bytes.insert (bytes.end(), { 0, 0, 1 });

        const auto sum = crc (bytes, 16, 0x8005);
        bytes.insert (bytes.end(), { (juce::uint8) (sum >> 8), (juce::uint8) sum });
        out.write (bytes.data(), bytes.size());
    }

    return out.getMemoryBlock();
}

// The read of a file at which HeldStream holds its reader.
constexpr int heldRead = 3;

// What a HeldStream saw: whether it holds its reader, the reads asked of it,
// and those after the stop that gave bytes.
struct HeldReads
{
    std::atomic<bool> held { false };
    std::atomic<int> read { 0 }, givenAfterStop { 0 };
};

// A reader's stream of a file that holds its `heldRead`th read until the
// pool job reading it is told to stop, then goes on, counting the reads that
// still give bytes.
class HeldStream final : public juce::InputStream
{
public:
    HeldStream (juce::InputStream* sourceToOwn, HeldReads& seen) : source (sourceToOwn), reads (seen) {}

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override { return source->isExhausted(); }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition (juce::int64 newPosition) override { return source->setPosition (newPosition); }

    int read (void* destBuffer, int maxBytesToRead) override
    {
        if (++reads.read == heldRead)
        {
            auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
            reads.held = true;

            while (job != nullptr && ! job->shouldExit())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            stopped = true;
        }

        const int got = source->read (destBuffer, maxBytesToRead);

        if (stopped && got > 0)
            ++reads.givenAfterStop;

        return got;
    }

private:
    std::unique_ptr<juce::InputStream> source;
    HeldReads& reads;
    bool stopped = false;
};

// The framework's FLAC format, whose readers read through a HeldStream.
class HeldFlac final : public juce::FlacAudioFormat
{
public:
    explicit HeldFlac (HeldReads& seen) : reads (seen) {}

    juce::AudioFormatReader* createReaderFor (juce::InputStream* source, bool deleteStreamIfOpeningFails) override
    {
        return juce::FlacAudioFormat::createReaderFor (new HeldStream (source, reads), deleteStreamIfOpeningFails);
    }

private:
    HeldReads& reads;
};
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

TEST (ShoreHardFiles, TheShoreClosedWhileItReadsAFileThatTakesSecondsReadsNoMoreOfIt)
{
    const auto folder = vell::testkit::fixtureFolder ("Slow").getChildFile ("Shore");
    ASSERT_TRUE (folder.createDirectory());
    const auto slow = folder.getChildFile ("countless.flac");
    const auto bytes = countlessFlac (20000);
    ASSERT_TRUE (slow.replaceWithData (bytes.getData(), bytes.getSize()));

    // A load told to stop gives nothing, at its next read of the file.
    EXPECT_EQ (inChild ([&]
    {
        int asked = 0;
        return vell::brisanca::loadRoot (slow, [&] { return ++asked > 20; }) == nullptr && asked > 20;
    }), ChildEnd::returnedTrue);

    // The shore closed while it is in the middle of that file: its reader is
    // held at a read until the job reading is told to stop, and from then on
    // not one read of the file gives it a byte. The shore once read on to the
    // file's end before it went.
    EXPECT_EQ (inChild ([&]
    {
        HeldReads reads;
        auto shore = std::make_unique<Shore>();
        shore->formats.clearFormats();
        shore->formats.registerFormat (new HeldFlac (reads), true);
        shore->setFolder (folder, false);

        if (! vell::testkit::waitUntil ([&] { return reads.held.load(); }))
            return false;

        shore.reset();
        return reads.givenAfterStop.load() == 0;
    }), ChildEnd::returnedTrue);
}
