/*
 * Stores mono samples as a 24-bit WAV and returns the file that holds them. The WAV is built in
 * memory first, then a series of numbered names is walked: a name whose file has the same bytes is
 * returned as it is, a name that can be created is filled, and a taken one moves the search on. A
 * failure on the way gives an empty File.
 */
#include "amalgama/HybridFile.h"

#include "engine/RootSample.h"
#include "processor/OutsideFiles.h"
#include "shore/OwnedFiles.h"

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
    // On failure the unique_ptr still owns the stream and frees it, so release() has to wait until
    // after this check.
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now

    const float* channels[] = { clean.data() };
    // `wav` is complete only once this returns: the writer's destructor finishes the WAV header
    // and trims the block to its real size.
    return writer->writeFromFloatArrays (channels, 1, (int) clean.size());
}

bool holdsExactly (const juce::File& file, const juce::MemoryBlock& wav)
{
    // A link is never taken for the hybrid's own file, whatever it names.
    if (file.isSymbolicLink() || ! file.existsAsFile() || file.getSize() != (juce::int64) wav.getSize())
        return false;

    juce::MemoryBlock existing;
    return file.loadFileAsData (existing) && existing == wav;
}

bool writeNew (const juce::File& file, NewFileStream& out, const juce::MemoryBlock& wav)
{
    out.write (wav.getData(), wav.getSize());
    // Flushed before the check, since buffered bytes can still fail on their way to the disk.
    out.flush();
    if (! out.failed())
        return true;

    file.deleteFile();
    return false;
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
    // The separator keeps the name's own digits apart from the number: "Take1" with n = 2 gives
    // "Take1_2", not "Take12".
    if (juce::CharacterFunctions::isDigit (legalName.getLastCharacter()))
        return legalName + "_" + juce::String (n);
    return legalName + juce::String (n);
}

juce::File writeSound (const std::vector<float>& samples, double rate, const juce::File& folder,
                       const juce::String& name)
{
    // The writer takes an int count, and the negated comparison also refuses a NaN rate.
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
        const auto file = vell::fileInFolder (folder, getNumberedName (legal, n) + ".wav");
        if (holdsExactly (file, wav))
            return file;

        // Whatever holds a name, a link naming nothing included, passes it on to the next.
        auto created = createNewFile (file, fileBufferBytes);
        if (created.stream != nullptr)
            return writeNew (file, *created.stream, wav) ? file : juce::File();
        if (! created.nameTaken)
            return {};
    }
}
} // namespace vell::brisanca
