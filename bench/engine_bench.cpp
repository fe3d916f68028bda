// Renders offline through the engine alone (no device, no processor) and prints
// one row per scenario: real-time factor (seconds of audio per second of CPU),
// the worst block as a percentage of its time budget, and the heap allocations
// made inside `process`. Each scenario runs five times on a fresh engine; the
// rows show the medians (allocations: the largest count).
//
// Then it times each insert type alone (one slot on stereo noise, no engine),
// and the full chain at 16 voices with the two costliest types of that
// ranking in FX 1 and FX 2, and with the costliest in both slots.
//
// The worst grain load also prints the engine's CPU time per grain-sample (one
// grain sounding for one output sample), counted from the grains active after
// each block.
//
// For a reference point it also runs bench/pyo_granulator.py (the same grain
// load through pyo's Granulator, rendered offline) when /usr/bin/python3 and
// the script are there, so both figures come from one run.
//
// Usage: engine_bench [--runs N] [--seconds S] [--pyo path/to/pyo_granulator.py]
//                     [--scenario K] (only the K-th engine row, from 1; no insert rows, no pyo run)

#include "bench/InsertBenchRig.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/AllocationCounter.h"
#include "tests/ThreadCpu.h"

//==============================================================================
namespace
{
using namespace vell::brisanca;
using vell::testkit::allocationsDuring;
using vell::testkit::Counted;
using vell::testkit::threadCpuSeconds;

constexpr double rate = 44100.0;
constexpr int block = 512;

struct Scenario
{
    const char* name;
    std::function<void (BrisancaEngine&)> setUp;
    int notes;
    bool grainFigure = false;
};

struct Result
{
    double realTime = 0.0;
    double worstBlockPercent = 0.0;
    long allocations = 0;
    double nsPerGrainSample = 0.0;
};

Result runOnce (const Scenario& scenario, const RootSample& sound, double seconds)
{
    auto engine = std::make_unique<BrisancaEngine>();
    scenario.setUp (*engine);
    engine->prepare (rate, block);
    engine->root.store (&sound);

    juce::AudioBuffer<float> out (2, block);
    BrisancaEngine::Transport transport;
    transport.bpm = 120.0;
    transport.isPlaying = false;

    juce::MidiBuffer firstBlock, empty;
    firstBlock.ensureSize (1024);
    for (int k = 0; k < scenario.notes; ++k)
        firstBlock.addEvent (juce::MidiMessage::noteOn (1, 40 + 2 * k, (juce::uint8) 100), k);

    const int blocks = (int) (seconds * rate / block);
    const double budget = block / rate;
    double worst = 0.0;
    double cpu = 0.0;
    double grainSamples = 0.0;

    long allocations = 0;
    for (int b = 0; b < blocks; ++b)
    {
        const auto& midi = b == 0 ? firstBlock : empty;
        const double cpuStart = threadCpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();

        allocations += allocationsDuring ([&] { engine->process (out, nullptr, 0, midi, transport); }, Counted::everyThread);

        const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
        cpu += threadCpuSeconds() - cpuStart;
        worst = std::max (worst, wall);
        transport.ppqPosition += block / rate * 2.0;

        for (const auto& v : engine->voices)
            for (const auto& g : v.grains)
                grainSamples += g.active ? block : 0;
    }

    return { blocks * budget / cpu, 100.0 * worst / budget, allocations,
             grainSamples > 0.0 ? cpu * 1.0e9 / grainSamples : 0.0 };
}

double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    return v[v.size() / 2];
}

// The full chain of sections (vocoder on the synth carrier, echo and reverb at full mix).
void fullChain (BrisancaEngine& e)
{
    for (auto* values : { e.params, e.modulated })
    {
        values[P::voc_mix] = 1.0f;
        values[P::voc_carrier] = 1.0f;
        values[P::echo_mix] = 1.0f;
        values[P::space_mix] = 1.0f;
    }
}

// One insert type fully wet in a slot, with the knobs at their middle.
void setInsert (BrisancaEngine& e, vell::InsertFx& slot, int typeIndex, int type)
{
    for (auto* values : { e.params, e.modulated })
    {
        values[typeIndex] = (float) type;
        values[typeIndex + 1] = 0.5f; // A
        values[typeIndex + 2] = 0.5f; // B
        values[typeIndex + 3] = 1.0f; // mix
    }
    slot.ensureTimeEffects (type);
}

// One insert slot alone on full-scale stereo noise, in engine-sized blocks.
Result runInsertOnce (int type, double seconds)
{
    SlotOnNoise rig (type, rate, block);

    const int blocks = (int) (seconds * rate / block);
    const double budget = block / rate;
    double worst = 0.0, cpu = 0.0;
    long allocations = 0;
    for (int b = 0; b < blocks; ++b)
    {
        rig.refill();
        const double cpuStart = threadCpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();

        allocations += allocationsDuring ([&] { rig.process(); }, Counted::everyThread);

        const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
        cpu += threadCpuSeconds() - cpuStart;
        worst = std::max (worst, wall);
    }
    return { blocks * budget / cpu, 100.0 * worst / budget, allocations };
}

// Runs `once` `runs` times and prints the medians as one row (and the grain
// figure under it when asked); returns the median x real time.
double printRow (const char* name, int runs, const std::function<Result()>& once, bool grainFigure = false)
{
    std::vector<double> realTime, worst, nsPerGrainSample;
    long allocations = 0;
    for (int r = 0; r < runs; ++r)
    {
        const auto result = once();
        realTime.push_back (result.realTime);
        worst.push_back (result.worstBlockPercent);
        nsPerGrainSample.push_back (result.nsPerGrainSample);
        allocations = std::max (allocations, result.allocations);
    }
    const double rt = median (realTime);
    std::printf ("%-44s %10.1f %11.1f%% %8ld\n", name, rt, median (worst), allocations);
    if (grainFigure)
        std::printf ("%-44s %10.2f\n", "  ns per grain-sample", median (nsPerGrainSample));
    std::fflush (stdout);
    return rt;
}

// The pyo reference: its script prints one line "pyo <rt factor>".
void runPyo (const juce::File& script, int runs, double seconds)
{
    const juce::File python ("/usr/bin/python3");
    if (! python.existsAsFile() || ! script.existsAsFile())
    {
        std::printf ("%-44s %s\n", "pyo Granulator 16 x 24 grains", "(not run: /usr/bin/python3 or the script is missing)");
        return;
    }

    juce::ChildProcess child;
    juce::StringArray args { python.getFullPathName(), script.getFullPathName(),
                             "--runs", juce::String (runs), "--seconds", juce::String (seconds) };
    if (! child.start (args, juce::ChildProcess::wantStdOut))
        return;

    const auto output = child.readAllProcessOutput();
    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith ("pyo "))
            std::printf ("%-44s %10.1f %12s %8s\n", "pyo Granulator 16 x 24 grains (reference)",
                         line.fromFirstOccurrenceOf ("pyo ", false, false).getDoubleValue(), "-", "-");
}
} // namespace

int main (int argc, char** argv)
{
    int runs = 5;
    double seconds = 20.0;
    int only = 0;
    juce::File pyoScript = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                               .getParentDirectory().getParentDirectory().getParentDirectory()
                               .getChildFile ("bench/pyo_granulator.py");

    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String flag (argv[i]);
        if (flag == "--runs")
            runs = std::max (1, std::atoi (argv[i + 1]));
        else if (flag == "--seconds")
            seconds = std::max (1.0, std::atof (argv[i + 1]));
        else if (flag == "--scenario")
            only = std::atoi (argv[i + 1]);
        else if (flag == "--pyo")
            pyoScript = juce::File::getCurrentWorkingDirectory().getChildFile (argv[i + 1]);
    }

    const auto sound = makeBenchSound (rate);
    const auto defaults = [] (BrisancaEngine&) {};

    const Scenario scenarios[] = {
        { "default patch, 1 note", defaults, 1 },
        { "default patch, 16 voices held", defaults, 16 },
        { "worst grain load, 16 voices x 24 grains",
          [] (BrisancaEngine& e)
          {
              e.params[P::grain_density] = e.modulated[P::grain_density] = 120.0f;
              e.params[P::grain_size] = e.modulated[P::grain_size] = 1000.0f;
          },
          16, true },
        { "READ SAMPLE, WARP TONES, 16 notes in 1 block",
          [] (BrisancaEngine& e)
          {
              e.params[P::read] = 2.0f;
              e.params[P::warp_on] = 1.0f;
              e.params[P::warp_mode] = 2.0f;
              e.params[P::loop_on] = 1.0f;
          },
          16 },
        { "all four sections on, 16 voices", fullChain, 16 },
    };

    std::printf ("engine_bench: %.0f Hz, %d-sample blocks, %.0f s of audio per run, medians of %d runs\n",
                 rate, block, seconds, runs);
    std::printf ("%-44s %10s %12s %8s\n", "scenario", "x realtime", "worst block", "allocs");

    int row = 0;
    for (const auto& scenario : scenarios)
        if (++row == only || only <= 0)
            printRow (scenario.name, runs, [&] { return runOnce (scenario, *sound, seconds); }, scenario.grainFigure);
    if (only > 0)
        return 0;

    // Each insert type alone, then the costliest ones on top of the full chain.
    std::vector<std::pair<double, int>> ranking;
    for (int type = 1; type < vell::InsertFx::numTypes; ++type)
    {
        const auto name = "insert " + vell::getInsertParamName (type, 0).toStdString() + "/"
                          + vell::getInsertParamName (type, 1).toStdString() + " (type " + std::to_string (type) + ") alone";
        ranking.push_back ({ printRow (name.c_str(), runs, [&] { return runInsertOnce (type, seconds); }), type });
    }
    std::sort (ranking.begin(), ranking.end());
    const int costliest = ranking[0].second, second = ranking[1].second;

    for (const auto& [fx1Type, fx2Type] : { std::pair { costliest, second }, std::pair { costliest, costliest } })
    {
        const Scenario pair { "", [fx1Type = fx1Type, fx2Type = fx2Type] (BrisancaEngine& e)
                              {
                                  fullChain (e);
                                  setInsert (e, e.fx1, P::fx1_type, fx1Type);
                                  setInsert (e, e.fx2, P::fx2_type, fx2Type);
                              },
                              16 };
        const auto name = "full chain + FX types " + std::to_string (fx1Type) + " and " + std::to_string (fx2Type) + ", 16 voices";
        printRow (name.c_str(), runs, [&] { return runOnce (pair, *sound, seconds); });
    }

    runPyo (pyoScript, runs, seconds);
    return 0;
}
