// Writes a folder of sound files into a temporary folder (WAV, FLAC and Ogg,
// 44.1 to 96 kHz, mono and stereo, lengths from a few milliseconds to 60 s,
// mostly short as in a sample library), lets the shore listen to it with its
// two threads and prints the time until it is done and the memory it took.
//
// Usage: shore_bench [--files N]   (1000 files unless told otherwise)

#include "shore/Shore.h"
#include "shore/SoundTypes.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

using vell::brisanca::Shore;

namespace
{
// The process's resident memory now and at its peak, in MB, from /proc.
double memoryMb (const char* key)
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind (key, 0) == 0)
            return std::atof (line.c_str() + std::strlen (key)) / 1024.0;
    return 0.0;
}

double seconds (std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - since).count();
}

// Seven in ten files are short hits (up to 2 s), two in ten up to 10 s, one in
// ten up to 60 s.
double pickLength (juce::Random& random)
{
    const float kind = random.nextFloat();
    if (kind < 0.7f)
        return 0.005 + random.nextDouble() * 2.0;
    if (kind < 0.9f)
        return 2.0 + random.nextDouble() * 8.0;
    return 10.0 + random.nextDouble() * 50.0;
}

// A decaying tone, a noise burst, a click loop or a slow swell.
void fill (juce::AudioBuffer<float>& buffer, double rate, juce::Random& random)
{
    const int kind = random.nextInt (4);
    const double hz = 40.0 + random.nextDouble() * 2000.0;
    const double decay = 0.05 + random.nextDouble() * 2.0;
    const double twoPi = juce::MathConstants<double>::twoPi;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* x = buffer.getWritePointer (ch);
        for (int k = 0; k < buffer.getNumSamples(); ++k)
        {
            const double t = k / rate;
            double v = 0.0;
            switch (kind)
            {
                case 0: v = std::sin (twoPi * hz * t) * std::exp (-t / decay); break;
                case 1: v = (random.nextFloat() * 2.0f - 1.0f) * std::exp (-t / decay); break;
                case 2: v = std::fmod (t, 0.25) < 0.004 ? random.nextFloat() * 2.0f - 1.0f : 0.0; break;
                default: v = std::min (t / 0.8, 1.0) * std::sin (twoPi * hz * t + std::sin (twoPi * 0.3 * t)); break;
            }
            x[k] = (float) (0.7 * v);
        }
    }
}

bool writeFile (const juce::File& file, const juce::AudioBuffer<float>& buffer, double rate)
{
    std::unique_ptr<juce::AudioFormat> format;
    if (file.hasFileExtension ("flac"))
        format = std::make_unique<juce::FlacAudioFormat>();
    else if (file.hasFileExtension ("ogg"))
        format = std::make_unique<juce::OggVorbisAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();

    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), rate, (unsigned int) buffer.getNumChannels(), 16, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}
} // namespace

int main (int argc, char** argv)
{
    int count = 1000;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp (argv[i], "--files") == 0)
            count = std::max (1, std::atoi (argv[i + 1]));

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("vell-shore-bench")
                            .getNonexistentSibling();
    folder.createDirectory();

    // Writing the folder.
    const auto writing = std::chrono::steady_clock::now();
    juce::Random random (20261216);
    const double rates[] = { 44100.0, 48000.0, 88200.0, 96000.0 };
    const char* const extensions[] = { ".wav", ".flac", ".ogg" };
    juce::int64 bytes = 0;

    for (int i = 0; i < count; ++i)
    {
        const double rate = rates[random.nextInt (4)];
        const int channels = random.nextFloat() < 0.3f ? 2 : 1;
        juce::AudioBuffer<float> buffer (channels, std::max (1, (int) (pickLength (random) * rate)));
        fill (buffer, rate, random);

        const auto file = folder.getChildFile ("set " + juce::String (i / 100))
                              .getChildFile ("sound " + juce::String (i) + extensions[i % 3]);
        file.getParentDirectory().createDirectory();
        if (! writeFile (file, buffer, rate))
        {
            std::printf ("could not write %s\n", file.getFullPathName().toRawUTF8());
            folder.deleteRecursively();
            return 1;
        }
        bytes += file.getSize();
    }
    std::printf ("folder        %d files, %.0f MB, written in %.1f s\n", count, bytes / 1048576.0, seconds (writing));

    // Listening, with the resident memory sampled meanwhile.
    const double before = memoryMb ("VmRSS:");
    double peak = before;
    int stones = 0;
    double elapsed = 0.0;
    {
        Shore shore;
        const auto listening = std::chrono::steady_clock::now();
        shore.setFolder (folder, false);
        while (! shore.done.load())
        {
            peak = std::max (peak, memoryMb ("VmRSS:"));
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        elapsed = seconds (listening);
        stones = shore.getStones().size();

        int perType[vell::SoundType::count] {};
        for (const auto& s : shore.getStones())
            ++perType[juce::jlimit (0, vell::SoundType::count - 1, s.type)];
        std::printf ("types        ");
        for (int t = 0; t < vell::SoundType::count; ++t)
            if (perType[t] > 0)
                std::printf (" %s %d", t == 0 ? "OTHER" : vell::typeName (t).toRawUTF8(), perType[t]);
        std::printf ("\n");
    }

    std::printf ("listened      %d files, %d stones\n", count, stones);
    std::printf ("time to done  %.2f s (%.2f ms per file)\n", elapsed, elapsed * 1000.0 / count);
    std::printf ("memory        %.0f MB resident before, %.0f MB at most while listening, %.0f MB process peak\n",
                 before, peak, memoryMb ("VmHWM:"));

    folder.deleteRecursively();
    return 0;
}
