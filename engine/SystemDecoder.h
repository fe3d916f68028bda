#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace vell::brisanca
{
// The sound files the framework's basic formats do not read, read through the
// system's decoder (FFmpeg's libraries): MP3 of every MPEG version, M4A (AAC,
// ALAC), CAF, Ogg Opus and the other audio those libraries know.
//
// A file is read from the stream it is given and nothing else: no protocol,
// no other file and only demuxers of single audio files are allowed. Its
// samples are the decoder's, from the decoder's first sample, and a read by
// position gives what a read in order gives (reading backwards starts the
// decoding again from the start; reading forwards decodes what lies between).
// The length is the decoder's count where the sound ends within its first
// 61 s, which opening decodes; past that, what the file says, or what was
// counted, whichever is longer. So opening reads no more of a file than
// decoding its first minute needs.
//
// Every decoding is bounded: it may take twice the file's bytes and 16 MB
// more (a seek counts as a small read), and a compressed stream that runs
// into 4 MB of zeros in a row ends there; a reader so ended refuses every
// read from then on. A sample rate that changes ends the sound where it
// changes; a channel count that changes is held to the first frame's (a
// frame of fewer channels gives its channels again in turn).
class SystemDecoderFormat final : public juce::AudioFormat
{
public:
    SystemDecoderFormat();

    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return {}; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails) override;

    // It writes nothing.
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int, const juce::StringPairArray&,
                                              int) override
    {
        return nullptr;
    }

    using juce::AudioFormat::createWriterFor;
};

// The framework's basic formats (WAV, AIFF, FLAC, Ogg Vorbis, MP3), then the
// system's decoder for what they do not read.
void registerSoundFormats (juce::AudioFormatManager& formats);
} // namespace vell::brisanca
