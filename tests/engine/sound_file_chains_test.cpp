// Chained Ogg Vorbis files: streams joined end to end, as tools that cut or
// join recordings write them. Each is opened in a child process with a time
// limit, as a hang or a crash there would end the test program: a chain of
// any length opens with every link's samples, and a chain whose later link
// has another channel count or rate loads the links before it. The files are
// made here with sox and oggenc.
#include "engine/RootSample.h"
#include "tests/OutsideFixtures.h"
#include "tests/SoundFixtures.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vell::brisanca;
using vell::testkit::ChildEnd;
using vell::testkit::inChild;

namespace
{
// Short Ogg Vorbis streams of 1.5 s, each with its own serial number, made
// once for the test.
struct Links
{
    juce::File folder;
    std::vector<juce::File> stereo; // 44.1 kHz stereo, each a tone of its own
    juce::File mono, halfRate;      // 44.1 kHz mono, 22.05 kHz stereo
};

Links makeLinks (int count)
{
    Links links;
    links.folder = vell::testkit::fixtureFolder ("links");
    const auto encode = [&] (const juce::String& name, int channels, int rate, int hz, int serial)
    {
        const auto wav = links.folder.getChildFile (name + ".wav"), ogg = links.folder.getChildFile (name + ".ogg");
        vell::testkit::tool ({ "sox", "-R", "-n", "-r", juce::String (rate), "-c", juce::String (channels), "-b", "16",
                               wav.getFullPathName(), "synth", "1.5", "sine", juce::String (hz), "gain", "-3" });
        vell::testkit::tool ({ "oggenc", "-Q", "-s", juce::String (serial), wav.getFullPathName(), "-o", ogg.getFullPathName() });
        return ogg;
    };

    for (int i = 0; i < count; ++i)
        links.stereo.push_back (encode ("stereo" + juce::String (i), 2, 44100, 200 + 10 * i, 1000 + i));

    links.mono = encode ("mono", 1, 44100, 330, 7);
    links.halfRate = encode ("half", 2, 22050, 550, 8);
    return links;
}

juce::File joined (const juce::File& file, const std::vector<juce::File>& parts)
{
    juce::MemoryOutputStream bytes;

    for (const auto& part : parts)
    {
        juce::MemoryBlock block;
        EXPECT_TRUE (part.loadFileAsData (block));
        bytes << block;
    }

    EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getDataSize()));
    return file;
}

struct Sound
{
    int channels = 0;
    double rate = 0;
    std::vector<float> samples; // channel after channel
};

// The sound as openSoundFile gives it; no channels when the file is refused.
Sound openedSound (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto opened = openSoundFile (file, formats);

    if (opened.reader == nullptr)
        return {};

    return { (int) opened.reader->numChannels, opened.reader->sampleRate, vell::testkit::samplesOf (*opened.reader, opened.frames) };
}

// The sound the framework's own reader gives for the whole file, the links
// joined as libvorbisfile decodes them.
Sound frameworkSound (const juce::File& file)
{
    juce::OggVorbisAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return {};

    return { (int) reader->numChannels, reader->sampleRate, vell::testkit::samplesOf (*reader, reader->lengthInSamples) };
}

} // namespace

TEST (SoundFileChains, AChainOpensWithEveryLinkAndAChangeOfKindEndsIt)
{
    const auto links = makeLinks (60);
    const auto& stereo = links.stereo;
    const auto file = [&] (const char* name) { return links.folder.getChildFile (name); };
    const auto first = [&] (int count) { return std::vector<juce::File> (stereo.begin(), stereo.begin() + count); };
    const auto with = [] (std::vector<juce::File> parts, const std::vector<juce::File>& more)
    {
        parts.insert (parts.end(), more.begin(), more.end());
        return parts;
    };

    // Each file, and the file whose sound it must give: the framework's
    // reader given it whole, where that is safe.
    const struct
    {
        const char* name;
        juce::File chain, sound;
    } cases[] = {
        { "30 links", joined (file ("30.ogg"), first (30)), file ("30.ogg") },
        { "60 links", joined (file ("60.ogg"), first (60)), file ("60.ogg") },
        { "a mono link after a stereo one", joined (file ("mixed.ogg"), { stereo[0], links.mono }), stereo[0] },
        { "a stereo link after a mono one", joined (file ("mono first.ogg"), { links.mono, stereo[0] }), links.mono },
        { "a link at half the rate", joined (file ("half rate.ogg"), { stereo[0], links.halfRate }), stereo[0] },
        { "a mono link after 10 stereo ones, 10 more after it",
          joined (file ("mono inside.ogg"), with (with (first (10), { links.mono }), first (10))),
          joined (file ("first ten.ogg"), first (10)) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (inChild ([&]
        {
            const auto expected = frameworkSound (c.sound), got = openedSound (c.chain);
            const bool same = ! expected.samples.empty() && got.channels == expected.channels && got.rate == expected.rate
                              && got.samples == expected.samples;

            if (! same)
                std::fprintf (stderr, "%d channels at %g Hz, %zu samples where %d channels at %g Hz, %zu samples belong\n",
                              got.channels, got.rate, got.samples.size(), expected.channels, expected.rate, expected.samples.size());

            return same && loadRoot (c.chain) != nullptr;
        }), ChildEnd::returnedTrue);
    }

    // Links followed by a page header that claims the first link's serial
    // number but fails its checksum: the decoder passes over it and finds the
    // later links, where a look at the last page's header alone takes the
    // file for one stream.
    juce::MemoryBlock firstPage;
    ASSERT_TRUE (stereo[0].loadFileAsData (firstPage));
    const auto disguised = [&] (const char* name, const std::vector<juce::File>& parts)
    {
        const auto chain = joined (file (name), parts);
        auto out = chain.createOutputStream();
        EXPECT_NE (out, nullptr);
        out->write (firstPage.getData(), 27);
        out->writeByte (0);
        return chain;
    };

    // A mono link so disguised loads the stereo link's sound, then silence,
    // or is refused; it never crashes.
    const auto mixed = disguised ("disguised mixed.ogg", { stereo[0], links.mono });
    EXPECT_EQ (inChild ([&]
    {
        const auto expected = frameworkSound (stereo[0]), got = openedSound (mixed);
        const auto frames = expected.samples.size() / 2;

        if (got.channels == 0)
            return true;

        if (got.channels != 2 || got.samples.size() < 2 * frames)
            return false;

        for (size_t i = 0; i < frames; ++i)
            if (got.samples[i] != expected.samples[i] || got.samples[got.samples.size() / 2 + i] != expected.samples[frames + i])
                return false;

        const auto tail = got.samples.size() / 2 - frames;
        return std::all_of (got.samples.begin() + (std::ptrdiff_t) frames, got.samples.begin() + (std::ptrdiff_t) (frames + tail),
                            [] (float x) { return x == 0.0f; });
    }), ChildEnd::returnedTrue) << "the disguised mono link";

    // 60 links so disguised need more than one stream may take while its
    // reader opens: the reader is stopped there and the file refused, where a
    // reader starved of bytes once looked for pages forever.
    const auto sixty = disguised ("disguised 60.ogg", first (60));
    EXPECT_EQ (inChild ([&] { return openedSound (sixty).channels == 0; }), ChildEnd::returnedTrue) << "the disguised chain";
}
