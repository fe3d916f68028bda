#include "engine/RootSample.h"
#include "engine/SystemDecoder.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vell::brisanca
{
namespace
{
constexpr int minSamples = 256;
constexpr double maxSeconds = 60.0;
constexpr double targetPeak = 0.89;
constexpr float quietPeak = 1.0e-4f;

constexpr int fftOrder = 11;
constexpr int fftSize = 1 << fftOrder;
constexpr int numFrames = 256;
constexpr int numBands = 64;
constexpr double dbFloor = -100.0;
constexpr double dbRange = 66.0;
constexpr double spectrumCurve = 1.15;

// A file header can claim any rate; beyond this range no real sound lives, and
// an absurd rate would otherwise turn the 60 s limit into a huge allocation.
constexpr double minFileRate = 1000.0;
constexpr double maxFileRate = 768000.0;

// A compressed file's header can claim any length too, but its data cannot
// expand beyond a few thousand frames per byte (a lossless codec's constant
// blocks of pure silence come closest), so this bounds what we allocate while
// never cutting a real file short.
constexpr juce::int64 maxCompressedFramesPerByte = 8192;

// A read-only stream over a file already proven to be a regular file. Opening
// by descriptor and checking that same descriptor means a FIFO or device put
// in the file's place is never waited on or read.
class RegularFileStream final : public juce::InputStream
{
public:
    static std::unique_ptr<RegularFileStream> open (const juce::File& file)
    {
        const auto path = file.getFullPathName();

        if (path.isEmpty())
            return {};

        struct stat info {};

        // Refuse anything but a regular file before opening it: opening some
        // devices already does something.
        if (::stat (path.toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
            return {};

        const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

        if (fd < 0)
            return {};

        if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
        {
            ::close (fd);
            return {};
        }

        return std::unique_ptr<RegularFileStream> (new RegularFileStream (fd, (juce::int64) info.st_size));
    }

    ~RegularFileStream() override { ::close (fd); }

    juce::int64 getTotalLength() override { return size; }
    bool isExhausted() override { return position >= size; }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        position = std::max<juce::int64> (0, newPosition);
        return true;
    }

    int read (void* destBuffer, int maxBytesToRead) override
    {
        auto* dest = static_cast<char*> (destBuffer);
        int total = 0;

        while (total < maxBytesToRead && position < size)
        {
            const auto got = ::pread (fd, dest + total, (size_t) (maxBytesToRead - total), (off_t) position);

            if (got < 0 && errno == EINTR)
                continue;

            if (got <= 0)
                break;

            total += (int) got;
            position += got;
        }

        return total;
    }

private:
    RegularFileStream (int descriptor, juce::int64 fileSize) : fd (descriptor), size (fileSize) {}

    int fd;
    juce::int64 size;
    juce::int64 position = 0;
};

// The most frames the file's data can really hold, whatever its header says.
juce::int64 framesTheFileCanHold (const juce::AudioFormatReader& reader, juce::AudioFormatManager& formats,
                                  juce::int64 fileSize)
{
    for (auto* format : formats)
    {
        if (format->getFormatName() == reader.getFormatName() && ! format->isCompressed())
        {
            const auto bytesPerSample = std::max<juce::int64> (1, ((juce::int64) reader.bitsPerSample + 7) / 8);
            const auto bytesPerFrame = bytesPerSample * std::max<juce::int64> (1, (juce::int64) reader.numChannels);
            return fileSize / bytesPerFrame;
        }
    }

    return fileSize * maxCompressedFramesPerByte;
}

bool isReadableCandidate (const juce::File& file)
{
    return file.exists() && ! file.isDirectory();
}

// Band b of a frame spans FFT bins edges[b] .. edges[b + 1]: a logarithmic
// slice of 40 Hz .. 16 kHz, clamped to the bins a 2048-point transform has.
std::array<int, numBands + 1> getBandEdges (double sampleRate)
{
    std::array<int, numBands + 1> edges {};

    for (int b = 0; b <= numBands; ++b)
    {
        const double hz = b < numBands ? 40.0 * std::pow (400.0, b / (double) numBands) : 16000.0;
        const double bin = std::clamp (hz * fftSize / sampleRate, 1.0, 1023.0);
        edges[(size_t) b] = (int) std::lround (bin);
    }

    return edges;
}
} // namespace

std::array<int, 65> getRootBandEdges (double sampleRate)
{
    return getBandEdges (sampleRate);
}

RootSamplePtr makeRoot (const juce::AudioBuffer<float>& buffer, int numSamples, double sampleRate,
                        const juce::String& name, const juce::File& file)
{
    // A rate that is not a positive finite number would make the 60 s limit
    // meaningless, so it is refused like a rate of zero.
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate) || buffer.getNumChannels() <= 0)
        return {};

    const auto limit = std::min ((double) std::numeric_limits<int>::max(), std::trunc (sampleRate * maxSeconds));
    const int n = std::min ({ buffer.getNumSamples(), numSamples, (int) limit });

    if (n < minSamples)
        return {};

    auto root = std::make_shared<RootSample>();
    root->sampleRate = sampleRate;
    root->name = name;
    root->file = file;
    root->samples.resize ((size_t) n);

    // Mono mix: the average of the first two channels; anything non-finite is
    // silence and does not count for the peak.
    auto& samples = root->samples;
    const float* left = buffer.getReadPointer (0);
    const float* right = buffer.getNumChannels() >= 2 ? buffer.getReadPointer (1) : nullptr;
    float peak = 0.0f;

    for (int i = 0; i < n; ++i)
    {
        float x = right != nullptr ? (left[i] + right[i]) * 0.5f : left[i];

        if (! std::isfinite (x))
            x = 0.0f;

        samples[(size_t) i] = x;
        peak = std::max (peak, std::abs (x));
    }

    // A near-silent sound keeps its level rather than having its noise blown up.
    if (peak > quietPeak)
        for (auto& x : samples)
            x = (float) ((double) x * targetPeak / (double) peak);

    // Analysis: 256 frames spread evenly over the sound, each a Hann-windowed
    // 2048-point transform whose bins are gathered into 64 logarithmic bands.
    juce::dsp::FFT fft (fftOrder);
    std::vector<float> window ((size_t) fftSize);

    for (int i = 0; i < fftSize; ++i)
        window[(size_t) i] = (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (fftSize - 1)));

    const auto edges = getBandEdges (sampleRate);
    std::vector<float> work ((size_t) fftSize * 2);
    std::vector<float> magnitudes ((size_t) fftSize / 2 + 1);
    std::vector<double> bandDb ((size_t) numFrames * numBands);

    root->spectrum.assign ((size_t) numFrames, {});
    root->level.assign ((size_t) numFrames, 0.0f);

    double loudestRms = 1.0e-6;
    double loudestDb = -200.0;

    for (int f = 0; f < numFrames; ++f)
    {
        const int centre = (int) ((f + 0.5) * (1.0 / numFrames) * n);
        double sumOfSquares = 0.0;

        for (int k = 0; k < fftSize; ++k)
        {
            const int index = centre - fftSize / 2 + k;
            const float x = (index >= 0 && index < n) ? samples[(size_t) index] : 0.0f;
            work[(size_t) k] = x * window[(size_t) k];
            sumOfSquares += (double) x * (double) x;
        }

        std::fill (work.begin() + fftSize, work.end(), 0.0f);

        const double rms = std::sqrt (sumOfSquares / fftSize);
        root->level[(size_t) f] = (float) rms;
        loudestRms = std::max (loudestRms, rms);

        // Unnormalised magnitudes of the full real transform.
        fft.performRealOnlyForwardTransform (work.data(), false);

        for (size_t bin = 0; bin < magnitudes.size(); ++bin)
            magnitudes[bin] = std::hypot (work[bin * 2], work[bin * 2 + 1]);

        for (int b = 0; b < numBands; ++b)
        {
            const int lo = edges[(size_t) b];
            const int hi = std::max (lo + 1, edges[(size_t) b + 1]);
            float m = 0.0f;

            for (int bin = lo; bin < hi; ++bin)
                m = std::max (m, magnitudes[(size_t) bin]);

            const double amplitude = (double) m + 1.0e-9;
            double db = amplitude > 0.0 ? 20.0 * std::log10 (amplitude) : dbFloor;

            if (! (db >= dbFloor))
                db = dbFloor;

            bandDb[(size_t) (f * numBands + b)] = db;
            loudestDb = std::max (loudestDb, db);
        }
    }

    // The loudest band of the whole sound is 1; anything 66 dB below it is 0.
    const double bottom = loudestDb - dbRange;

    for (int f = 0; f < numFrames; ++f)
    {
        for (int b = 0; b < numBands; ++b)
        {
            const double t = std::clamp ((bandDb[(size_t) (f * numBands + b)] - bottom) / dbRange, 0.0, 1.0);
            root->spectrum[(size_t) f][(size_t) b] = (float) std::pow (t, spectrumCurve);
        }

        root->level[(size_t) f] = (float) (root->level[(size_t) f] / loudestRms);
    }

    return root;
}

juce::File findSoundFile (const juce::File& stored, const juce::File& factoryFolder,
                          const juce::File& userProductFolder)
{
    if (isReadableCandidate (stored))
        return stored;

    // Stored paths travel between machines (and from Windows), so the product's
    // own folder names are looked for in the path and the rest is followed
    // under this machine's folders.
    const auto path = stored.getFullPathName().replaceCharacter ('\\', '/');

    const std::pair<const char*, const juce::File*> mappings[] = {
        { "HALVICOR/VELL BRISANCA/Factory/", &factoryFolder },
        { "Halvicor/VELL BRISANCA/", &userProductFolder },
    };

    for (const auto& [marker, base] : mappings)
    {
        const int at = path.indexOf (marker);

        if (at < 0)
            continue;

        const auto candidate = base->getChildFile (path.substring (at + (int) std::strlen (marker)));

        if (isReadableCandidate (candidate))
            return candidate;
    }

    return stored;
}

OpenedSoundFile openSoundFile (const juce::File& file, juce::AudioFormatManager& formats, std::function<bool()> stopped)
{
    auto stream = RegularFileStream::open (file);

    if (stream == nullptr)
        return {};

    const auto fileSize = stream->getTotalLength();
    auto reader = createReaderByContent (std::move (stream), formats, std::move (stopped));

    if (reader == nullptr)
        return {};

    const double rate = reader->sampleRate;

    if (! (rate >= minFileRate && rate <= maxFileRate) || reader->numChannels < 1)
        return {};

    const auto frames = std::min (reader->lengthInSamples, framesTheFileCanHold (*reader, formats, fileSize));
    return { std::move (reader), std::max<juce::int64> (0, frames) };
}

RootSamplePtr loadRoot (const juce::File& file, std::function<bool()> stopped)
{
    const auto resolved = findSoundFile (file, factorySoundFolder(), productFolder());

    // Readers are chosen by the file's content, not by its extension.
    juce::AudioFormatManager formats;
    registerSoundFormats (formats);
    auto opened = openSoundFile (resolved, formats, std::move (stopped));

    if (opened.reader == nullptr)
        return {};

    // Every bound is applied before allocating, in 64 bits: the header's
    // length, what the file's data can really hold, and the 60 s limit.
    auto& reader = *opened.reader;
    const double rate = reader.sampleRate;
    const auto frames = std::min<juce::int64> (opened.frames, (juce::int64) std::trunc (rate * maxSeconds));

    if (frames < minSamples)
        return {};

    const int n = (int) frames;
    const bool stereo = reader.numChannels >= 2;
    juce::AudioBuffer<float> buffer (stereo ? 2 : 1, n);

    if (! reader.read (&buffer, 0, n, 0, true, stereo))
        return {};

    return makeRoot (buffer, n, rate, resolved.getFileNameWithoutExtension(), resolved);
}

juce::File factorySoundFolder()
{
    return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory)
        .getChildFile ("Application Support/HALVICOR/VELL BRISANCA/Factory");
}

juce::File productFolder()
{
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory)
        .getChildFile ("Halvicor")
        .getChildFile ("VELL BRISANCA");
}

juce::File getCaptureFolder()
{
    return productFolder().getChildFile ("Captures");
}
} // namespace vell::brisanca
