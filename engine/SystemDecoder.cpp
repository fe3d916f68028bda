#include "engine/SystemDecoder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

namespace vell::brisanca
{
namespace
{
const char* const nameOfFormat = "Decoded file";

// Demuxers of single audio files; none of them opens another file.
const char* const demuxers = "mp3,mov,caf,ogg,aac,ac3,eac3,wv,ape,tta,matroska,amr,au";

// What the demuxer reads at a time, and the most it looks at to tell the format.
constexpr int ioBufferBytes = 32 * 1024;
constexpr int probeBytes = 256 * 1024;

// A decoding may take twice the file's bytes and this much more. A seek, and
// a read or a packet that gives nothing, count as a few bytes, so a demuxer
// that keeps seeking or keeps finding nothing runs out as well.
constexpr juce::int64 slackBytes = (juce::int64) 16 << 20;
constexpr juce::int64 seekCost = 4096;
constexpr juce::int64 packetCost = 64;

// No compressed stream holds this many zero bytes in a row.
constexpr juce::int64 voidZeros = (juce::int64) 4 << 20;

// Opening decodes this much of the sound to count it: the minute the
// instrument keeps, and a second more.
constexpr double countedSeconds = 61.0;

// A length past this is no sound's.
constexpr juce::int64 longestSound = (juce::int64) 1 << 40;

// The file as the demuxer reads it: `stream` alone, what each decoding takes
// counted.
class Source
{
public:
    explicit Source (juce::InputStream& s) : stream (s), size (std::max<juce::int64> (0, s.getTotalLength())) {}

    // Zeros in a row are watched for until the stream's codec is known.
    void restart()
    {
        taken = 0;
        zeros = 0;
        watchZeros = true;
        stream.setPosition (0);
    }

    void watch (bool compressed) { watchZeros = compressed; }
    void take (juce::int64 cost) { taken += cost; }
    bool failed() const { return taken > 2 * size + slackBytes || zeros >= voidZeros; }

    static int read (void* opaque, uint8_t* buffer, int bytes)
    {
        auto& source = *static_cast<Source*> (opaque);

        if (source.failed() || bytes <= 0)
            return AVERROR_EOF;

        const int got = std::max (0, source.stream.read (buffer, bytes));
        source.taken += got > 0 ? got : seekCost;

        if (got == 0)
            return AVERROR_EOF;

        if (source.watchZeros)
        {
            for (int i = 0; i < got; ++i)
            {
                source.zeros = buffer[i] == 0 ? source.zeros + 1 : 0;

                if (source.zeros >= voidZeros)
                    return i + 1;
            }
        }

        return got;
    }

    static int64_t seek (void* opaque, int64_t offset, int whence)
    {
        auto& source = *static_cast<Source*> (opaque);

        if ((whence & AVSEEK_SIZE) != 0)
            return source.size;

        const auto from = source.stream.getPosition();
        source.taken += seekCost;

        // No place within the file lies further from another than its size.
        if (offset < -source.size || offset > source.size)
            return AVERROR (EIO);

        juce::int64 to = -1;

        switch (whence & ~AVSEEK_FORCE)
        {
            case SEEK_SET: to = offset; break;
            case SEEK_CUR: to = from + offset; break;
            case SEEK_END: to = source.size + offset; break;
            default: return AVERROR (EINVAL);
        }

        if (to < 0 || to > source.size || source.failed() || ! source.stream.setPosition (to))
            return AVERROR (EIO);

        if (to != from)
            source.zeros = 0;

        return to;
    }

    juce::InputStream& stream;
    const juce::int64 size;

private:
    juce::int64 taken = 0, zeros = 0;
    bool watchZeros = false;
};

// The demuxer opens nothing but the stream it is given.
int refuseOtherFiles (AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR (EPERM);
}

// One pass of decoding through the file, from its start.
class Decoding
{
public:
    ~Decoding()
    {
        av_frame_free (&frame);
        av_packet_free (&packet);
        avcodec_free_context (&codec);
        avformat_close_input (&format);

        if (io != nullptr)
            av_freep (&io->buffer);

        avio_context_free (&io);
    }

    static std::unique_ptr<Decoding> open (Source& source)
    {
        auto decoding = std::make_unique<Decoding>();
        auto* buffer = static_cast<unsigned char*> (av_malloc (ioBufferBytes));

        if (buffer == nullptr)
            return {};

        decoding->io = avio_alloc_context (buffer, ioBufferBytes, 0, &source, &Source::read, nullptr, &Source::seek);
        decoding->format = avformat_alloc_context();

        if (decoding->io == nullptr)
            av_free (buffer);

        if (decoding->io == nullptr || decoding->format == nullptr)
            return {};

        decoding->format->pb = decoding->io;
        decoding->format->flags |= AVFMT_FLAG_CUSTOM_IO;
        decoding->format->io_open = refuseOtherFiles;

        AVDictionary* options = nullptr;
        av_dict_set (&options, "format_whitelist", demuxers, 0);
        av_dict_set_int (&options, "formatprobesize", probeBytes, 0);
        const int opened = avformat_open_input (&decoding->format, nullptr, nullptr, &options);
        av_dict_free (&options);

        if (opened < 0) // the context is freed
            return {};

        auto& format = *decoding->format;

        // The first audio stream; its rate and channels come with its first frame.
        for (unsigned int i = 0; i < format.nb_streams && decoding->stream < 0; ++i)
            if (format.streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
                decoding->stream = (int) i;

        if (decoding->stream < 0)
            return {};

        for (unsigned int i = 0; i < format.nb_streams; ++i)
            if ((int) i != decoding->stream)
                format.streams[i]->discard = AVDISCARD_ALL;

        const auto& stream = *format.streams[decoding->stream];
        const auto* decoder = avcodec_find_decoder (stream.codecpar->codec_id);

        if (decoder == nullptr || decoder->type != AVMEDIA_TYPE_AUDIO)
            return {};

        decoding->codec = avcodec_alloc_context3 (decoder);

        if (decoding->codec == nullptr || avcodec_parameters_to_context (decoding->codec, stream.codecpar) < 0)
            return {};

        decoding->codec->pkt_timebase = stream.time_base;
        decoding->codec->thread_count = 1;
        decoding->packet = av_packet_alloc();
        decoding->frame = av_frame_alloc();

        if (avcodec_open2 (decoding->codec, decoder, nullptr) < 0 || decoding->packet == nullptr || decoding->frame == nullptr)
            return {};

        return decoding;
    }

    // Whether the stream's samples are stored as they are: zeros in a row are sound.
    bool storesSamples() const
    {
        const auto id = codec->codec_id;
        return id >= AV_CODEC_ID_FIRST_AUDIO && id < AV_CODEC_ID_ADPCM_IMA_QT;
    }

    // The next frame of sound, or null where the sound ends. A packet the
    // decoder refuses is passed over, as a damaged frame is.
    AVFrame* next (Source& source)
    {
        for (;;)
        {
            av_frame_unref (frame);
            const int received = avcodec_receive_frame (codec, frame);

            if (received >= 0)
                return frame;

            source.take (packetCost);

            if (received == AVERROR_EOF || flushed || source.failed())
                return nullptr;
            if (received != AVERROR (EAGAIN))
                continue; // the decoder refused what it was given; it asks for more

            if (av_read_frame (format, packet) < 0)
            {
                flushed = true;
                avcodec_send_packet (codec, nullptr);
                continue;
            }

            if (packet->stream_index == stream)
                avcodec_send_packet (codec, packet);

            av_packet_unref (packet);
        }
    }

    // The sound's length as the file gives it at `rate`, less what the
    // decoder passes over at its start; or -1.
    juce::int64 claimedLength (int rate) const
    {
        const auto& s = *format->streams[stream];
        const AVRational perSample { 1, rate };
        juce::int64 length = -1;

        if (s.duration != AV_NOPTS_VALUE && s.duration > 0)
            length = av_rescale_q (s.duration, s.time_base, perSample);
        else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
            length = av_rescale_q (format->duration, AV_TIME_BASE_Q, perSample);

        // A number the rescaling cannot hold comes back as INT64_MIN.
        const auto skipped = s.start_time != AV_NOPTS_VALUE && s.start_time > 0 ? av_rescale_q (s.start_time, s.time_base, perSample) : 0;

        if (length > 0 && skipped > 0 && skipped < length)
            length -= skipped;

        return length > 0 ? std::min (length, longestSound) : -1;
    }

    // Where the demuxer has read to.
    juce::int64 position() const { return avio_tell (io); }

private:
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    bool flushed = false;
};

// The sample `i` of `channel` in a frame of `format`, as a float.
float sampleOf (const AVFrame& frame, AVSampleFormat format, bool planar, int channel, int channels, int i)
{
    const auto* bytes = planar ? frame.extended_data[channel] : frame.extended_data[0];
    const auto at = planar ? (size_t) i : (size_t) i * (size_t) channels + (size_t) channel;

    const auto load = [&] (auto value)
    {
        std::memcpy (&value, bytes + at * sizeof (value), sizeof (value));
        return value;
    };

    switch (format)
    {
        case AV_SAMPLE_FMT_U8: return (float) ((int) bytes[at] - 128) / 128.0f;
        case AV_SAMPLE_FMT_S16: return (float) load (int16_t {}) / 32768.0f;
        case AV_SAMPLE_FMT_S32: return (float) ((double) load (int32_t {}) / 2147483648.0);
        case AV_SAMPLE_FMT_S64: return (float) ((double) load (int64_t {}) / 9223372036854775808.0);
        case AV_SAMPLE_FMT_FLT: return load (float {});
        case AV_SAMPLE_FMT_DBL: return (float) load (double {});
        default: return 0.0f;
    }
}

bool isReadable (AVSampleFormat format)
{
    for (const auto known : { AV_SAMPLE_FMT_U8, AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_S32, AV_SAMPLE_FMT_S64, AV_SAMPLE_FMT_FLT,
                              AV_SAMPLE_FMT_DBL })
        if (format == known)
            return true;

    return false;
}

class SystemDecoderReader final : public juce::AudioFormatReader
{
public:
    explicit SystemDecoderReader (juce::InputStream* stream) : juce::AudioFormatReader (stream, nameOfFormat), source (*stream)
    {
        bitsPerSample = 32;
        usesFloatingPointData = true;
    }

    // Whether the file holds sound the decoder gives; counts it as far as
    // the first minute and a second.
    bool open()
    {
        if (! restart() || ! decodeNext() || failed || ended)
            return false;

        const auto limit = (juce::int64) (sampleRate * countedSeconds);

        while (! ended && ! failed && decodedEnd < limit)
            decodeNext();

        if (failed)
            return false;

        lengthInSamples = decodedEnd;

        if (! ended)
        {
            auto claimed = decoding->claimedLength ((int) sampleRate);

            // Without a length in the file, what the bytes read so far gave, over the whole file.
            if (const auto at = decoding->position(); claimed < 0 && at > 0)
                claimed = (juce::int64) std::min ((double) decodedEnd * (double) source.size / (double) at, (double) longestSound);

            lengthInSamples = std::max (decodedEnd, claimed);
        }

        decoding.reset();
        return true;
    }

    void keepStream() { input = nullptr; }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                      int numSamples) override
    {
        const auto give = [&] (int count, const std::vector<float>* from)
        {
            for (int channel = 0; channel < numDestChannels; ++channel)
            {
                if (destChannels[channel] == nullptr)
                    continue;

                auto* to = reinterpret_cast<float*> (destChannels[channel]) + startOffsetInDestBuffer;

                if (from != nullptr && channel < (int) numChannels)
                    std::memcpy (to, from[channel].data() + (startSampleInFile - heldStart), (size_t) count * sizeof (float));
                else
                    std::fill (to, to + count, 0.0f);
            }

            startOffsetInDestBuffer += count;
            startSampleInFile += count;
            numSamples -= count;
        };

        if (startSampleInFile < 0 && numSamples > 0)
            give ((int) std::min<juce::int64> (numSamples, -startSampleInFile), nullptr);

        while (numSamples > 0 && ! failed)
        {
            if (decoding == nullptr || startSampleInFile < heldStart)
            {
                if (! restart())
                    return false;
            }
            else if (startSampleInFile < heldStart + heldCount)
            {
                give ((int) std::min<juce::int64> (numSamples, heldStart + heldCount - startSampleInFile), held.data());
            }
            else if (ended)
            {
                give (numSamples, nullptr);
            }
            else
            {
                decodeNext();
            }
        }

        return ! failed;
    }

private:
    // Starts decoding anew from the sound's first sample.
    bool restart()
    {
        decoding.reset();
        source.restart();
        decoding = Decoding::open (source);
        heldStart = decodedEnd = 0;
        heldCount = 0;
        ended = false;

        if (decoding == nullptr)
        {
            failed = true;
            return false;
        }

        source.watch (! decoding->storesSamples());
        return true;
    }

    // Holds the next frame's samples; false where the sound ends.
    bool decodeNext()
    {
        auto* frame = decoding->next (source);

        if (source.failed())
            failed = true;

        heldStart = decodedEnd;
        heldCount = 0;

        const auto format = frame != nullptr ? (AVSampleFormat) frame->format : AV_SAMPLE_FMT_NONE;
        const int channels = frame != nullptr ? frame->ch_layout.nb_channels : 0;
        const auto packed = av_get_packed_sample_fmt (format);

        if (failed || frame == nullptr || channels < 1 || frame->sample_rate < 1 || frame->nb_samples < 0
            || ! isReadable (packed) || (numChannels > 0 && frame->sample_rate != (int) sampleRate))
        {
            ended = true;
            return false;
        }

        // The first frame sets the sound's rate and channels.
        if (numChannels == 0)
        {
            sampleRate = frame->sample_rate;
            numChannels = (unsigned int) channels;
            held.resize (numChannels);
        }

        const bool planar = av_sample_fmt_is_planar (format) != 0;

        for (int channel = 0; channel < (int) numChannels; ++channel)
        {
            auto& samples = held[(size_t) channel];
            samples.resize ((size_t) frame->nb_samples);

            for (int i = 0; i < frame->nb_samples; ++i)
                samples[(size_t) i] = sampleOf (*frame, packed, planar, channel % channels, channels, i);
        }

        heldCount = frame->nb_samples;
        decodedEnd += heldCount;
        return true;
    }

    Source source;
    std::unique_ptr<Decoding> decoding;
    std::vector<std::vector<float>> held; // the last frame's samples, a vector for each channel
    juce::int64 heldStart = 0, decodedEnd = 0;
    int heldCount = 0;
    bool ended = false, failed = false;
};
} // namespace

SystemDecoderFormat::SystemDecoderFormat()
    : juce::AudioFormat (nameOfFormat, juce::StringArray { ".mp3", ".m4a", ".mp4", ".aac", ".caf", ".opus", ".oga" })
{
    // A damaged file would fill the log with the decoder's complaints.
    static const bool quiet = []
    {
        av_log_set_level (AV_LOG_QUIET);
        return true;
    }();
    juce::ignoreUnused (quiet);
}

juce::AudioFormatReader* SystemDecoderFormat::createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;

    auto reader = std::make_unique<SystemDecoderReader> (sourceStream);

    if (reader->open())
        return reader.release();

    if (! deleteStreamIfOpeningFails)
        reader->keepStream();

    return nullptr;
}

void registerSoundFormats (juce::AudioFormatManager& formats)
{
    formats.registerBasicFormats();
    formats.registerFormat (new SystemDecoderFormat(), false);
}
} // namespace vell::brisanca
