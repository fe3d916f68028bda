#include "engine/SoundFileReader.h"
#include "engine/SoundFileLayout.h"
#include "engine/SystemDecoder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace vell::brisanca
{
namespace
{
using namespace soundfile;

// Chunks or metadata blocks walked before a file's sound; real files hold a few.
constexpr int mostChunks = 1024;

// No compressed stream holds this many zero bytes in a row: a FLAC frame is
// at most about 2 MB, an MPEG frame a few KB, an Ogg page 64 KB, and each
// starts with a signature.
constexpr juce::int64 voidZeros = (juce::int64) 4 << 20;

// A format chunk larger than this describes no sound.
constexpr juce::uint32 mostFormatChunkBytes = 64 * 1024;

// Small reads of a header come from memory, not one system call each.
constexpr int readBufferBytes = 64 * 1024;

// The framework's WAV and AIFF readers read through a buffer of 480 x 3 x 4 =
// 5,760 bytes, as many whole frames at a time as fit in it: a wider frame
// reads as none at all, and the read never ends.
constexpr juce::int64 widestFrame = 480 * 3 * 4;

// Chunks the framework's WAV reader knows by name. Past them its walk goes on
// by their lengths; a chunk of another name and no length ends it.
bool isNamedByWaveReader (const juce::uint8* id)
{
    for (const auto* name : { "fmt ", "data", "bext", "smpl", "inst", "INST", "cue ", "axml", "iXML", "LIST", "acid", "Trkn" })
        if (is (id, name))
            return true;

    return false;
}

// Whether the framework's WAV reader can read the frames of `layout`, whose
// format chunk's body starts `at` bytes into what the reader is shown. The
// reader takes the format's numbers one after another from there, on into
// what follows when the chunk is short, and a number the stream ends inside
// reads as 0. Its frame is the channels times the bits of a sample over 8 (a
// count it reads as signed 16 bits and then takes unsigned), or, for a sample
// of more than 64 bits, the bytes a second over the rate, and then its
// samples' width the frame over the channels: a frame that is not a whole
// number of samples reads out of step with them, and floats are read so only
// at the width they say (16 or 32 bits; any other is refused later), never at
// one the byte rate makes. A rate that is not positive is refused by the
// reader anyway, and a division by -1 could trap.
bool waveFramesFit (FileBytes& file, const Layout& layout, size_t at)
{
    juce::MemoryBlock shown (static_cast<const char*> (layout.head.getData()) + at, layout.head.getSize() - at);
    const auto sound = (size_t) std::clamp<juce::int64> (layout.tailEnd - layout.tailStart, 0, 16);
    const auto headBytes = shown.getSize();
    shown.setSize (headBytes + sound);

    if (! file.read (layout.tailStart, static_cast<char*> (shown.getData()) + headBytes, (juce::int64) sound))
        return false;

    const auto number = [&] (size_t offset, size_t size) -> juce::uint32
    {
        if (offset + size > shown.getSize())
            return 0;

        const auto* bytes = static_cast<const char*> (shown.getData()) + offset;
        return size == 2 ? (juce::uint32) (juce::int32) (juce::int16) juce::ByteOrder::littleEndianShort (bytes)
                         : juce::ByteOrder::littleEndianInt (bytes);
    };

    const auto channels = number (2, 2), bits = number (14, 2);
    const auto rate = (juce::int32) number (4, 4), bytesPerSecond = (juce::int32) number (8, 4);

    // The reader's floats: its tag says so, or an extensible format's sub-format.
    const auto tag = number (0, 2) & 0xffff;
    const auto formatBytes = juce::ByteOrder::littleEndianInt (static_cast<const char*> (layout.head.getData()) + at - 4);
    const bool floats = tag == 3 || (tag == 0xfffe && formatBytes >= 40 && number (24, 4) == 3);

    if (rate <= 0 || (floats && bits > 64))
        return false;

    const auto frame = bits > 64 ? (juce::int64) (bytesPerSecond / rate) : (juce::int64) ((channels * bits) / 8);
    return frame <= widestFrame && ! (bits > 64 && frame > 0 && channels != 0 && (juce::uint32) frame % channels != 0);
}

// Whether the framework's WAV and AIFF readers decode samples of `bits` bits:
// they take every width up to 32 and give silence for all but these.
bool decodesWidth (int bits)
{
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The bits of the whole bytes that hold a sample of `bits` bits (1 to 32),
// where WAV and AIFF store one whose width is not a whole number of bytes: in
// their top bits, the rest zeros. So it reads as a sample of those bytes.
int wholeBytesBits (int bits)
{
    return (bits + 7) / 8 * 8;
}

void writeLittleEndianShort (char* at, int value)
{
    at[0] = (char) (value & 0xff);
    at[1] = (char) ((value >> 8) & 0xff);
}

// The format chunk `format` (its header included) as the WAV reader is shown
// it. Integer samples of a width that is not a whole number of bytes, whose
// block size gives each the whole bytes that hold it, are shown as samples of
// those bytes (12 bits as 16, 20 as 24), which the reader decodes. An
// extensible format's speaker mask is shown without bit 31, which names no
// speaker and which the reader, taking the mask as a signed number, would
// negate.
juce::MemoryBlock waveFormatShown (juce::MemoryBlock format)
{
    auto* body = static_cast<char*> (format.getData()) + 8;
    const auto length = juce::ByteOrder::littleEndianInt (body - 4);

    if (length < 16)
        return format;

    const auto tag = juce::ByteOrder::littleEndianShort (body);
    const bool extensible = tag == 0xfffe && length >= 40;
    const auto channels = (int) (juce::int16) juce::ByteOrder::littleEndianShort (body + 2);
    const auto blockBytes = (int) juce::ByteOrder::littleEndianShort (body + 12);
    const auto bits = (int) (juce::int16) juce::ByteOrder::littleEndianShort (body + 14);
    const bool integers = tag == 1 || (extensible && juce::ByteOrder::littleEndianInt (body + 24) == 1);

    if (integers && bits >= 1 && bits <= 32 && ! decodesWidth (bits) && channels > 0
        && blockBytes == channels * (wholeBytesBits (bits) / 8))
        writeLittleEndianShort (body + 14, wholeBytesBits (bits));

    if (extensible)
        body[23] = (char) (body[23] & 0x7f);

    return format;
}

// RIFF or RF64 WAVE: the format chunk (and RF64's size chunk) and the data
// chunk, the chunks between them passed over by their sizes. The sound is the
// last data chunk, as the framework's reader takes it: past the first, the
// walk goes on as far as the reader's own would (the RIFF's declared size, the
// end of the file, or a chunk it does not know that has no length), and each
// data chunk found there replaces the one before, with the format chunk that
// precedes it.
std::optional<Layout> waveLayout (FileBytes& file, const juce::uint8* first)
{
    const bool rf64 = is (first, "RF64");
    juce::MemoryBlock sizes, format;
    juce::int64 at = 12, rf64DataBytes = 0;
    juce::int64 riffEnd = 8 + (juce::int64) juce::ByteOrder::littleEndianInt (first + 4); // RF64's is in its size chunk
    std::optional<Layout> sound;

    for (int chunk = 0; chunk < mostChunks && ! (sound.has_value() && at >= riffEnd); ++chunk)
    {
        juce::uint8 header[8];

        if (! file.read (at, header, 8))
            break;

        const auto length = (juce::int64) juce::ByteOrder::littleEndianInt (header + 4);
        const auto body = at + 8;
        auto next = body + length + (length & 1);

        if (is (header, "data"))
        {
            if (format.getSize() < 10 || (rf64 && sizes.isEmpty()))
                break;

            const auto dataBytes = std::clamp<juce::int64> (rf64 ? rf64DataBytes : length, 0, file.size - body);
            const auto end = std::min (file.size, body + dataBytes + (dataBytes & 1));
            const auto formatTag = juce::ByteOrder::littleEndianShort (static_cast<const char*> (format.getData()) + 8);

            // An RF64 reader passes over every data chunk by the size chunk's length.
            if (rf64 && rf64DataBytes > 0)
                next = body + std::min (rf64DataBytes, file.size) + (rf64DataBytes & 1);

            // MPEG audio in a WAV wrapper is read by the MP3 reader.
            if (formatTag == 0x55 || formatTag == 0x50)
            {
                sound = Layout { Reader::mp3, {}, body, end };
            }
            else
            {
                juce::MemoryOutputStream head;
                head.write (first, 4);
                const auto riffBytes = std::min<juce::int64> (0xffffffff, 4 + (juce::int64) sizes.getSize()
                                                                                 + (juce::int64) format.getSize() + 8 + (end - body));
                head.writeInt (rf64 ? -1 : (int) (juce::uint32) riffBytes);
                head.write ("WAVE", 4);

                // The reader adds RF64's data size to a position in 64 signed
                // bits: a size beyond the file's is shown as the file's, which
                // bounds the sound as much.
                auto sizesShown = sizes;

                if (rf64DataBytes > file.size)
                {
                    const auto fileBytes = juce::ByteOrder::swapIfBigEndian ((juce::uint64) file.size);
                    sizesShown.copyFrom (&fileBytes, 16, sizeof (fileBytes));
                }

                head << sizesShown << waveFormatShown (format);
                head.write (header, 8);
                sound = Layout { Reader::wav, head.getMemoryBlock(), body, end };
            }
        }

        const bool keep = (rf64 && chunk == 0 && is (header, "ds64")) || is (header, "fmt ");

        if (keep)
        {
            if (length > mostFormatChunkBytes || (is (header, "ds64") && length < 28))
                break;

            juce::MemoryBlock chunkBytes (8 + (size_t) (length + (length & 1)), true);
            std::memcpy (chunkBytes.getData(), header, 8);

            if (! file.read (body, static_cast<char*> (chunkBytes.getData()) + 8, length))
                break;

            if (is (header, "ds64"))
            {
                const auto* numbers = static_cast<const char*> (chunkBytes.getData()) + 8;
                const auto riffBytes = juce::ByteOrder::littleEndianInt64 (numbers);
                riffEnd = riffBytes > (juce::uint64) std::numeric_limits<juce::int64>::max() - 8
                              ? std::numeric_limits<juce::int64>::max()
                              : 8 + (juce::int64) riffBytes;
                rf64DataBytes = (juce::int64) juce::ByteOrder::littleEndianInt64 (numbers + 8);
            }

            (is (header, "ds64") ? sizes : format) = chunkBytes;
        }

        if (next > file.size || (sound.has_value() && length == 0 && ! isNamedByWaveReader (header)))
            break;

        at = next;
    }

    if (sound.has_value() && sound->reader == Reader::wav && ! waveFramesFit (file, *sound, 12 + sizes.getSize() + 8))
        return {};

    return sound;
}

// The float an IEEE 754 half float (binary16) stands for.
float halfFloat (juce::uint16 bits)
{
    const float sign = (bits & 0x8000) != 0 ? -1.0f : 1.0f;
    const int exponent = (bits >> 10) & 0x1f, fraction = bits & 0x3ff;

    if (exponent == 0)
        return sign * std::ldexp ((float) fraction, -24);
    if (exponent == 31)
        return fraction == 0 ? sign * std::numeric_limits<float>::infinity() : std::numeric_limits<float>::quiet_NaN();

    return sign * std::ldexp ((float) (fraction | 0x400), exponent - 25);
}

// A WAV of half floats. The framework's reader flags its samples as floats but
// reads them as 16-bit integers, each into the top of a 32-bit sample: here
// each is turned into the float its bits stand for.
class HalfFloatReader final : public juce::AudioFormatReader
{
public:
    explicit HalfFloatReader (std::unique_ptr<juce::AudioFormatReader> readerToOwn)
        : juce::AudioFormatReader (nullptr, readerToOwn->getFormatName()), inner (std::move (readerToOwn))
    {
        sampleRate = inner->sampleRate;
        bitsPerSample = 16;
        lengthInSamples = inner->lengthInSamples;
        numChannels = inner->numChannels;
        usesFloatingPointData = true;
        metadataValues = inner->metadataValues;
    }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        if (! inner->readSamples (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples))
            return false;

        for (int channel = 0; channel < numDestChannels; ++channel)
        {
            if (auto* samples = destChannels[channel])
            {
                for (int i = startOffsetInDestBuffer; i < startOffsetInDestBuffer + numSamples; ++i)
                {
                    const auto decoded = halfFloat ((juce::uint16) ((juce::uint32) samples[i] >> 16));
                    std::memcpy (samples + i, &decoded, sizeof (decoded));
                }
            }
        }

        return true;
    }

private:
    std::unique_ptr<juce::AudioFormatReader> inner;
};

// Chunks the framework's AIFF reader reads; once it has a version, a common
// and a sound data chunk, it stops at the first chunk of any other name.
bool isNamedByAiffReader (const juce::uint8* id)
{
    for (const auto* name : { "FVER", "COMM", "SSND", "MARK", "COMT", "INST", "basc", "cate" })
        if (is (id, name))
            return true;
    return false;
}

// An AIFF's common chunk body `common` of `length` bytes as the reader is
// shown it: integer samples of a width that is not a whole number of bytes
// are shown as samples of the whole bytes that hold them (12 bits as 16, 4 as
// 8), which the reader decodes.
void showAiffWidthByItsBytes (juce::MemoryBlock& common, juce::int64 length)
{
    auto* body = static_cast<char*> (common.getData());

    if (length < 8)
        return;

    const auto bits = (int) (juce::int16) juce::ByteOrder::bigEndianShort (body + 6);
    const bool floats = length >= 22 && (is (body + 18, "fl32") || is (body + 18, "FL32"));

    if (! floats && bits >= 1 && bits <= 32 && ! decodesWidth (bits))
    {
        body[6] = 0;
        body[7] = (char) wholeBytesBits (bits);
    }
}

// FORM AIFF or AIFC: the version and common chunks and the sound data chunk,
// in whichever order they stand, the chunks between them passed over by their
// sizes. As the framework's reader did, the sound is the last sound data
// chunk before the FORM ends (or the reader would stop), and it is no longer
// than the shortest sound data chunk since the last common chunk.
std::optional<Layout> aiffLayout (FileBytes& file, const juce::uint8* first)
{
    juce::MemoryOutputStream kept;
    bool common = false, version = false;
    juce::uint8 sound[16] {}; // the sound data chunk's header, its offset and block size
    juce::int64 soundStart = -1, soundEnd = 0;
    juce::int64 shortestSince = -1; // the shortest sound data chunk since the last common chunk
    std::vector<size_t> versions;   // where each version chunk's body lies in `kept`
    const auto formEnd = std::min (file.size, 8 + (juce::int64) (juce::uint32) juce::ByteOrder::bigEndianInt (first + 4));
    juce::int64 at = 12;

    const auto layout = [&]
    {
        // The reader takes the sound's length from the chunk's header.
        if (shortestSince >= 0)
            for (int i = 0; i < 4; ++i)
                sound[4 + i] = (juce::uint8) ((juce::uint64) shortestSince >> (24 - 8 * i));

        juce::MemoryOutputStream head;
        head.write ("FORM", 4);
        head.writeIntBigEndian ((int) std::min<juce::int64> (std::numeric_limits<int>::max(),
                                                             4 + (juce::int64) kept.getDataSize() + 16 + (soundEnd - soundStart)));
        head.write (first + 8, 4);
        head << kept.getMemoryBlock();
        head.write (sound, sizeof (sound));

        // The reader stops at a version it does not know, here always before
        // the sound, which it then never finds. It takes the version from the
        // four bytes after the chunk's header, whatever the chunk's length.
        for (const auto body : versions)
        {
            const auto number = juce::ByteOrder::bigEndianInt (static_cast<const char*> (head.getData()) + 12 + body);

            if (number != 0 && number != 0xa2805140)
                return std::optional<Layout> {};
        }

        return std::optional<Layout> { Layout { Reader::aiff, head.getMemoryBlock(), soundStart, soundEnd } };
    };

    for (int chunk = 0; chunk < mostChunks; ++chunk)
    {
        const bool found = common && soundStart >= 0;
        juce::uint8 header[8];

        // Once the sound is found, the walk goes on only as far as the
        // framework's reader went; whatever stops it there keeps the sound.
        if (found && (at + 8 > formEnd || ! file.read (at, header, 8)))
            return layout();
        if (! found && ! file.read (at, header, 8))
            return {};
        if (found && version && ! isNamedByAiffReader (header))
            return layout();

        const auto length = (juce::int64) (juce::uint32) juce::ByteOrder::bigEndianInt (header + 4);
        const auto body = at + 8, end = body + length;

        if (is (header, "SSND"))
        {
            // Its offset and block size come first, then the sound.
            juce::uint8 place[8];
            if (length < 8 || ! file.read (body, place, 8))
                return found ? layout() : std::optional<Layout> {};

            std::memcpy (sound, header, 8);
            std::memcpy (sound + 8, place, 8);
            soundStart = body + 8;
            soundEnd = std::min (file.size, end);
            if (common)
                shortestSince = shortestSince < 0 ? length : std::min (shortestSince, length);
        }
        else if (is (header, "COMM") || is (header, "FVER"))
        {
            // A common or version chunk after the sound is not shown to the reader.
            if (found)
                return layout();

            if (length > mostFormatChunkBytes)
                return {};

            juce::MemoryBlock chunkBytes ((size_t) (length + (length & 1)), true);

            if (! file.read (body, chunkBytes.getData(), length))
                return {};

            if (is (header, "COMM"))
            {
                common = true;
                shortestSince = -1;
                showAiffWidthByItsBytes (chunkBytes, length);
            }
            else
            {
                version = true;
                versions.push_back (kept.getDataSize() + 8);
            }

            kept.write (header, 8);
            kept << chunkBytes;
        }

        const auto next = end + (end & 1);

        if (next > file.size)
            return common && soundStart >= 0 ? layout() : std::optional<Layout> {};

        at = next;
    }

    return common && soundStart >= 0 ? layout() : std::optional<Layout> {};
}

// FLAC from `at`: the stream info, then the frames after the last metadata
// block; padding, pictures and the rest are passed over by their lengths.
std::optional<Layout> flacLayout (FileBytes& file, juce::int64 at)
{
    juce::uint8 info[4 + 34];

    if (! file.read (at + 4, info, sizeof (info)) || (info[0] & 0x7f) != 0
        || ((info[1] << 16) | (info[2] << 8) | info[3]) != 34)
        return {};

    auto block = at + 4;

    for (int count = 0; count < mostChunks; ++count)
    {
        juce::uint8 header[4];

        if (! file.read (block, header, 4) || (header[0] & 0x7f) == 127)
            return {};

        block += 4 + ((header[1] << 16) | (header[2] << 8) | header[3]);

        if (block > file.size)
            return {};

        if ((header[0] & 0x80) != 0)
        {
            Layout layout { Reader::flac, {}, block, file.size };
            const juce::uint8 lastInfo[] = { 'f', 'L', 'a', 'C', 0x80, 0, 0, 34 };
            layout.head.append (lastInfo, sizeof (lastInfo));
            layout.head.append (info + 4, 34);

            // Without a length the reader decodes every frame to count them.
            const auto totalSamples = ((juce::uint64) (info[4 + 13] & 0x0f) << 32)
                                      | (juce::uint64) juce::ByteOrder::bigEndianInt (info + 4 + 14);

            if (totalSamples == 0)
                layout.openingBytes = std::numeric_limits<juce::int64>::max();

            return layout;
        }
    }

    return {};
}

// Where the ID3v2 tags from `at` end: each declares its size, and a footer
// adds ten bytes.
juce::int64 afterTags (FileBytes& file, juce::int64 at)
{
    for (int tag = 0; tag < 8; ++tag)
    {
        juce::uint8 header[10];

        if (! file.read (at, header, 10) || ! is (header, "ID3") || ((header[6] | header[7] | header[8] | header[9]) & 0x80) != 0)
            break;

        at += 10 + ((header[6] << 21) | (header[7] << 14) | (header[8] << 7) | header[9]) + ((header[5] & 0x10) != 0 ? 10 : 0);
    }

    return at;
}

// The length of the MPEG audio frame whose header is `header`, counted as the
// MP3 reader counts it; 0 when the reader takes it for no frame.
int mpegFrameBytes (juce::uint32 header)
{
    static constexpr int kbps[2][3][16] = {
        { { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448 },
          { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384 },
          { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 } },
        { { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256 },
          { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 },
          { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 } }
    };
    static constexpr int rates[] = { 44100, 48000, 32000, 22050, 24000, 16000, 11025, 12000, 8000 };

    const auto layer = (int) (4 - ((header >> 17) & 3));
    const auto bitrate = (int) ((header >> 12) & 15), rateIndex = (int) ((header >> 10) & 3);

    if ((header & 0xffe00000) != 0xffe00000 || layer == 4 || bitrate == 0 || bitrate == 15 || rateIndex == 3 || (header & 3) == 2)
        return 0;

    const bool mpeg25 = (header & (1u << 20)) == 0;
    const int lsf = mpeg25 ? 1 : ((header & (1u << 19)) != 0 ? 0 : 1);
    const int rate = rates[rateIndex + (mpeg25 ? 6 : lsf * 3)];
    const int padding = (int) ((header >> 9) & 1);
    const int rateKbps = kbps[lsf][layer - 1][bitrate];

    if (layer == 1)
        return (rateKbps * 12000 / rate + padding) * 4;
    if (layer == 2)
        return rateKbps * 144000 / rate + padding;
    return rateKbps * 144000 / (rate << lsf) + padding;
}

// The first frame of an MPEG stream from `from` whose header lies within 64
// KB of it, found where a second frame of the same kind follows it: where it
// starts, and its header.
std::optional<std::pair<juce::int64, juce::uint32>> firstMpegFrame (FileBytes& file, juce::int64 from)
{
    constexpr int longestFrame = 4096;
    const auto count = (int) std::clamp<juce::int64> (file.size - from, 0, searchBytes + longestFrame);
    juce::HeapBlock<juce::uint8> bytes ((size_t) count);

    if (! file.read (from, bytes, count))
        return {};

    const auto headerAt = [&] (int i) { return juce::ByteOrder::bigEndianInt (bytes + i); };

    for (int at = 0; at + 4 <= std::min (count, searchBytes); ++at)
    {
        const auto first = headerAt (at);
        const int length = mpegFrameBytes (first);

        if (length <= 0 || at + length + 4 > count)
            continue;

        const auto second = headerAt (at + length);

        if (mpegFrameBytes (second) > 0 && (first & 0xfffe0c00) == (second & 0xfffe0c00))
            return std::pair { from + at, first };
    }

    return {};
}

// An MPEG stream whose first frame lies within the first 64 KB.
std::optional<Layout> mpegLayout (FileBytes& file)
{
    if (const auto frame = firstMpegFrame (file, 0))
        return Layout { Reader::mp3, {}, frame->first, file.size };

    return {};
}

// What the framework's readers misread or refuse goes to the system's
// decoder instead: an MP3 whose first frames are MPEG-2 or 2.5 layer III (the
// framework's MP3 reader counts their 576 samples as 1,152), shown as the MP3
// reader would have been shown it; an Ogg Opus stream, and a file of no
// structure the walks know, whole. Anything else keeps `layout`.
std::optional<Layout> systemDecoderLayout (FileBytes& file, std::optional<Layout> layout, juce::int64 start)
{
    const auto whole = [&] (juce::int64 from, juce::int64 to)
    {
        Layout shown { Reader::system, {}, from, to };
        shown.openingBytes = std::numeric_limits<juce::int64>::max(); // the decoder bounds its own reading
        return std::optional<Layout> { shown };
    };

    if (! layout.has_value())
        return whole (0, file.size);

    if (layout->reader == Reader::mp3)
    {
        const auto frame = firstMpegFrame (file, layout->tailStart);
        const bool layerThree = frame.has_value() && ((frame->second >> 17) & 3) == 1;
        const bool mpeg1 = frame.has_value() && ((frame->second >> 19) & 3) == 3;

        if (layerThree && ! mpeg1)
            return whole (layout->tailStart, layout->tailEnd);
    }

    juce::uint8 page[27], packet[8];

    if (layout->reader == Reader::ogg && start == 0 && file.read (0, page, sizeof (page))
        && file.read (27 + page[26], packet, sizeof (packet)) && is (packet, "OpusHead"))
        return whole (0, file.size);

    return layout;
}

// How the file is shown to its reader, as from `start`: 0, or where an ID3
// tag before an Ogg stream ends, the stream's pages being walked and shown as
// a file of their own that begins there.
std::optional<Layout> layoutOf (FileBytes& file, const std::function<bool()>& stopped, juce::int64& start)
{
    juce::uint8 first[12];

    if (! file.read (0, first, sizeof (first)))
        return {};

    if ((is (first, "RIFF") || is (first, "RF64")) && is (first + 8, "WAVE"))
        return waveLayout (file, first);
    if (is (first, "FORM") && (is (first + 8, "AIFF") || is (first + 8, "AIFC")))
        return aiffLayout (file, first);
    if (is (first, "fLaC"))
        return flacLayout (file, 0);
    if (is (first, "OggS"))
        return oggLayout (file);

    if (is (first, "ID3"))
    {
        // A tag can stand before FLAC or Ogg as well as before MP3.
        const auto at = afterTags (file, 0);
        char after[4];

        if (at > file.size)
            return {};

        const bool read = file.read (at, after, 4);

        if (read && is (after, "fLaC"))
            return flacLayout (file, at);

        if (read && is (after, "OggS"))
        {
            juce::SubregionStream rest (&file.stream, at, file.size - at, false);
            FileBytes pages (rest, stopped);
            start = at;
            return oggLayout (pages);
        }

        return Layout { Reader::mp3, {}, at, file.size };
    }

    return mpegLayout (file);
}

template <typename Format>
juce::AudioFormat* registered (juce::AudioFormatManager& formats)
{
    for (auto* format : formats)
        if (dynamic_cast<Format*> (format) != nullptr)
            return format;
    return nullptr;
}

juce::AudioFormat* formatFor (Reader reader, juce::AudioFormatManager& formats)
{
    switch (reader)
    {
        case Reader::wav: return registered<juce::WavAudioFormat> (formats);
        case Reader::aiff: return registered<juce::AiffAudioFormat> (formats);
        case Reader::flac: return registered<juce::FlacAudioFormat> (formats);
        case Reader::ogg: return registered<juce::OggVorbisAudioFormat> (formats);
        case Reader::mp3: return registered<juce::MP3AudioFormat> (formats);
        case Reader::system: return registered<SystemDecoderFormat> (formats);
    }
    return nullptr;
}

// `head`, then the source's bytes from tailStart to tailEnd, as one stream,
// with the pages of `rewrites` rewritten.
class SplicedStream final : public juce::InputStream
{
public:
    SplicedStream (std::unique_ptr<juce::InputStream> sourceToOwn, const Layout& layout)
        : source (std::move (sourceToOwn)), head (layout.head), rewrites (layout.rewrites), tailStart (layout.tailStart),
          total ((juce::int64) layout.head.getSize() + std::max<juce::int64> (0, layout.tailEnd - layout.tailStart))
    {
    }

    juce::int64 getTotalLength() override { return total; }
    bool isExhausted() override { return position >= total; }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        position = std::clamp<juce::int64> (newPosition, 0, total);
        return true;
    }

    int read (void* destBuffer, int maxBytesToRead) override
    {
        auto* dest = static_cast<char*> (destBuffer);
        const auto headBytes = (juce::int64) head.getSize();
        int done = 0;

        if (position < headBytes && maxBytesToRead > 0)
        {
            done = (int) std::min<juce::int64> (maxBytesToRead, headBytes - position);
            std::memcpy (dest, static_cast<const char*> (head.getData()) + position, (size_t) done);
            position += done;
        }

        const auto wanted = (int) std::min<juce::int64> (maxBytesToRead - done, total - position);

        const auto from = tailStart + position - headBytes;

        if (wanted > 0 && source->setPosition (from))
        {
            const int got = std::max (0, source->read (dest + done, wanted));
            rewrite (dest + done, from, got);
            position += got;
            done += got;
        }

        return done;
    }

private:
    // Puts the rewritten granule positions, serial numbers and checksums
    // into the `count` bytes `bytes` read from the source's `from`.
    void rewrite (char* bytes, juce::int64 from, int count) const
    {
        const auto before = [] (const PageRewrite& page, juce::int64 at) { return page.at < at; };
        auto page = std::lower_bound (rewrites.begin(), rewrites.end(), from - 26, before);

        for (; page != rewrites.end() && page->at + 6 < from + count; ++page)
        {
            const struct
            {
                juce::int64 at;
                juce::uint64 value;
                int bytes;
            } fields[] = { { page->at + 6, (juce::uint64) page->granule, 8 },
                           { page->at + 14, page->serial, 4 },
                           { page->at + 22, page->checksum, 4 } };

            for (const auto& field : fields)
                for (int byte = 0; byte < field.bytes; ++byte)
                    if (const auto p = field.at + byte; p >= from && p < from + count)
                        bytes[p - from] = (char) (field.value >> (8 * byte));
        }
    }

    std::unique_ptr<juce::InputStream> source;
    const juce::MemoryBlock head;
    const std::vector<PageRewrite> rewrites;
    const juce::int64 tailStart, total;
    juce::int64 position = 0;
};

// Gives a reader at most `openingBytes` until it has opened, ends a
// compressed stream where it runs into a void of zeros, and ends every
// stream once `stopped` answers true.
//
// A read refused past any of them gives nothing and sets errno, as a failing
// disk would, and the stream counts as exhausted where it stops or runs into
// the void: libvorbisfile takes that for a read error and gives up at once,
// where an end of stream would have it look on (seeking back for a page,
// again and again). While the reader opens, a read that gives nothing also
// costs a little of what it may take, so a reader that keeps asking where
// nothing more comes uses it up and is refused.
class GuardStream final : public juce::InputStream
{
public:
    GuardStream (std::unique_ptr<juce::InputStream> sourceToOwn, juce::int64 openingBytes, bool compressed,
                 std::function<bool()> stop)
        : source (std::move (sourceToOwn)), stopped (std::move (stop)), bound (openingBytes), watchZeros (compressed)
    {
    }

    void opened() { bound = std::numeric_limits<juce::int64>::max(); }
    bool wasCutShort() const { return cutShort; }
    bool ranIntoVoid() const { return zeros >= voidZeros; }
    bool wasStopped() const { return stopped && stopped(); }

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override { return ranIntoVoid() || wasStopped() || taken >= bound || source->isExhausted(); }
    juce::int64 getPosition() override { return source->getPosition(); }

    bool setPosition (juce::int64 newPosition) override
    {
        if (! ranIntoVoid() && newPosition != source->getPosition())
            zeros = 0;
        return source->setPosition (newPosition);
    }

    int read (void* destBuffer, int maxBytesToRead) override
    {
        if (maxBytesToRead <= 0)
            return 0;

        if (ranIntoVoid() || wasStopped())
            return refused();

        const auto allowed = (int) std::min<juce::int64> (maxBytesToRead, bound - taken);

        if (allowed < maxBytesToRead && ! source->isExhausted())
            cutShort = true;

        if (allowed <= 0)
            return refused();

        const int got = std::max (0, source->read (destBuffer, allowed));
        taken += got > 0 ? got : emptyReadCost;

        if (! watchZeros)
            return got;

        const auto* bytes = static_cast<const juce::uint8*> (destBuffer);

        for (int i = 0; i < got; ++i)
        {
            zeros = bytes[i] == 0 ? zeros + 1 : 0;

            if (ranIntoVoid())
                return i + 1;
        }

        return got;
    }

private:
    // What a read that gives nothing costs while the reader opens.
    static constexpr juce::int64 emptyReadCost = 4096;

    int refused()
    {
        errno = EIO;
        return 0;
    }

    std::unique_ptr<juce::InputStream> source;
    const std::function<bool()> stopped;
    juce::int64 bound, taken = 0, zeros = 0;
    const bool watchZeros;
    bool cutShort = false;
};

// Where the sound of a chained Ogg stream ends: the first link whose rate
// differs from the first link's, found by the decoding's wrap (at the end of
// this file) the first time it decodes a later link for the reader, which
// tells the wrap whose sound it decodes while it reads.
struct OggSoundEnd
{
    bool known = false;
    int link = std::numeric_limits<int>::max();
};

thread_local OggSoundEnd* oggSoundBeingRead = nullptr;

// A format's reader whose reads fail once its stream has run into a void or
// stopped.
class GuardedReader final : public juce::AudioFormatReader
{
public:
    GuardedReader (std::unique_ptr<juce::AudioFormatReader> readerToOwn, const GuardStream& guardOfReader,
                   juce::int64 soundPastShown)
        : juce::AudioFormatReader (nullptr, readerToOwn->getFormatName()), inner (std::move (readerToOwn)),
          guard (guardOfReader)
    {
        sampleRate = inner->sampleRate;
        bitsPerSample = inner->bitsPerSample;
        lengthInSamples = inner->lengthInSamples + soundPastShown;
        numChannels = inner->numChannels;
        usesFloatingPointData = inner->usesFloatingPointData;
        metadataValues = inner->metadataValues;
    }

    // The sound past what the inner reader is shown (a chain's links past
    // those shown) reads as silence, as it does when read in order: the
    // inner reader is never asked for it, as it would look for it from
    // wherever it last read.
    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        const auto shown = (int) std::clamp<juce::int64> (inner->lengthInSamples - startSampleInFile, 0, numSamples);

        for (int channel = 0; channel < numDestChannels; ++channel)
            if (destChannels[channel] != nullptr)
                std::fill_n (destChannels[channel] + startOffsetInDestBuffer + shown, numSamples - shown, 0);

        if (shown == 0)
            return ! guard.ranIntoVoid() && ! guard.wasStopped();

        const juce::ScopedValueSetter<OggSoundEnd*> reading (oggSoundBeingRead, &oggSoundEnd);
        const bool read = inner->readSamples (destChannels, numDestChannels, startOffsetInDestBuffer,
                                              startSampleInFile, shown);
        return read && ! guard.ranIntoVoid() && ! guard.wasStopped();
    }

private:
    std::unique_ptr<juce::AudioFormatReader> inner;
    const GuardStream& guard;
    OggSoundEnd oggSoundEnd;
};
} // namespace

std::unique_ptr<juce::AudioFormatReader> createReaderByContent (std::unique_ptr<juce::InputStream> stream,
                                                                juce::AudioFormatManager& formats,
                                                                std::function<bool()> stopped)
{
    if (stream == nullptr)
        return {};

    FileBytes file (*stream, stopped);
    juce::int64 start = 0;
    auto layout = layoutOf (file, stopped, start);

    if (registered<SystemDecoderFormat> (formats) != nullptr)
        layout = systemDecoderLayout (file, std::move (layout), start);

    auto* format = layout.has_value() ? formatFor (layout->reader, formats) : nullptr;

    if (format == nullptr)
        return {};

    if (start > 0)
        stream = std::make_unique<juce::SubregionStream> (stream.release(), start, -1, true);

    const bool compressed = layout->reader == Reader::flac || layout->reader == Reader::ogg || layout->reader == Reader::mp3;
    // libvorbisfile reads 2 KB at a time and, opening a chain, seeks for
    // every link: it reads through no buffer, which would read far more at
    // each seek than it asks for.
    std::unique_ptr<juce::InputStream> shown = std::make_unique<SplicedStream> (std::move (stream), *layout);

    if (layout->reader != Reader::ogg)
        shown = std::make_unique<juce::BufferedInputStream> (shown.release(), readBufferBytes, true);

    auto guard = std::make_unique<GuardStream> (std::move (shown), layout->openingBytes, compressed, std::move (stopped));
    auto* watch = guard.get();
    std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (guard.release(), true));

    if (reader == nullptr || watch->wasCutShort() || watch->ranIntoVoid() || watch->wasStopped())
        return {};

    // An AIFF reader's frame is its channels times its bits over 8, counted in
    // 32 bits as the reader counts it: one wider than its buffer never reads,
    // and one of no bytes divides by zero. (A WAV's frame is checked with its
    // format chunk, as its reader may take it from the byte rate instead.)
    const auto aiffFrame = (juce::int64) ((reader->numChannels * reader->bitsPerSample) >> 3);

    if (layout->reader == Reader::aiff && (aiffFrame < 1 || aiffFrame > widestFrame))
        return {};

    // A WAV or AIFF reader left with samples of a width it does not decode
    // would give silence.
    if ((layout->reader == Reader::wav || layout->reader == Reader::aiff) && ! decodesWidth ((int) reader->bitsPerSample))
        return {};

    // Both readers flag float samples of any width, but read every width but
    // 32 bits as integers: noise. A WAV's half floats are decoded; any other
    // width is refused (the readers decode no 64-bit floats either).
    if ((layout->reader == Reader::wav || layout->reader == Reader::aiff) && reader->usesFloatingPointData
        && reader->bitsPerSample != 32)
    {
        if (layout->reader != Reader::wav || reader->bitsPerSample != 16)
            return {};

        reader = std::make_unique<HalfFloatReader> (std::move (reader));
    }

    watch->opened();
    return std::make_unique<GuardedReader> (std::move (reader), *watch, layout->soundPastShown);
}
} // namespace vell::brisanca

// The framework's Ogg reader takes its channel count and rate from a chained
// stream's first link, and copies that many channel pointers from whatever
// link libvorbisfile decodes next. The link sends its decoding here
// (CMakeLists.txt), which holds every link to the first link's channels: a
// link of more channels gives its first ones, and one of fewer gives its
// channels again in turn (a mono link gives its one channel to each), so the
// reader never reads a channel the link does not have. A link of another
// rate ends the sound: the file's layout shows the reader none, and where
// libvorbisfile finds one all the same (in pages the walk could not tell from
// others), the reader that createReaderByContent made takes it for the end of
// the stream and gives silence from then on, whatever link follows. (The
// framework's reader made elsewhere gives silence for that link.)
extern "C" long __real_ov_read_float (OggVorbis_File* file, float*** channels, int samples, int* link);

extern "C" long __wrap_ov_read_float (OggVorbis_File* file, float*** channels, int samples, int* link)
{
    const long got = __real_ov_read_float (file, channels, samples, link);

    if (got <= 0 || ! file->seekable || file->links < 2)
        return got;

    const auto* first = ov_info (file, 0);
    const auto* now = ov_info (file, -1);

    if (first == nullptr || now == nullptr || now->rate != first->rate || now->channels < 1)
        return 0;

    if (auto* end = vell::brisanca::oggSoundBeingRead)
    {
        if (! end->known)
        {
            end->known = true;

            for (int other = 1; other < file->links; ++other)
            {
                if (ov_info (file, other)->rate != first->rate)
                {
                    end->link = other;
                    break;
                }
            }
        }

        if (file->current_link >= end->link)
            return 0;
    }

    if (now->channels >= first->channels || channels == nullptr)
        return got;

    // The pointers the reader is given for a link of fewer channels. It
    // copies the samples before it decodes again, on the same thread, so one
    // set for each thread serves every file that thread reads; a link has at
    // most 255 channels.
    thread_local float* spread[256] {};

    for (int channel = 0; channel < first->channels; ++channel)
        spread[channel] = (*channels)[channel % now->channels];

    *channels = spread;
    return got;
}
