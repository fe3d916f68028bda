// Times root-key detection over the whole of a 60 s sound (the longest the
// loader makes) at 44.1, 48 and 96 kHz, for a steady tone and for white noise
// (which never finds a dip, so every candidate window runs the full search).
// Prints the median and the worst time per detection in milliseconds.
//
// Usage: detect_pitch_bench [--runs N]

#include "processor/DetectPitch.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace vell::brisanca;

namespace
{
using Clock = std::chrono::steady_clock;

RootSample makeSound (double rate, bool noise)
{
    RootSample sound;
    sound.sampleRate = rate;
    sound.samples.resize ((size_t) (60.0 * rate));
    juce::Random random (7);
    for (size_t i = 0; i < sound.samples.size(); ++i)
        sound.samples[i] = noise ? random.nextFloat() - 0.5f
                                 : 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * (double) i / rate);
    return sound;
}
} // namespace

int main (int argc, char** argv)
{
    int runs = 15;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp (argv[i], "--runs") == 0)
            runs = std::max (1, std::atoi (argv[i + 1]));

    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (bool noise : { false, true })
        {
            const auto sound = makeSound (rate, noise);
            std::vector<double> times;
            double result = 0.0;
            for (int r = 0; r < runs; ++r)
            {
                const auto start = Clock::now();
                result = detectPitch (sound, 0.0, 1.0);
                times.push_back (std::chrono::duration<double, std::milli> (Clock::now() - start).count());
            }
            std::sort (times.begin(), times.end());
            std::printf ("%5.1f kHz %-6s median %7.2f ms   worst %7.2f ms   result %.3f\n", rate / 1000.0,
                         noise ? "noise" : "tone", times[times.size() / 2], times.back(), result);
        }
    return 0;
}
