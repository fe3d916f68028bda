// The root sound: making, analysing and loading sounds, finding stored paths
// again, and refusing files that are not what they claim to be.
#include "engine/RootSample.h"
#include "tests/OutsideFixtures.h"
#include "tests/SoundFixtures.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vell::brisanca;
using vell::testkit::bytesOf;
using vell::testkit::CountingStream;
using vell::testkit::sparseFile;
using vell::testkit::writeSoundFile;

namespace
{
// The sound files of these tests are written below this directory, and files of the same name
// there are replaced.
juce::File home()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

// The base that loadRoot() maps stored user paths to. It is spelled out here and not asked of the
// code under test, so a change of that location shows up.
juce::File userProductFolder()
{
    return home().getChildFile ("Music/Halvicor/VELL BRISANCA");
}

// A buffer whose channel c holds fill (c, i) at sample i.
template <typename Fill>
juce::AudioBuffer<float> makeBuffer (int channels, int length, Fill fill)
{
    // A new AudioBuffer of this kind does not clear its samples, so the loops have to set every
    // one.
    juce::AudioBuffer<float> buffer (channels, length);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, fill (c, i));

    return buffer;
}

// The phase is worked out in double and only the sine is narrowed to float, so a tone keeps its
// frequency even 200000 samples in.
float sine (int i, double hz, double rate, float gain = 1.0f)
{
    return gain * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate);
}

juce::File writeNoise (const juce::File& file, int length, double rate = 8000.0)
{
    // The fixed seed gives the same noise on each run. The samples run from -0.5 up to just below
    // 0.5.
    juce::Random random (7);
    return writeSoundFile (file, makeBuffer (1, length, [&] (int, int) { return random.nextFloat() - 0.5f; }), rate);
}

// A hand-made 16-bit PCM WAV whose header may lie about its rate and length.
juce::File writeRawWav (const juce::File& file, juce::uint32 rate, juce::uint32 claimedDataBytes,
                        int realFrames)
{
    // Built field by field because an ordinary writer fills in the true sizes. writeInt() and
    // writeShort() put out the low byte first, as RIFF needs.
    juce::MemoryOutputStream out;
    const int channels = 1, bits = 16;
    out.write ("RIFF", 4);
    // The RIFF size counts everything after its own field: 36 bytes of header and the claimed
    // data. The sum is unsigned and may wrap, so a claim of 0xfffffff0 leaves 20 here.
    out.writeInt ((int) (36 + claimedDataBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort ((short) channels);
    out.writeInt ((int) rate);
    // Bytes per second, multiplied as unsigned: a rate of 0xffffffff wraps to 0xfffffffe, where a
    // signed int would overflow.
    out.writeInt ((int) (rate * (juce::uint32) channels * 2));
    out.writeShort ((short) (channels * 2));
    out.writeShort ((short) bits);
    out.write ("data", 4);
    // Only the claim goes into the header. How much data really follows is up to realFrames in the
    // loop below.
    out.writeInt ((int) claimedDataBytes);

    for (int i = 0; i < realFrames; ++i)
        out.writeShort ((short) (i % 2 == 0 ? 12000 : -12000));

    // The folder may not exist yet when its first file is written.
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
    return file;
}

// Gives 0 for an empty vector. A NaN is passed over, because std::max (peak, NaN) returns peak, so
// finite samples have to be tested for separately.
float largestMagnitude (const std::vector<float>& samples)
{
    float peak = 0.0f;

    for (auto x : samples)
        peak = std::max (peak, std::abs (x));

    return peak;
}
} // namespace

TEST (RootSample, LengthLimitsAndRefusals)
{
    // Alternates between 0.5 and -0.5, so any stretch that is kept has the same peak and is far
    // from silent.
    const auto ones = [] (int, int i) { return i % 2 == 0 ? 0.5f : -0.5f; };

    struct Case
    {
        // bufferLength is what exists and numSamples is what makeRoot() is told to use. The
        // smaller one counts, at most 60 seconds of it are kept, and fewer than 256 samples give
        // null. At 1000 Hz the cap is 60 * 1000 = 60000 samples.
        int bufferLength, numSamples;
        double rate;
        int expected; // 0 = null
    };

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        { 256, 256, 44100.0, 256 },
        { 255, 255, 44100.0, 0 },
        { 1000, 255, 44100.0, 0 },      // numSamples limits before the 256 test
        { 1000, 300, 44100.0, 300 },
        { 300, 1000, 44100.0, 300 },    // never past the buffer's end
        { 90000, 90000, 1000.0, 60000 }, // 90 s become 60 s
        { 1000, 1000, 0.0, 0 },
        { 1000, 1000, -44100.0, 0 },
        { 1000, 1000, nan, 0 },
        { 1000, 1000, inf, 0 },
        { 1000, -5, 44100.0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bufferLength) + " " + juce::String (c.numSamples) + " " + juce::String (c.rate));
        const auto root = makeRoot (makeBuffer (1, c.bufferLength, ones), c.numSamples, c.rate, "x", {});

        if (c.expected == 0)
        {
            EXPECT_EQ (root, nullptr);
            continue;
        }

        ASSERT_NE (root, nullptr);
        EXPECT_EQ ((int) root->samples.size(), c.expected);
        EXPECT_EQ (root->sampleRate, c.rate);
        // The analysis has 256 frames whatever the length, so a sound of only 256 samples fills
        // them as well.
        EXPECT_EQ (root->spectrum.size(), 256u);
        EXPECT_EQ (root->level.size(), 256u);
    }

    // A buffer without channels is refused although its length and rate are fine.
    EXPECT_EQ (makeRoot (juce::AudioBuffer<float> (0, 1000), 1000, 44100.0, "x", {}), nullptr);
}

TEST (RootSample, MonoMixUsesTheFirstTwoChannels)
{
    const int length = 1000;
    // Each of the first two channels has its own frequency, so leaving one out shows. The third is
    // a constant 0.99, which would shift the whole mix if it were let in.
    const auto value = [] (int c, int i) { return c == 2 ? 0.99f : 0.4f * std::sin (0.01f * (float) (i * (c + 1))); };

    for (int channels : { 1, 2, 3 })
    {
        SCOPED_TRACE (channels);
        const auto root = makeRoot (makeBuffer (channels, length, value), length, 44100.0, "mix", {});
        ASSERT_NE (root, nullptr);

        std::vector<float> expected ((size_t) length);

        for (int i = 0; i < length; ++i)
            expected[(size_t) i] = channels == 1 ? value (0, i) : (value (0, i) + value (1, i)) * 0.5f;

        // The average comes first and the gain second: it is the peak of the mix that reaches
        // 0.89, not that of either channel. A single channel is used as it is, without halving.
        const float gain = 0.89f / largestMagnitude (expected);

        for (int i = 0; i < length; ++i)
            ASSERT_NEAR (root->samples[(size_t) i], expected[(size_t) i] * gain, 1.0e-6f) << i;
    }
}

TEST (RootSample, PeakNormalisedUnlessQuiet)
{
    const int length = 2000;

    // Loud sounds end with their largest magnitude at exactly 0.89, whether
    // that peak is positive or negative; quiet ones keep their level.
    for (float peak : { 0.3f, -0.3f, 7.5f, 2.0e-4f })
    {
        SCOPED_TRACE (peak);
        // Sample 777 is ten times as large as anything else, so it alone sets the gain: 0.3 is
        // raised about 2.97 times, and 7.5 is brought down.
        const auto root = makeRoot (makeBuffer (1, length, [&] (int, int i) { return i == 777 ? peak : 0.1f * peak * std::sin (0.05f * (float) i); }),
                                    length, 44100.0, "loud", {});
        ASSERT_NE (root, nullptr);
        // Compared without a tolerance. A gain rounded to float and multiplied back can miss 0.89f
        // in the last bit, so scaling alone does not promise this result.
        EXPECT_EQ (root->samples[777], peak > 0 ? 0.89f : -0.89f);
        EXPECT_EQ (largestMagnitude (root->samples), 0.89f);
    }

    // 1.0e-4 itself still counts as quiet, while 2.0e-4 above was scaled, so the limit lies
    // between the two.
    for (float peak : { 1.0e-4f, 3.0e-5f })
    {
        SCOPED_TRACE (peak);
        const auto buffer = makeBuffer (1, length, [&] (int, int i) { return i == 500 ? peak : 0.5f * peak * std::sin (0.05f * (float) i); });
        const auto root = makeRoot (buffer, length, 44100.0, "quiet", {});
        ASSERT_NE (root, nullptr);

        // The samples must come back bit for bit, with no gain applied at all.
        for (int i = 0; i < length; ++i)
            ASSERT_EQ (root->samples[(size_t) i], buffer.getSample (0, i));
    }
}

TEST (RootSample, NonFiniteSamplesBecomeSilence)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    const int length = 4096;

    auto buffer = makeBuffer (2, length, [] (int, int i) { return sine (i, 440.0, 44100.0, 0.25f); });

    // Every third sample goes bad in one channel only. The channel follows i % 2 and the kind
    // cycles through the three values: i = 3 puts plus infinity in channel 1, and i = 6 puts minus
    // infinity in channel 0.
    for (int i = 0; i < length; i += 3)
        buffer.setSample (i % 2, i, bad[(size_t) (i / 3) % 3]);

    const auto root = makeRoot (buffer, length, 44100.0, "bad", {});
    ASSERT_NE (root, nullptr);

    for (int i = 0; i < length; ++i)
    {
        ASSERT_TRUE (std::isfinite (root->samples[(size_t) i])) << i;

        // The whole mixed sample must be 0, although the other channel was good there. Clearing
        // only the bad channel would leave half of the good one.
        if (i % 3 == 0)
        {
            ASSERT_EQ (root->samples[(size_t) i], 0.0f) << i;
        }
    }

    // The non-finite values did not count for the peak: the good ones reach 0.89.
    EXPECT_EQ (largestMagnitude (root->samples), 0.89f);

    // A NaN fails both comparisons, so this range test also catches values that are not numbers.
    for (const auto& frame : root->spectrum)
        for (auto v : frame)
            ASSERT_TRUE (v >= 0.0f && v <= 1.0f);

    for (auto v : root->level)
        ASSERT_TRUE (v >= 0.0f && v <= 1.0f);
}

TEST (RootSample, SilenceAnalysesAsTheFloor)
{
    const auto root = makeRoot (makeBuffer (1, 5000, [] (int, int) { return 0.0f; }), 5000, 44100.0, "silence", {});
    ASSERT_NE (root, nullptr);
    ASSERT_EQ (root->spectrum.size(), 256u);
    ASSERT_EQ (root->level.size(), 256u);

    for (auto v : root->level)
        EXPECT_EQ (v, 0.0f);

    // Silence reads 1 in all 64 bands of all 256 frames, while its level reads 0. A spectrum value
    // of 1 alone therefore does not say that there is any sound.
    int ones = 0;

    for (const auto& frame : root->spectrum)
        for (auto v : frame)
            ones += v == 1.0f ? 1 : 0;

    EXPECT_EQ (ones, 256 * 64);
}

TEST (RootSample, LevelCurveFollowsTheSoundAcrossItsLength)
{
    // Loud first half, a tenth as loud second half: frames are spread evenly,
    // so frame 10 sits in the loud half and frame 245 in the quiet one.
    const double rate = 44100.0;
    // 256 frames over 200000 samples are about 780 samples apart. Frame 10 lies near sample 7800
    // and frame 245 near 192000, both far from the step at 100000.
    const int length = 200000;
    const auto root = makeRoot (makeBuffer (1, length, [&] (int, int i) { return sine (i, 1000.0, rate, i < length / 2 ? 1.0f : 0.1f); }),
                                length, rate, "steps", {});
    ASSERT_NE (root, nullptr);

    // The level is relative to the loudest frame, which reads exactly 1, so the gain of the peak
    // normalising cancels out and the ratio of ten to one remains.
    EXPECT_NEAR (root->level[10], 1.0f, 0.01f);
    EXPECT_NEAR (root->level[245], 0.1f, 0.005f);
    EXPECT_EQ (*std::max_element (root->level.begin(), root->level.end()), 1.0f);
}

TEST (RootSample, SpectrumShowsAToneInItsBand)
{
    const double rate = 44100.0;
    const auto edges = getRootBandEdges (rate);
    // The tones below are whole multiples of rate / 2048, so each fits a whole number of cycles
    // into 2048 samples and peaks on one bin. Bin 100 is about 2153 Hz.
    const int length = 20000;

    // A tone centred on bin 100 and a second one 40 dB quieter on bin 400.
    const auto root = makeRoot (makeBuffer (1, length, [&] (int, int i)
                                            { return sine (i, 100.0 * rate / 2048.0, rate) + sine (i, 400.0 * rate / 2048.0, rate, 0.01f); }),
                                length, rate, "tone", {});
    ASSERT_NE (root, nullptr);

    // Finds the band that holds a bin. Neighbouring edges can round to the same bin, so a band is
    // taken to be at least one bin wide. The first match wins, and -1 means that no band holds the
    // bin.
    const auto bandOf = [&] (int bin)
    {
        for (int b = 0; b < 64; ++b)
            if (bin >= edges[(size_t) b] && bin < std::max (edges[(size_t) b] + 1, edges[(size_t) b + 1]))
                return b;

        return -1;
    };

    // Frame 128 lies in the middle of the sound, well away from its start and end.
    const auto& frame = root->spectrum[128];
    const int loud = bandOf (100), quiet = bandOf (400);
    // A result of -1 would turn into a huge index in the casts below, so the test ends here in
    // that case.
    ASSERT_GE (loud, 0);
    ASSERT_GE (quiet, 0);

    EXPECT_NEAR (frame[(size_t) loud], 1.0f, 1.0e-3f);
    // 40 dB down on a 66 dB scale: (26 / 66) ^ 1.15.
    EXPECT_NEAR (frame[(size_t) quiet], std::pow (26.0 / 66.0, 1.15), 0.02);
    // Far from both tones the bands sit at the floor.
    EXPECT_EQ (frame[(size_t) bandOf (10)], 0.0f);
}

TEST (RootSample, BandEdges)
{
    // The edges run from 40 Hz to 16 kHz in 64 equal ratios and are given as bins of a 2048-point
    // transform. 40 * 2048 / 44100 = 1.86 rounds to 2, and 16000 * 2048 / 44100 gives 743.
    const auto at44 = getRootBandEdges (44100.0);
    EXPECT_EQ (at44.front(), 2);
    EXPECT_EQ (at44.back(), 743);
    EXPECT_TRUE (std::is_sorted (at44.begin(), at44.end()));

    // At 8 kHz everything above 4 kHz clamps to the last bin, so the top bands
    // all read the same bin and show the same value in every frame.
    const auto at8 = getRootBandEdges (8000.0);
    EXPECT_EQ (at8.front(), 10);
    // Edge 49 is the last below the clamp: about 3929 Hz, which is bin 1006. Edge 50 would be
    // about 4314 Hz or bin 1104, past the last bin at 1023.
    EXPECT_EQ (at8[49], (int) std::lround (40.0 * std::pow (400.0, 49.0 / 64.0) * 2048.0 / 8000.0));

    for (size_t b = 50; b <= 64; ++b)
        EXPECT_EQ (at8[b], 1023) << b;

    // Noise gives neighbouring bins different values, so bands can hardly agree unless they read
    // the same bin.
    juce::Random random (3);
    const auto root = makeRoot (makeBuffer (1, 8000, [&] (int, int) { return random.nextFloat() - 0.5f; }), 8000, 8000.0, "noise", {});
    ASSERT_NE (root, nullptr);

    // Bands 50 to 63 all start at bin 1023, so they must be equal exactly and not just close.
    for (const auto& frame : root->spectrum)
        for (size_t b = 51; b < 64; ++b)
            ASSERT_EQ (frame[b], frame[50]);
}

TEST (RootSample, LoadsWavAndFlacFiles)
{
    const double rate = 8000.0;
    const int length = 3000;
    // The channels differ in both frequency and gain, so reading only one of them, or one of them
    // twice, cannot pass for the mix.
    const auto stereo = makeBuffer (2, length, [&] (int c, int i) { return sine (i, c == 0 ? 300.0 : 710.0, rate, c == 0 ? 0.5f : 0.25f); });
    const auto folder = home().getChildFile ("fixtures");

    for (auto name : { "mix.wav", "mix.flac" })
    {
        SCOPED_TRACE (name);
        const auto file = writeSoundFile (folder.getChildFile (name), stereo, rate);
        const auto root = loadRoot (file);
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (root->name, "mix");
        EXPECT_EQ (root->file, file);
        EXPECT_EQ (root->sampleRate, rate);
        ASSERT_EQ ((int) root->samples.size(), length);

        std::vector<float> mix ((size_t) length);

        for (int i = 0; i < length; ++i)
            mix[(size_t) i] = (stereo.getSample (0, i) + stereo.getSample (1, i)) * 0.5f;

        // The same average and gain as for a buffer in memory. The tolerance below is wider,
        // 1.0e-4 instead of 1.0e-6, to leave room for what storing the samples in a file rounds
        // off.
        const float gain = 0.89f / largestMagnitude (mix);

        for (int i = 0; i < length; ++i)
            ASSERT_NEAR (root->samples[(size_t) i], mix[(size_t) i] * gain, 1.0e-4f) << i;
    }

    // Three channels: the third is ignored.
    const auto three = makeBuffer (3, length, [&] (int c, int i) { return c == 2 ? 0.9f : stereo.getSample (c, i); });
    const auto fromThree = loadRoot (writeSoundFile (folder.getChildFile ("three.wav"), three, rate));
    // Reads the file that the loop above left on disk, so this has to come after it.
    const auto fromTwo = loadRoot (folder.getChildFile ("mix.wav"));
    ASSERT_NE (fromThree, nullptr);
    ASSERT_NE (fromTwo, nullptr);
    // Channel 2 is louder than both others, so letting it in would change the gain as well as the
    // mix. The two results must match sample for sample.
    EXPECT_EQ (fromThree->samples, fromTwo->samples);

    // The content decides the reader, not the extension.
    ASSERT_TRUE (folder.getChildFile ("mix.flac").copyFileTo (folder.getChildFile ("renamed.wav")));
    EXPECT_NE (loadRoot (folder.getChildFile ("renamed.wav")), nullptr);
}

TEST (RootSample, LoadedLengthLimits)
{
    const auto folder = home().getChildFile ("fixtures");

    struct Case
    {
        const char* name;
        int length;
        double rate;
        int expected; // 0 = null
    };

    // The same limits as for buffers, now reached through files. 1000 Hz is the lowest rate that
    // loadRoot() accepts, which keeps 90 seconds down to 90000 samples.
    const Case cases[] = {
        { "short.wav", 255, 8000.0, 0 },
        { "just.flac", 256, 8000.0, 256 },
        { "long.wav", 90000, 1000.0, 60000 },
        { "long.flac", 90000, 1000.0, 60000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto root = loadRoot (writeNoise (folder.getChildFile (c.name), c.length, c.rate));

        if (c.expected == 0)
        {
            EXPECT_EQ (root, nullptr);
            continue;
        }

        ASSERT_NE (root, nullptr);
        EXPECT_EQ ((int) root->samples.size(), c.expected);
    }
}

TEST (RootSample, FindsStoredPathsUnderThisMachinesFolders)
{
    // findSoundFile() is handed both base folders, so the factory one can be any directory. The
    // user folder must be the real one, because loadRoot() looks there by itself at the end.
    const auto factory = home().getChildFile ("factory-base");
    const auto user = userProductFolder();
    const auto factorySound = writeNoise (factory.getChildFile ("Pads/Glass.wav"), 1000);
    const auto userSound = writeNoise (user.getChildFile ("Takes/Take 1.wav"), 1000);

    struct Case
    {
        juce::String stored;
        juce::File expected;
    };

    // What follows the known folders in a stored path is looked up below this machine's base, so
    // Pads/Glass.wav is sought under factory. Paths with backslashes must map too, although on
    // POSIX systems a backslash is an ordinary character in a file name.
    const Case cases[] = {
        { "/Library/Application Support/HALVICOR/VELL BRISANCA/Factory/Pads/Glass.wav", factorySound },
        { "/mnt/c/ProgramData\\HALVICOR\\VELL BRISANCA\\Factory\\Pads\\Glass.wav", factorySound },
        { "/Users/someone/Music/Halvicor/VELL BRISANCA/Takes/Take 1.wav", userSound },
        { "/mnt/c/Users\\someone\\Music\\Halvicor\\VELL BRISANCA\\Takes\\Take 1.wav", userSound },
        // The markers are case-sensitive, and a missing candidate leaves the path as it was.
        { "/Users/someone/Music/halvicor/VELL BRISANCA/Takes/Take 1.wav", {} },
        { "/Users/someone/Music/Halvicor/VELL BRISANCA/Takes/Take 2.wav", {} },
        // A candidate that is a folder is not a sound.
        { "/Users/someone/Music/Halvicor/VELL BRISANCA/Takes", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        // An empty expected file means that the stored path comes back unchanged.
        const auto expected = c.expected == juce::File() ? juce::File (c.stored) : c.expected;
        EXPECT_EQ (findSoundFile (juce::File (c.stored), factory, user), expected);
    }

    // loadRoot uses the user's own Music folder for real.
    const auto root = loadRoot (juce::File ("/Users/someone/Music/Halvicor/VELL BRISANCA/Takes/Take 1.wav"));
    ASSERT_NE (root, nullptr);
    // The sound remembers where it was found, not the path that was asked for.
    EXPECT_EQ (root->file, userSound);
    EXPECT_EQ (root->name, "Take 1");
}

TEST (RootSample, ExistingPathsAreNeverRemappedAndFoldersNeverRead)
{
    const auto user = userProductFolder();
    // This file has 1000 samples and the one elsewhere 700, so the length tells which of them was
    // read.
    writeNoise (user.getChildFile ("a.wav"), 1000);

    // An existing file elsewhere is read as it is, even though the same
    // sub-path exists in this user's folder.
    const auto elsewhere = writeNoise (home().getChildFile ("other/Halvicor/VELL BRISANCA/a.wav"), 700);
    const auto root = loadRoot (elsewhere);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->file, elsewhere);
    EXPECT_EQ (root->samples.size(), 700u);

    // A folder at the stored path is not used: the mapping finds the file.
    const auto folderPath = home().getChildFile ("folder/Halvicor/VELL BRISANCA/a.wav");
    // The folder bears the name of a sound file, so it is not enough that something exists at the
    // path.
    ASSERT_TRUE (folderPath.createDirectory());
    const auto mapped = loadRoot (folderPath);
    ASSERT_NE (mapped, nullptr);
    EXPECT_EQ (mapped->file, user.getChildFile ("a.wav"));

    // A folder with nothing to map to is never read.
    EXPECT_EQ (loadRoot (home()), nullptr);
    // This path ends with the product folder itself, so nothing is left that could name a sound.
    EXPECT_EQ (loadRoot (user), nullptr);
    EXPECT_EQ (loadRoot (juce::File()), nullptr);
    EXPECT_EQ (loadRoot (home().getChildFile ("missing.wav")), nullptr);
}

TEST (RootSample, RefusesLyingHeadersAndNonRegularFiles)
{
    const auto folder = home().getChildFile ("bad");

    // 100 bytes claiming almost 4 GB of data: refused without reading past the file.
    const auto tiny = writeRawWav (folder.getChildFile ("tiny.wav"), 44100, 0xfffffff0u, 28);
    // 44 bytes of header and 28 samples of 2 bytes. The real sound is also shorter than the 256
    // samples a root needs.
    ASSERT_EQ (tiny.getSize(), 100);
    EXPECT_EQ (loadRoot (tiny), nullptr);

    // Real data behind a lying length: the sound is what the file holds.
    const auto longClaim = writeRawWav (folder.getChildFile ("claims.wav"), 8000, 0x7ffffff0u, 1000);
    const auto root = loadRoot (longClaim);
    ASSERT_NE (root, nullptr);
    // The upper bound counts the whole file as 2-byte samples: (44 + 2000) / 2 = 1022. Anything
    // longer would have to come from beyond the end of the file.
    EXPECT_GE (root->samples.size(), 1000u);
    EXPECT_LE ((juce::int64) root->samples.size(), longClaim.getSize() / 2);

    // Rates outside 1 kHz .. 768 kHz are refused, whatever the length.
    struct Case
    {
        juce::uint32 rate;
        bool loads;
    };

    // Both limits are tried from either side. 0x7fffffff is the largest signed 32-bit value, and
    // 0xffffffff turns into -1 when read as signed.
    const Case rates[] = { { 0, false }, { 999, false }, { 1000, true }, { 768000, true },
                           { 768001, false }, { 0x7fffffffu, false }, { 0xffffffffu, false } };

    for (const auto& c : rates)
    {
        SCOPED_TRACE ((juce::int64) c.rate);
        // The length is true here, 2000 bytes for 1000 samples, so the rate alone decides.
        const auto file = writeRawWav (folder.getChildFile ("rate.wav"), c.rate, 2000, 1000);
        const auto sound = loadRoot (file);
        EXPECT_EQ (sound != nullptr, c.loads);
    }

    // A FIFO is refused, not waited on; so is a device.
    const auto fifo = folder.getChildFile ("pipe.wav");
    // Nobody opens the other end of the pipe, so a plain blocking open for reading would hang the
    // test. mkfifo() fails if the name already exists, so the folder must not be left over from an
    // earlier run.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (loadRoot (fifo), nullptr);
    // This device hands out zeros without end, so reading it up to its end would never finish.
    EXPECT_EQ (loadRoot (juce::File ("/dev/zero")), nullptr);
}

TEST (RootSample, OnlyTheReaderItsSignatureNamesReadsAFile)
{
    const auto folder = home().getChildFile ("signatures");
    // All of JUCE's basic formats are registered, so a wrong reader has the chance to claim a
    // file.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    // Whatever its first bytes claim, a file of zeros is refused after its
    // first few kilobytes, however large it is: a lone MPEG frame header is
    // no stream, and chunks that claim no length are no header.
    constexpr juce::int64 zerosSize = (juce::int64) 1 << 30;
    // 256 KiB is 1/4096 of the file, so a reader that searches on through the zeros soon goes over
    // it.
    constexpr juce::int64 firstBytes = 256 * 1024;
    // The bytes in start come first and zeros fill the rest. RIFF stores its size low byte first
    // and FORM high byte first, so both chunk entries claim huge lengths, 0xfffffff0 and
    // 0x7ffffff0.
    const struct
    {
        const char* name;
        juce::MemoryBlock start;
        const char* format;
    } zeros[] = {
        { "zeros.wav", {}, nullptr },
        { "riff.wav", juce::MemoryBlock ("RIFF", 4), nullptr },
        { "form.aif", juce::MemoryBlock ("FORM", 4), nullptr },
        { "flac.flac", juce::MemoryBlock ("fLaC", 4), nullptr },
        { "ogg.ogg", juce::MemoryBlock ("OggS", 4), nullptr },
        { "tag.mp3", bytesOf ({ 'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0 }), nullptr },
        { "frame.mp3", bytesOf ({ 0xff, 0xfb, 0x90, 0x64 }), nullptr },
        { "chunks.wav", bytesOf ({ 'R', 'I', 'F', 'F', 0xf0, 0xff, 0xff, 0xff, 'W', 'A', 'V', 'E' }), nullptr },
        { "chunks.aif", bytesOf ({ 'F', 'O', 'R', 'M', 0x7f, 0xff, 0xff, 0xf0, 'A', 'I', 'F', 'F' }), nullptr },
    };
    for (const auto& c : zeros)
    {
        SCOPED_TRACE (c.name);
        const auto file = sparseFile (folder.getChildFile (c.name), c.start, zerosSize);
        // Declared before the reader, so that it outlives the stream that counts into it.
        juce::int64 read = 0;
        const auto reader = createReaderByContent (std::make_unique<CountingStream> (file, read), formats);
        // A null format makes an empty string, the same as having no reader gives, so each of
        // these files must be refused.
        EXPECT_EQ (reader != nullptr ? reader->getFormatName() : juce::String(), juce::String (c.format));
        EXPECT_LT (read, firstBytes);
    }

    // Every real sound still finds its reader, FLAC behind a tag included.
    const auto tone = makeBuffer (1, 4000, [] (int, int i) { return sine (i, 440.0, 8000.0, 0.5f); });
    {
        // The braces matter: the writer completes the file when it is destroyed, and that has to
        // happen before the file is read below.
        auto aiff = folder.getChildFile ("tone.aif").createOutputStream();
        juce::AiffAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (aiff.get(), 8000.0, 1, 16, {}, 0));
        // The writer takes over the stream only if it was created, so the release has to wait
        // until this check has passed.
        ASSERT_NE (writer, nullptr);
        aiff.release(); // the writer owns it now
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples()));
    }
    // An ID3v2 header is ten bytes long and ends with the size of the tag, here 16. The next line
    // adds those 16 bytes as zeros, so the FLAC data starts at byte 26.
    juce::MemoryBlock taggedFlac = bytesOf ({ 'I', 'D', '3', 4, 0, 0, 0, 0, 0, 16 });
    taggedFlac.setSize (taggedFlac.getSize() + 16, true);
    juce::MemoryBlock flac;
    ASSERT_TRUE (writeSoundFile (folder.getChildFile ("tone.flac"), tone, 8000.0).loadFileAsData (flac));
    taggedFlac.append (flac.getData(), flac.getSize());
    // Neither the extension nor the first bytes name FLAC here, so the reader is found only by
    // looking behind the tag.
    ASSERT_TRUE (folder.getChildFile ("tagged.mp3").replaceWithData (taggedFlac.getData(), taggedFlac.getSize()));

    // The WAV and Ogg files are written while this list is built; the others already exist by now.
    const std::pair<juce::File, const char*> sounds[] = {
        { writeSoundFile (folder.getChildFile ("tone.wav"), tone, 8000.0), "WAV file" },
        { folder.getChildFile ("tone.aif"), "AIFF file" },
        { folder.getChildFile ("tone.flac"), "FLAC file" },
        { writeSoundFile (folder.getChildFile ("tone.ogg"), tone, 8000.0), "Ogg-Vorbis file" },
        { folder.getChildFile ("tagged.mp3"), "FLAC file" },
    };
    for (const auto& [file, format] : sounds)
    {
        SCOPED_TRACE (file.getFileName());
        juce::int64 read = 0;
        const auto reader = createReaderByContent (std::make_unique<CountingStream> (file, read), formats);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->getFormatName(), format);
        EXPECT_EQ (reader->sampleRate, 8000.0);
    }

    EXPECT_EQ (loadRoot (folder.getChildFile ("zeros.wav")), nullptr);
    EXPECT_NE (loadRoot (folder.getChildFile ("tagged.mp3")), nullptr);
}

TEST (RootSample, CaptureFolderIsUnderTheUsersMusicFolder)
{
    const auto folder = getCaptureFolder();
    EXPECT_EQ (folder, home().getChildFile ("Music/Halvicor/VELL BRISANCA/Captures"));
    // Asking for the folder must not create it. This also fails if the home directory already
    // holds captures.
    EXPECT_FALSE (folder.exists());
}
