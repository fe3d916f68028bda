#include "amalgama/HybridFile.h"

#include "engine/RootSample.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>

namespace vell::brisanca
{
namespace
{
constexpr int bitsPerSample = 24;
constexpr size_t fileBufferBytes = 32768;

// The whole WAV file in memory, so it can be compared with files already written.
bool encodeWav (const std::vector<float>& samples, double rate, juce::MemoryBlock& wav)
{
    std::vector<float> clean (samples);
    for (auto& x : clean)
        if (! std::isfinite (x))
            x = 0.0f;

    auto stream = std::make_unique<juce::MemoryOutputStream> (wav, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (stream.get(), rate, 1, bitsPerSample, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now

    const float* channels[] = { clean.data() };
    return writer->writeFromFloatArrays (channels, 1, (int) clean.size());
}

bool holdsExactly (const juce::File& file, const juce::MemoryBlock& wav)
{
    if (! file.existsAsFile() || file.getSize() != (juce::int64) wav.getSize())
        return false;

    juce::MemoryBlock existing;
    return file.loadFileAsData (existing) && existing == wav;
}

bool writeNew (const juce::File& file, const juce::MemoryBlock& wav)
{
    bool written = false;
    {
        juce::FileOutputStream out (file, fileBufferBytes);
        written = out.openedOk() && out.write (wav.getData(), wav.getSize());
        out.flush();
        written = written && out.getStatus().wasOk();
    }
    if (! written)
        file.deleteFile();
    return written;
}
} // namespace

juce::File getMorphFolder()
{
    return productFolder().getChildFile ("Amalgamas");
}

juce::String getNumberedName (const juce::String& legalName, int n)
{
    if (n <= 1)
        return legalName;
    if (legalName.endsWithChar (')'))
        return legalName + "(" + juce::String (n) + ")";
    if (juce::CharacterFunctions::isDigit (legalName.getLastCharacter()))
        return legalName + "_" + juce::String (n);
    return legalName + juce::String (n);
}

juce::File writeSound (const std::vector<float>& samples, double rate, const juce::File& folder,
                       const juce::String& name)
{
    if (samples.empty() || (juce::int64) samples.size() > std::numeric_limits<int>::max() || ! (rate > 0.0))
        return {};
    if (! folder.createDirectory())
        return {};

    juce::MemoryBlock wav;
    if (! encodeWav (samples, rate, wav))
        return {};

    const auto legal = juce::File::createLegalFileName (name);
    for (int n = 1;; ++n)
    {
        const auto file = folder.getChildFile (getNumberedName (legal, n) + ".wav");
        if (holdsExactly (file, wav))
            return file;
        if (! file.exists())
            return writeNew (file, wav) ? file : juce::File();
    }
}
} // namespace vell::brisanca
