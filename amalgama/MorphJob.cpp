// Rendering the hybrid in the background. `renderMorph` starts a job on the
// processor's one-thread pool, carrying the generation it was started with;
// any newer render or morph change raises `morphGeneration` and the job stops
// at its next check. A finished hybrid waits under `morphLock` until the
// upkeep timer installs it, and only if its generation is still current.

#include "processor/VellBrisancaProcessor.h"

#include "amalgama/HybridFile.h"
#include "amalgama/MorphRender.h"

using namespace vell::brisanca;

namespace
{

using Sounds = std::array<VellBrisancaProcessor::RootPtr, 8>;

// The job's body, on the pool's thread. `sounds` keeps alive what `settings` points to.
void renderHybrid (VellBrisancaProcessor& p, int generation, bool announce, const Sounds& sounds,
                   const MorphSettings& settings)
{
    juce::ignoreUnused (sounds);
    const auto current = [&p, generation] { return p.morphGeneration.load() == generation; };

    auto samples = morphSounds (settings, &p.morphProgress, current);
    if (samples.empty() || ! current())
        return;

    const auto name = getMorphHybridName (settings);
    const double rate = settings.slots[0].sound->sampleRate;

    float* channels[] = { samples.data() };
    const juce::AudioBuffer<float> buffer (channels, 1, (int) samples.size());
    auto sound = makeRoot (buffer, buffer.getNumSamples(), rate, name, {});
    if (sound == nullptr)
        return;

    // The file holds the hybrid as LISTEN and the wall play it: normalised.
    if (announce)
        if (const auto file = writeSound (sound->samples, rate, getMorphFolder(), name.substring (0, hybridNameLength));
            file != juce::File())
        {
            auto withFile = std::make_shared<RootSample> (*sound);
            withFile->file = file;
            sound = std::move (withFile);
        }

    const juce::ScopedLock sl (p.morphLock);
    p.pendingGeneration = generation;
    p.pendingHybrid = std::move (sound);
    p.pendingAnnounce = announce;
}
} // namespace

void VellBrisancaProcessor::renderMorph (bool announce)
{
    if (morphSlots[0] == nullptr)
        morphSlots[0] = root;
    if (morphSlots[0] == nullptr)
        return;

    const int generation = ++morphGeneration;
    morphRendering.store (true);
    morphProgress.store (0.0f);

    morphPool.addJob ([this, generation, announce, sounds = morphSlots, settings = getMorphSettings()] {
        renderHybrid (*this, generation, announce, sounds, settings);
    });
}

void VellBrisancaProcessor::installPendingHybrid()
{
    // Read before the pending fields: a job gone from the pool has left its result there.
    const bool poolIdle = morphPool.getNumJobs() == 0;

    int generation = -1;
    RootPtr sound;
    bool announce = false;
    {
        const juce::ScopedLock sl (morphLock);
        generation = std::exchange (pendingGeneration, -1);
        sound = std::move (pendingHybrid);
        pendingHybrid.reset();
        announce = std::exchange (pendingAnnounce, false);
    }

    if (sound == nullptr || generation != morphGeneration.load())
    {
        // A render that ended without a result (cancelled, or nothing to render)
        // must not leave the view waiting.
        if (poolIdle && morphRendering.load())
        {
            morphRendering.store (false);
            morphProgress.store (1.0f);
        }
        return;
    }

    morphRendering.store (false);
    hybrid = std::move (sound);
    ++morphVersion;
    if (announce)
        postStatus ("AMALGAMA  |  THE HYBRID IS READY: LISTEN, DRAG IT OUT, OR USE (INTO THE WALL)");
}
