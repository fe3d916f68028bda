// Times the chord clip upkeep for the largest chord settings (16 chords of 4
// bars, ninths, strum, bass and melody): each run changes the IDEA and runs one
// upkeep tick, which rebuilds and publishes the clip. Prints the median and the
// worst tick in milliseconds, and the same for building the clip alone.
//
// Usage: chord_clip_bench [--runs N]

#include "processor/VellBrisancaProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace vell::brisanca;

namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

void printRow (const char* what, std::vector<double> times, size_t notes)
{
    std::sort (times.begin(), times.end());
    std::printf ("%-28s median %7.3f ms   worst %7.3f ms   %zu notes\n", what, times[times.size() / 2], times.back(), notes);
}

void set (VellBrisancaProcessor& p, int index, float value)
{
    auto* param = p.params[(size_t) index];
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}
} // namespace

int main (int argc, char* argv[])
{
    int runs = 200;
    if (argc == 3 && juce::String (argv[1]) == "--runs")
        runs = std::max (1, juce::String (argv[2]).getIntValue());

    juce::ScopedJuceInitialiser_GUI framework;
    VellBrisancaProcessor processor;

    const std::pair<int, float> largest[] = {
        { P::chords_on, 1.0f },       { P::chord_count, 2.0f },   { P::chord_length, 3.0f },   { P::chord_size, 2.0f },
        { P::chord_voicing, 2.0f },   { P::chord_strum, 1.0f },   { P::chord_bass, 1.0f },     { P::chord_melody, 1.0f },
        { P::chord_bright, 1.0f },    { P::chord_tension, 1.0f }, { P::chord_melancholy, 1.0f }, { P::chord_mystery, 1.0f },
        { P::chord_borrow, 1.0f },    { P::chord_style, 32.0f },
    };
    for (const auto& [index, value] : largest)
        set (processor, index, value);

    std::vector<double> ticks, builds;
    juce::uint32 now = 100000;
    for (int i = 0; i < runs; ++i)
    {
        set (processor, P::chord_seed, (float) (1 + i % 9999));
        const auto start = Clock::now();
        processor.upkeep (now += 33);
        ticks.push_back (millisecondsSince (start));
    }
    const size_t notes = processor.chordClip->notes.size();

    std::array<float, numParams> values {};
    for (size_t i = 0; i < (size_t) numParams; ++i)
        values[i] = processor.rawValues[i]->load();
    for (int i = 0; i < runs; ++i)
    {
        values[P::chord_seed] = (float) (1 + i % 9999);
        const auto start = Clock::now();
        const auto clip = buildChordClip (values);
        builds.push_back (millisecondsSince (start));
    }

    std::printf ("chord clip, largest settings, %d IDEAs\n", runs);
    printRow ("upkeep tick with a rebuild", ticks, notes);
    printRow ("buildChordClip alone", builds, notes);
    return 0;
}
