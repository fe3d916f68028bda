// Reading a sound file by its own structure: metadata of any size loads the
// same samples as the plain file, an Ogg stream behind an ID3 tag loads as
// without it, MPEG audio is found behind zeros, junk or a WAV wrapper, a
// reader whose header is cut short is refused, and a stream that runs into
// zeros is refused or loads the sound before them, never silence, and a
// damaged header is read within bounds. The sounds are made
// here with sox, flac, lame and vorbis-tools; large files are sparse.
#include "engine/RootSample.h"
#include "engine/SoundFileReader.h"
#include "tests/OutsideFixtures.h"
#include "tests/SoundFixtures.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace vell::brisanca;
using vell::testkit::ChildEnd;
using vell::testkit::CountingStream;
using vell::testkit::fixtureFolder;
using vell::testkit::inChild;
using vell::testkit::tool;

namespace
{
constexpr juce::int64 megabyte = 1 << 20;

juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock block;
    EXPECT_TRUE (file.loadFileAsData (block));
    return block;
}

// A file written piece by piece, runs of zeros left as holes.
class SparseWriter
{
public:
    SparseWriter& bytes (const void* data, size_t size)
    {
        pieces.push_back ({ length, juce::MemoryBlock (data, size) });
        length += (juce::int64) size;
        return *this;
    }

    SparseWriter& bytes (const juce::MemoryBlock& block) { return bytes (block.getData(), block.getSize()); }
    SparseWriter& text (const char* letters) { return bytes (letters, std::strlen (letters)); }

    SparseWriter& byte (int value)
    {
        const auto b = (char) value;
        return bytes (&b, 1);
    }

    SparseWriter& littleEndian (juce::uint32 value)
    {
        const auto v = juce::ByteOrder::swapIfBigEndian (value);
        return bytes (&v, 4);
    }

    SparseWriter& bigEndian (juce::uint32 value, int size = 4)
    {
        for (int i = size - 1; i >= 0; --i)
            byte ((int) ((value >> (8 * i)) & 0xff));
        return *this;
    }

    // An ID3v2 size: four bytes of seven bits.
    SparseWriter& syncSafe (juce::uint32 value)
    {
        for (int i = 3; i >= 0; --i)
            byte ((int) ((value >> (7 * i)) & 0x7f));
        return *this;
    }

    SparseWriter& zeros (juce::int64 count)
    {
        length += count;
        return *this;
    }

    juce::int64 size() const { return length; }

    juce::File write (const juce::File& file) const { return vell::testkit::sparseFile (file, pieces, length); }

    // The bytes written so far, zeros filled in.
    juce::MemoryBlock block() const
    {
        juce::MemoryBlock all ((size_t) length, true);

        for (const auto& [offset, piece] : pieces)
            all.copyFrom (piece.getData(), (int) offset, piece.getSize());

        return all;
    }

private:
    std::vector<std::pair<juce::int64, juce::MemoryBlock>> pieces;
    juce::int64 length = 0;
};

// Two seconds of a rising tone and pink noise, 44.1 kHz stereo, as WAV, AIFF,
// FLAC, MP3 and Ogg Vorbis, made in the test's own HOME.
struct PlainSounds
{
    juce::File folder, wav, aiff, flac, mp3, ogg;
};

PlainSounds makePlainSounds()
{
    PlainSounds s;
    s.folder = fixtureFolder ("plain");
    s.wav = s.folder.getChildFile ("tones.wav");
    s.aiff = s.folder.getChildFile ("tones.aiff");
    s.flac = s.folder.getChildFile ("tones.flac");
    s.mp3 = s.folder.getChildFile ("tones.mp3");
    s.ogg = s.folder.getChildFile ("tones.ogg");
    const auto wav = s.wav.getFullPathName();
    tool ({ "sox", "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "2", "sine", "220-880", "pinknoise", "gain", "-3" });
    tool ({ "sox", wav, s.aiff.getFullPathName() });
    tool ({ "flac", "-s", "-f", wav, "-o", s.flac.getFullPathName() });
    tool ({ "lame", "--quiet", wav, s.mp3.getFullPathName() });
    tool ({ "oggenc", "-Q", wav, "-o", s.ogg.getFullPathName() });
    return s;
}

// Every sample the file's reader gives, channel after channel; empty when the
// file is refused or a read fails.
std::vector<float> samplesOf (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto opened = openSoundFile (file, formats);

    if (opened.reader == nullptr)
        return {};

    return vell::testkit::samplesOf (*opened.reader, std::min<juce::int64> (opened.frames, 1 << 20));
}

// A RIFF file's chunk named `id`, header included, or an empty block.
juce::MemoryBlock riffChunk (const juce::MemoryBlock& riff, const char* id)
{
    const auto* bytes = static_cast<const char*> (riff.getData());

    for (size_t at = 12; at + 8 <= riff.getSize();)
    {
        const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + at + 4);

        if (std::memcmp (bytes + at, id, 4) == 0)
            return { bytes + at, std::min (riff.getSize() - at, 8 + length + (length & 1)) };

        at += 8 + length + (length & 1);
    }

    return {};
}

// A WAV of `plain`'s format and data with a chunk of `size` bytes between
// them, beginning with `start`.
juce::File wavWithChunk (const juce::File& file, const juce::File& plain, const char* id, const juce::MemoryBlock& start,
                         juce::uint32 size)
{
    const auto wav = contentOf (plain);
    const auto format = riffChunk (wav, "fmt "), data = riffChunk (wav, "data");
    SparseWriter out;
    out.text ("RIFF").littleEndian ((juce::uint32) (4 + format.getSize() + 8 + size + data.getSize())).text ("WAVE");
    out.bytes (format).text (id).littleEndian (size).bytes (start).zeros (size - (juce::int64) start.getSize());
    return out.bytes (data).write (file);
}

// An AIFF of `plain`'s common and sound data chunks with a chunk of `size`
// zeros between them, or with the sound data first.
juce::File aiffWith (const juce::File& file, const juce::File& plain, const char* id, juce::uint32 size, bool soundFirst)
{
    const auto aiff = contentOf (plain);
    const auto* bytes = static_cast<const char*> (aiff.getData());
    juce::MemoryBlock common, sound;

    for (size_t at = 12; at + 8 <= aiff.getSize();)
    {
        const auto length = (size_t) juce::ByteOrder::bigEndianInt (bytes + at + 4);
        const juce::MemoryBlock chunk (bytes + at, std::min (aiff.getSize() - at, 8 + length + (length & 1)));

        if (std::memcmp (bytes + at, "COMM", 4) == 0)
            common = chunk;
        else if (std::memcmp (bytes + at, "SSND", 4) == 0)
            sound = chunk;

        at += 8 + length + (length & 1);
    }

    SparseWriter out;
    out.text ("FORM").bigEndian ((juce::uint32) (4 + common.getSize() + 8 + size + sound.getSize())).text ("AIFF");
    out.bytes (soundFirst ? sound : common).text (id).bigEndian (size).zeros (size);
    return out.bytes (soundFirst ? common : sound).write (file);
}

// `plain`'s FLAC stream with `count` more metadata blocks of `type` and
// `size` bytes each after its own, each beginning with `start`.
juce::File flacWithBlocks (const juce::File& file, const juce::File& plain, int type, const juce::MemoryBlock& start,
                           int count, juce::uint32 size, juce::int64 cutAt = -1)
{
    const auto flac = contentOf (plain);
    const auto* bytes = static_cast<const juce::uint8*> (flac.getData());
    SparseWriter out;
    out.text ("fLaC");
    size_t at = 4;

    for (bool last = false; ! last;)
    {
        last = (bytes[at] & 0x80) != 0;
        const auto length = (size_t) ((bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3]);
        out.byte (bytes[at] & 0x7f).bytes (bytes + at + 1, 3 + length);
        at += 4 + length;
    }

    for (int block = 0; block < count; ++block)
        out.byte (type | (block == count - 1 ? 0x80 : 0)).bigEndian (size, 3).bytes (start).zeros (size - (juce::int64) start.getSize());

    if (cutAt >= 0)
        return out.zeros (cutAt - out.size()).write (file);

    return out.bytes (bytes + at, flac.getSize() - at).write (file);
}

// `plain` behind an ID3v2.4 tag holding a picture of `size` bytes.
juce::File behindPicture (const juce::File& file, const juce::File& plain, juce::uint32 size)
{
    const char start[] = "\0image/jpeg\0\3";
    SparseWriter out;
    out.text ("ID3").byte (4).byte (0).byte (0).syncSafe (10 + size);
    out.text ("APIC").syncSafe (size).byte (0).byte (0).bytes (start, sizeof (start)).zeros (size - (juce::int64) sizeof (start));
    return out.bytes (contentOf (plain)).write (file);
}

// `plain` behind an ID3v2.3 tag of `size` bytes, a title and then padding,
// whose header says it holds `stated` bytes.
juce::File behindTag (const juce::File& file, const juce::File& plain, juce::uint32 size, juce::uint32 stated)
{
    SparseWriter out;
    out.text ("ID3").byte (3).byte (0).byte (0).syncSafe (stated);
    out.text ("TIT2").bigEndian (5).byte (0).byte (0).byte (0).text ("Rain").zeros (size - 15);
    return out.bytes (contentOf (plain)).write (file);
}

// `plain` after `before`.
juce::File after (const juce::File& file, const juce::MemoryBlock& before, const juce::File& plain)
{
    return SparseWriter().bytes (before).bytes (contentOf (plain)).write (file);
}

// `plain`'s MPEG stream as the data of a WAV whose format is MPEG layer 3.
juce::File mp3InWav (const juce::File& file, const juce::File& plain)
{
    const auto mp3 = contentOf (plain);
    SparseWriter out;
    out.text ("RIFF").littleEndian ((juce::uint32) (4 + 38 + 12 + 8 + mp3.getSize() + (mp3.getSize() & 1))).text ("WAVE");
    // The format: MPEG layer 3, two channels, 44.1 kHz, 16000 bytes a second,
    // then its own twelve bytes (an ID, flags, a block size, frames a block and
    // the codec's delay).
    out.text ("fmt ").littleEndian (30);
    out.littleEndian (0x00020055).littleEndian (44100).littleEndian (16000).littleEndian (0x00000001);
    out.littleEndian (0x0001000c).littleEndian (2).littleEndian (0x00010000 | 417).bigEndian (0x7105, 2);
    out.text ("fact").littleEndian (4).littleEndian (44100);
    out.text ("data").littleEndian ((juce::uint32) mp3.getSize()).bytes (mp3);
    return out.zeros ((juce::int64) (mp3.getSize() & 1)).write (file);
}

// The first `count` bytes of `source`, then zeros up to `size` bytes.
juce::File headOf (const juce::File& file, const juce::File& source, int count, juce::int64 size)
{
    const auto whole = contentOf (source);
    return vell::testkit::sparseFile (file, juce::MemoryBlock (whole.getData(), (size_t) count), size);
}

juce::MemoryBlock junk (int size)
{
    juce::Random random (5);
    juce::MemoryBlock block ((size_t) size);

    for (int i = 0; i < size; ++i)
        block[i] = (char) random.nextInt (256);

    return block;
}
} // namespace

TEST (SoundFileReader, LargeMetadataAndWrappedStreamsLoadThePlainSamples)
{
    const auto plain = makePlainSounds();
    const auto folder = fixtureFolder ("wrapped");
    const auto file = [&] (const char* name) { return folder.getChildFile (name); };
    constexpr auto forty = (juce::uint32) (40 * megabyte);
    constexpr juce::uint32 fifteenMillion = 15000000;

    // A picture block: its type, a MIME type, no description, its size and
    // depth, then the picture.
    const auto pictureStart = SparseWriter()
                                  .bigEndian (3).bigEndian (9).text ("image/png").bigEndian (0)
                                  .bigEndian (1).bigEndian (1).bigEndian (24).bigEndian (0)
                                  .bigEndian (fifteenMillion - 41)
                                  .block();
    const auto listStart = SparseWriter().text ("INFOICMT").littleEndian (forty - 12).text ("note").block();

    // A comment of 10 MB, five times what a reader may take beyond its header pages.
    const auto commented = file ("commented.ogg");
    const auto comment = file ("comment.txt");
    ASSERT_TRUE (plain.ogg.copyFileTo (commented));
    ASSERT_TRUE (comment.replaceWithText ("COMMENT=" + juce::String::repeatedString ("a", 10 * megabyte) + "\n"));
    ASSERT_TRUE (tool ({ "vorbiscomment", "-w", "-c", comment.getFullPathName(), commented.getFullPathName() }));

    const struct
    {
        const char* name;
        juce::File sound, plain;
    } cases[] = {
        { "WAV with a 40 MB bext chunk", wavWithChunk (file ("bext.wav"), plain.wav, "bext", juce::MemoryBlock ("Library take", 12), forty), plain.wav },
        { "WAV with a 40 MB iXML chunk", wavWithChunk (file ("ixml.wav"), plain.wav, "iXML", juce::MemoryBlock ("<?xml version=\"1.0\"?><BWFXML>", 29), forty), plain.wav },
        { "WAV with a 40 MB LIST chunk", wavWithChunk (file ("list.wav"), plain.wav, "LIST", listStart, forty), plain.wav },
        { "AIFF with a 40 MB APPL chunk", aiffWith (file ("appl.aiff"), plain.aiff, "APPL", forty, false), plain.aiff },
        { "AIFF with its sound before its format", aiffWith (file ("first.aiff"), plain.aiff, "ANNO", 2, true), plain.aiff },
        { "FLAC with 45 MB of padding", flacWithBlocks (file ("padded.flac"), plain.flac, 1, {}, 3, fifteenMillion), plain.flac },
        { "FLAC with 45 MB of pictures", flacWithBlocks (file ("pictures.flac"), plain.flac, 6, pictureStart, 3, fifteenMillion), plain.flac },
        { "FLAC behind a 40 MB ID3 picture", behindPicture (file ("tagged.flac"), plain.flac, forty), plain.flac },
        { "MP3 behind a 40 MB ID3 picture", behindPicture (file ("tagged.mp3"), plain.mp3, forty), plain.mp3 },
        { "Ogg Vorbis with a 10 MB comment", commented, plain.ogg },
        { "MP3 after 2 KB of zeros", after (file ("zeros.mp3"), juce::MemoryBlock (2048, true), plain.mp3), plain.mp3 },
        { "MP3 after 2 KB of junk", after (file ("junk.mp3"), junk (2048), plain.mp3), plain.mp3 },
        { "MP3 in a WAV wrapper", mp3InWav (file ("wrapped.wav"), plain.mp3), plain.mp3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto expected = samplesOf (c.plain);
        ASSERT_GT (expected.size(), 44100u);
        EXPECT_TRUE (samplesOf (c.sound) == expected);
        EXPECT_NE (loadRoot (c.sound), nullptr);
    }
}

TEST (SoundFileReader, AHeaderCutShortIsRefused)
{
    const auto plain = makePlainSounds();
    const auto folder = fixtureFolder ("cut");
    const auto file = [&] (const char* name) { return folder.getChildFile (name); };
    const auto mb = (juce::uint32) megabyte;

    // Each file ends inside a chunk, a metadata block or a tag that claims more
    // than it holds; the FLAC once loaded as silence from its stream info.
    const std::pair<const char*, juce::File> cases[] = {
        { "FLAC ending in its padding", flacWithBlocks (file ("padding.flac"), plain.flac, 1, {}, 1, mb, 4096) },
        { "WAV ending in its bext chunk", headOf (file ("bext.wav"), wavWithChunk (file ("whole.wav"), plain.wav, "bext", {}, mb), 8192, 8192) },
        { "MP3 ending in its ID3 tag", headOf (file ("tag.mp3"), behindPicture (file ("whole.mp3"), plain.mp3, mb), 8192, 8192) },
    };

    for (const auto& [name, sound] : cases)
    {
        SCOPED_TRACE (name);
        EXPECT_TRUE (samplesOf (sound).empty());
        EXPECT_EQ (loadRoot (sound), nullptr);
    }
}

TEST (SoundFileReader, AStreamThatRunsIntoZerosIsNeverSilence)
{
    const auto plain = makePlainSounds();
    const auto folder = fixtureFolder ("unfinished");
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    // 9,000 real bytes, then zeros to 2 GB: an unfinished download. FLAC and
    // MP3 frames cannot be told from the zeros without decoding, so the first
    // read that reaches them fails after a few MB; Ogg pages can, so the
    // sound before them loads, sample for sample.
    constexpr juce::int64 size = (juce::int64) 2 << 30, mostRead = 16 * megabyte;
    const struct
    {
        const char* name;
        juce::File plain;
        bool loads;
    } cases[] = {
        { "unfinished.flac", plain.flac, false },
        { "unfinished.mp3", plain.mp3, false },
        { "unfinished.ogg", plain.ogg, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto unfinished = headOf (folder.getChildFile (c.name), c.plain, 9000, size);
        juce::int64 read = 0;
        const auto reader = createReaderByContent (std::make_unique<CountingStream> (unfinished, read), formats);
        ASSERT_NE (reader, nullptr);

        const auto frames = (int) std::min<juce::int64> (reader->lengthInSamples, 60 * 44100);
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, frames);
        EXPECT_EQ (reader->read (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), 0, frames), c.loads);
        EXPECT_LT (read, mostRead);
        EXPECT_EQ (loadRoot (unfinished) != nullptr, c.loads);

        if (! c.loads)
            continue;

        const auto whole = samplesOf (c.plain);
        const auto wholeFrames = whole.size() / 2;
        ASSERT_GT (frames, 4096);
        ASSERT_LT ((size_t) frames, wholeFrames);
        EXPECT_GT (buffer.getMagnitude (0, frames), 0.1f);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < frames; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), whole[(size_t) ch * wholeFrames + (size_t) i]) << ch << " " << i;
    }

    // An Ogg stream's first page, 1 GB of zeros, then its last page: the
    // pages end the file, but the headers are never found, and looking for
    // them stops within a few MB.
    const auto ogg = contentOf (plain.ogg);
    const auto* bytes = static_cast<const juce::uint8*> (ogg.getData());
    size_t firstPage = 27 + bytes[26];

    for (int segment = 0; segment < bytes[26]; ++segment)
        firstPage += bytes[27 + segment];

    size_t lastPage = ogg.getSize() - 4;

    while (std::memcmp (bytes + lastPage, "OggS", 4) != 0)
        --lastPage;

    const auto gap = SparseWriter()
                         .bytes (bytes, firstPage)
                         .zeros ((juce::int64) 1 << 30)
                         .bytes (bytes + lastPage, ogg.getSize() - lastPage)
                         .write (folder.getChildFile ("gap.ogg"));
    juce::int64 read = 0;
    EXPECT_EQ (createReaderByContent (std::make_unique<CountingStream> (gap, read), formats), nullptr);
    EXPECT_LT (read, mostRead);
}

TEST (SoundFileReader, DamagedHeadersAreReadWithinBounds)
{
    const auto plain = makePlainSounds();
    const auto folder = fixtureFolder ("damaged");
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    const juce::File sources[] = {
        plain.wav,
        plain.aiff,
        plain.flac,
        plain.mp3,
        plain.ogg,
        flacWithBlocks (folder.getChildFile ("padded.flac"), plain.flac, 1, {}, 2, 3000),
        behindPicture (folder.getChildFile ("tagged.mp3"), plain.mp3, 3000),
        behindTag (folder.getChildFile ("tagged.ogg"), plain.ogg, 64, 64),
        mp3InWav (folder.getChildFile ("wrapped.wav"), plain.mp3),
    };

    // Bytes of the first 256 changed, cut out, repeated or cut off, seeded so
    // that every run tries the same files: whatever a damaged header claims,
    // opening and reading a second takes no more than the file and a few MB.
    juce::Random random (57);

    for (const auto& source : sources)
    {
        const auto original = contentOf (source);

        for (int round = 0; round < 40; ++round)
        {
            SCOPED_TRACE (source.getFileName() + " " + juce::String (round));
            auto bytes = original;

            for (int step = 1 + random.nextInt (3); --step >= 0;)
            {
                const auto at = (size_t) random.nextInt (256);
                const auto count = (size_t) random.nextInt (16);

                switch (random.nextInt (4))
                {
                    case 0: bytes[(int) at] = (char) random.nextInt (256); break;
                    case 1: bytes.removeSection (at, count); break;
                    case 2:
                    {
                        const juce::MemoryBlock repeated (static_cast<const char*> (bytes.getData()) + at, count);
                        bytes.insert (repeated.getData(), count, at + count);
                        break;
                    }
                    default: bytes.setSize (std::min (bytes.getSize(), at + 1024 * (size_t) random.nextInt (64))); break;
                }
            }

            const auto damaged = folder.getChildFile ("damaged.bin");
            ASSERT_TRUE (damaged.replaceWithData (bytes.getData(), bytes.getSize()));
            juce::int64 read = 0;

            if (auto reader = createReaderByContent (std::make_unique<CountingStream> (damaged, read), formats))
            {
                const auto frames = (int) std::clamp<juce::int64> (reader->lengthInSamples, 0, 44100);
                juce::AudioBuffer<float> buffer (2, std::max (1, frames));
                reader->read (buffer.getArrayOfWritePointers(), 2, 0, frames);
            }

            EXPECT_LT (read, (juce::int64) bytes.getSize() + 8 * megabyte);
        }
    }
}

TEST (SoundFileReader, AnOggStreamBehindAnId3TagLoadsAsWithoutIt)
{
    const auto plain = makePlainSounds();
    const auto folder = fixtureFolder ("tagged-ogg");
    const auto file = [&] (const char* name) { return folder.getChildFile (name); };

    // Chains of two streams: the tones, then a second of a low tone, each
    // stream with its own serial number or both with the same.
    const auto low = file ("low.wav");
    const auto first = file ("first.ogg"), second = file ("second.ogg"), again = file ("again.ogg");
    ASSERT_TRUE (tool ({ "sox", "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", low.getFullPathName(), "synth", "1", "sine", "110" }));
    ASSERT_TRUE (tool ({ "oggenc", "-Q", "-s", "1", plain.wav.getFullPathName(), "-o", first.getFullPathName() }));
    ASSERT_TRUE (tool ({ "oggenc", "-Q", "-s", "2", low.getFullPathName(), "-o", second.getFullPathName() }));
    ASSERT_TRUE (tool ({ "oggenc", "-Q", "-s", "1", low.getFullPathName(), "-o", again.getFullPathName() }));
    const auto chain = SparseWriter().bytes (contentOf (first)).bytes (contentOf (second)).write (file ("chain.ogg"));
    const auto oneSerial = SparseWriter().bytes (contentOf (first)).bytes (contentOf (again)).write (file ("one-serial.ogg"));

    const auto kb4 = (juce::uint32) 4096, forty = (juce::uint32) (40 * megabyte);
    const struct
    {
        const char* name;
        juce::File sound, plain;
    } cases[] = {
        { "behind a 4 KB tag", behindTag (file ("tagged.ogg"), plain.ogg, kb4, kb4), plain.ogg },
        { "behind a 40 MB picture", behindPicture (file ("pictured.ogg"), plain.ogg, forty), plain.ogg },
        { "a chain of two streams behind a 4 KB tag", behindTag (file ("chain-tagged.ogg"), chain, kb4, kb4), chain },
        { "a chain of one serial number behind a 4 KB tag", behindTag (file ("one-tagged.ogg"), oneSerial, kb4, kb4), oneSerial },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto loads = [&]
        {
            const auto expected = samplesOf (c.plain);
            return expected.size() > 44100 && samplesOf (c.sound) == expected && loadRoot (c.sound) != nullptr;
        };

        // The reader takes the stream once, and not the tag.
        const auto bounded = [&]
        {
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            juce::int64 read = 0;
            const auto reader = createReaderByContent (std::make_unique<CountingStream> (c.sound, read), formats);
            return reader != nullptr && ! vell::testkit::samplesOf (*reader, reader->lengthInSamples).empty()
                   && read < c.plain.getSize() + 4 * megabyte;
        };

        EXPECT_EQ (inChild (loads), ChildEnd::returnedTrue);
        EXPECT_EQ (inChild (bounded), ChildEnd::returnedTrue);
    }

    // A tag whose size goes past the file's end, or ends inside the tag or
    // inside the stream's first page: the stream is not where the tag says,
    // and the file is refused, within bounds.
    const std::pair<const char*, juce::File> lying[] = {
        { "a tag that claims 100 MB", behindTag (file ("past.ogg"), plain.ogg, kb4, (juce::uint32) (100 * megabyte)) },
        { "a tag that claims 96 bytes less", behindTag (file ("short.ogg"), plain.ogg, kb4, kb4 - 96) },
        { "a tag that claims 96 bytes more", behindTag (file ("long.ogg"), plain.ogg, kb4, kb4 + 96) },
    };

    for (const auto& [name, sound] : lying)
    {
        SCOPED_TRACE (name);
        const auto refused = [&] { return samplesOf (sound).empty() && loadRoot (sound) == nullptr; };
        EXPECT_EQ (inChild (refused), ChildEnd::returnedTrue);
    }
}
