// What moving the knobs costs an insert slot: for every type, the CPU time of
// the slot alone (stereo noise, 512-sample blocks) and of the whole engine
// (16 voices held, the type in both slots), once with the knobs still and once
// with A and B moved a little every block, as a host's automation or a
// MIDI-learned controller moves them. Still and moving runs alternate; each
// row prints the medians and the median of the per-pair ratios.
//
// Usage: insert_automation_bench [--pairs N] [--seconds S]

#include "bench/InsertBenchRig.h"
#include "tests/ThreadCpu.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using namespace vell::brisanca;
using vell::testkit::cpuSecondsFor;

constexpr double rate = 44100.0;
constexpr int block = 512;

// Knob A and B for block b: still at 0.7, or moving around it by a little
// every block (away from DJ FILTER's resting centre).
float knobAt (int b, bool moving, double phase)
{
    return 0.7f + (moving ? 0.1f * (float) std::sin (0.03 * b + phase) : 0.0f);
}

double slotAloneMs (int type, bool moving, double seconds)
{
    SlotOnNoise rig (type, rate, block);
    const int blocks = (int) (seconds * rate / block);
    double cpu = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        rig.refill();
        rig.params.a = knobAt (b, moving, 0.0);
        rig.params.b = knobAt (b, moving, 1.0);
        cpu += cpuSecondsFor ([&] { rig.process(); });
    }
    return 1000.0 * cpu;
}

double engineMs (int type, bool moving, const RootSample& sound, double seconds)
{
    auto engine = std::make_unique<BrisancaEngine>();
    for (auto* values : { engine->params, engine->modulated })
        for (const int slot : { (int) P::fx1_type, (int) P::fx2_type })
        {
            values[slot] = (float) type;
            values[slot + 3] = 1.0f; // mix
        }
    engine->fx1.ensureTimeEffects (type);
    engine->fx2.ensureTimeEffects (type);
    engine->prepare (rate, block);
    engine->root.store (&sound);

    juce::AudioBuffer<float> out (2, block);
    BrisancaEngine::Transport transport;
    transport.bpm = 120.0;
    juce::MidiBuffer firstBlock, empty;
    for (int k = 0; k < 16; ++k)
        firstBlock.addEvent (juce::MidiMessage::noteOn (1, 40 + 2 * k, (juce::uint8) 100), k);

    const int blocks = (int) (seconds * rate / block);
    double cpu = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        for (auto* values : { engine->params, engine->modulated })
            for (const int slot : { (int) P::fx1_type, (int) P::fx2_type })
            {
                values[slot + 1] = knobAt (b, moving, 0.0);
                values[slot + 2] = knobAt (b, moving, 1.0);
            }
        cpu += cpuSecondsFor ([&] { engine->process (out, nullptr, 0, b == 0 ? firstBlock : empty, transport); });
        transport.ppqPosition += block / rate * 2.0;
    }
    return 1000.0 * cpu;
}

double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    return v[v.size() / 2];
}

struct Row
{
    double still, moving, ratio;
};

template <typename Run>
Row measurePairs (int pairs, Run&& run)
{
    std::vector<double> still, moving, ratio;
    for (int i = 0; i < pairs; ++i)
    {
        still.push_back (run (false));
        moving.push_back (run (true));
        ratio.push_back (moving.back() / still.back());
    }
    return { median (still), median (moving), median (ratio) };
}
} // namespace

int main (int argc, char** argv)
{
    int pairs = 7;
    double seconds = 4.0;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string flag (argv[i]);
        if (flag == "--pairs")
            pairs = std::max (1, std::atoi (argv[i + 1]));
        else if (flag == "--seconds")
            seconds = std::max (0.5, std::atof (argv[i + 1]));
    }

    const auto sound = makeBenchSound (rate);
    std::printf ("insert_automation_bench: %.0f Hz, %d-sample blocks, %.1f s per run, medians of %d still/moving pairs\n",
                 rate, block, seconds, pairs);
    std::printf ("%-26s | %31s | %31s\n", "", "slot alone (ms)", "engine, 16 voices, both slots (ms)");
    std::printf ("%-26s | %9s %9s %11s | %9s %9s %11s\n", "type", "still", "moving", "moving/still", "still", "moving",
                 "moving/still");

    for (int type = 1; type < vell::InsertFx::numTypes; ++type)
    {
        const auto name = vell::getInsertParamName (type, 0).toStdString() + "/" + vell::getInsertParamName (type, 1).toStdString()
                          + " (" + std::to_string (type) + ")";
        const auto alone = measurePairs (pairs, [&] (bool moving) { return slotAloneMs (type, moving, seconds); });
        const auto whole = measurePairs (pairs, [&] (bool moving) { return engineMs (type, moving, *sound, seconds); });
        std::printf ("%-26s | %9.2f %9.2f %10.2fx | %9.2f %9.2f %10.2fx\n", name.c_str(), alone.still, alone.moving,
                     alone.ratio, whole.still, whole.moving, whole.ratio);
        std::fflush (stdout);
    }
    return 0;
}
