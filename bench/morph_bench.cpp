// Hybrid rendering: CPU time, wall time and peak heap of one render for
// hybrids of 10 s and 60 s at 48 kHz, 2 and 8 slots, every mode; then how long
// a running render takes to stop once cancelled.

#include "amalgama/MorphRender.h"
#include "engine/RootSample.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <malloc.h>
#include <new>
#include <thread>

namespace
{
std::atomic<long long> liveBytes { 0 };
std::atomic<long long> peakBytes { 0 };

void* track (void* p)
{
    if (p == nullptr)
        throw std::bad_alloc();
    const auto now = liveBytes.fetch_add ((long long) malloc_usable_size (p)) + (long long) malloc_usable_size (p);
    auto peak = peakBytes.load();
    while (now > peak && ! peakBytes.compare_exchange_weak (peak, now))
    {
    }
    return p;
}

void untrack (void* p) noexcept
{
    if (p != nullptr)
    {
        liveBytes.fetch_sub ((long long) malloc_usable_size (p));
        std::free (p);
    }
}
} // namespace

void* operator new (std::size_t n) { return track (std::malloc (n == 0 ? 1 : n)); }
void* operator new[] (std::size_t n) { return track (std::malloc (n == 0 ? 1 : n)); }
void operator delete (void* p) noexcept { untrack (p); }
void operator delete[] (void* p) noexcept { untrack (p); }
void operator delete (void* p, std::size_t) noexcept { untrack (p); }
void operator delete[] (void* p, std::size_t) noexcept { untrack (p); }

using namespace vell::brisanca;

namespace
{
constexpr double rate = 48000.0;

// A source with a pitch, a few partials, noise and a slow swell of its own.
RootSamplePtr makeSource (int index, int seconds)
{
    const int n = (int) (seconds * rate);
    juce::AudioBuffer<float> buffer (1, n);
    juce::Random random (index + 1);
    const double hz = 110.0 * std::pow (1.26, index);
    auto* x = buffer.getWritePointer (0);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        const double swell = 0.6 + 0.4 * std::sin (juce::MathConstants<double>::twoPi * (0.2 + 0.05 * index) * t);
        x[i] = (float) (swell * (0.4 * std::sin (juce::MathConstants<double>::twoPi * hz * t)
                                 + 0.2 * std::sin (juce::MathConstants<double>::twoPi * hz * 2.01 * t)
                                 + 0.1 * std::sin (juce::MathConstants<double>::twoPi * hz * 3.98 * t))
                        + 0.03 * (random.nextFloat() - 0.5f));
    }
    return makeRoot (buffer, n, rate, "source " + juce::String (index), {});
}

double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + ts.tv_nsec * 1.0e-9;
}

MorphSettings settingsFor (const std::vector<RootSamplePtr>& sources, int slots, int mode)
{
    MorphSettings settings;
    for (int i = 0; i < slots; ++i)
        settings.slots[(size_t) i].sound = sources[(size_t) i].get();
    settings.point = { 0.0f, 0.0f }; // every filled slot weighs the same
    settings.mode = mode;
    return settings;
}

void renderFigures (const std::vector<RootSamplePtr>& sources)
{
    for (int slots : { 2, 8 })
    {
        for (int mode = 0; mode < 4; ++mode)
        {
            const auto settings = settingsFor (sources, slots, mode);
            const auto base = liveBytes.load();
            peakBytes.store (base);
            const auto wallStart = std::chrono::steady_clock::now();
            const double cpuStart = threadCpuSeconds();

            const auto out = morphSounds (settings, nullptr, [] { return true; });

            const double cpu = threadCpuSeconds() - cpuStart;
            const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
            std::printf ("%5.1f s hybrid  %d slots  %-6s  %7.3f s CPU  %7.3f s wall  peak heap %6.1f MB\n",
                         (double) out.size() / rate, slots, morphModeNames[(size_t) mode], cpu, wall,
                         (double) (peakBytes.load() - base) / 1.0e6);
        }
    }
}

// The wall time from cancelling to the render's return depends on what else
// the machine runs; the CPU time the render spends between two of its cancel
// checks is what it would be on an idle machine.
void cancelFigures (const std::vector<RootSamplePtr>& sources)
{
    for (int mode = 0; mode < 4; ++mode)
    {
        const auto settings = settingsFor (sources, 8, mode);
        double worstWall = 0.0, worstGap = 0.0;
        for (int run = 0; run < 5; ++run)
        {
            std::atomic<bool> goOn { true };
            std::atomic<bool> started { false };
            std::chrono::steady_clock::time_point ended;
            double lastCheck = 0.0, gap = 0.0;
            std::thread job ([&] {
                lastCheck = threadCpuSeconds();
                morphSounds (settings, nullptr, [&] {
                    const double now = threadCpuSeconds();
                    gap = std::max (gap, now - lastCheck);
                    lastCheck = now;
                    started.store (true);
                    return goOn.load();
                });
                ended = std::chrono::steady_clock::now();
            });

            while (! started.load())
                std::this_thread::yield();
            std::this_thread::sleep_for (std::chrono::milliseconds (mode == MorphMode::weave ? 5 + run : 100 + 50 * run));
            const auto cancelled = std::chrono::steady_clock::now();
            goOn.store (false);
            job.join();
            worstWall = std::max (worstWall, std::chrono::duration<double, std::milli> (ended - cancelled).count());
            worstGap = std::max (worstGap, gap * 1000.0);
        }
        std::printf ("cancel  60 s  8 slots  %-6s  worst of 5: %7.2f ms wall, %6.2f ms CPU between checks\n",
                     morphModeNames[(size_t) mode], worstWall, worstGap);
    }
}
} // namespace

int main()
{
    std::printf ("hybrid render at 48 kHz, STRETCH, FIXED, the point at the centre\n");
    for (int seconds : { 10, 60 })
    {
        std::vector<RootSamplePtr> sources;
        for (int i = 0; i < 8; ++i)
            sources.push_back (makeSource (i, seconds));
        renderFigures (sources);
        if (seconds == 60)
            cancelFigures (sources);
    }

    // Regions of different lengths: the sources are read at their own pace, so
    // every frame of every slot needs two transforms.
    std::vector<RootSamplePtr> mixed;
    for (int i = 0; i < 8; ++i)
        mixed.push_back (makeSource (i, 30 + 4 * i));
    std::printf ("sources of 30..58 s, STRETCH:\n");
    renderFigures (mixed);
    return 0;
}
