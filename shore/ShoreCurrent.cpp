// CURRENT: the WALL sound follows the SHORE X/Y point (as the wind moves it)
// to the nearest stone. Stones near the point, and every stone the wind can
// carry it to, are loaded ahead by the shore's pool, so the change of sound
// never reads a file here. Turning CURRENT off gives back the wall from before.

#include "engine/BrisancaEngine.h"
#include "processor/VellBrisancaProcessor.h"

#include <algorithm>

using namespace vell::brisanca;

namespace
{
constexpr juce::uint32 prefetchPeriodMs = 400;
constexpr int prefetchNearest = 6;
constexpr int windGridSteps = 6; // 7 x 7 points from the knobs to the knobs plus the depths
constexpr size_t cacheSize = 48;

float clampToMap (float v)
{
    return std::clamp (v, 0.0f, 1.0f);
}
} // namespace

void VellBrisancaProcessor::followShore (juce::uint32 nowMs)
{
    const auto raw = [this] (int index) { return rawValues[(size_t) index]->load(); };

    if (raw (P::current) < 0.5f)
    {
        if (savedRootValid)
        {
            savedRootValid = false;
            auto saved = std::move (savedRoot);
            savedRoot.reset();
            if (saved != nullptr && saved != root)
                applyRoot (std::move (saved));
        }
        currentWasOn = false;
        currentStone = -1;
        return;
    }

    {
        const juce::ScopedLock sl (shore.lock);
        if (shore.stones.isEmpty())
        {
            currentWasOn = true;
            return;
        }
    }

    if (! currentWasOn)
        currentStone = -1;
    currentWasOn = true;

    const auto mask = (unsigned int) shoreTypes;
    const float x = clampToMap (engine.modulatedNow (P::shore_x));
    const float y = clampToMap (engine.modulatedNow (P::shore_y));
    const auto nearestList = shore.nearestN (x, y, 1, mask);
    const int nearest = nearestList.isEmpty() ? -1 : nearestList.getFirst();

    if (nearest != currentStone || nowMs - lastPrefetchMs > prefetchPeriodMs)
    {
        lastPrefetchMs = nowMs;
        auto wanted = shore.nearestN (x, y, prefetchNearest, mask);

        // The wind moves the point from the knobs' position by up to the DIP depths.
        const float dx = raw (P::dip17_on) >= 0.5f ? raw (P::dip17_depth) : 0.0f;
        const float dy = raw (P::dip18_on) >= 0.5f ? raw (P::dip18_depth) : 0.0f;
        if (raw (P::ramp_shape) >= 0.5f && (dx != 0.0f || dy != 0.0f))
        {
            const float bx = raw (P::shore_x), by = raw (P::shore_y);
            for (int i = 0; i <= windGridSteps; ++i)
                for (int j = 0; j <= (dy != 0.0f ? windGridSteps : 0); ++j)
                {
                    const auto reached = shore.nearestN (clampToMap (bx + (float) i * dx / windGridSteps),
                                                         clampToMap (by + (float) j * dy / windGridSteps), 1, mask);
                    if (! reached.isEmpty())
                        wanted.addIfNotAlreadyThere (reached.getFirst());
                }
        }

        const int generation = shore.generation.load();
        const juce::ScopedLock sl (shore.lock);
        for (const int index : wanted)
        {
            if (index < 0 || index >= shore.stones.size() || shore.loaded.count (index) != 0
                || shore.pending.count (index) != 0)
                continue;
            shore.pending.insert (index);
            shore.pool.addJob (new Shore::LoadJob (shore, index, juce::File (shore.stones.getReference (index).path),
                                                   generation),
                               true);
        }

        // Trim the cache, keeping what was just asked for.
        for (auto it = shore.loaded.begin(); shore.loaded.size() > cacheSize && it != shore.loaded.end();)
            it = wanted.contains (it->first) ? std::next (it) : shore.loaded.erase (it);
    }

    if (nearest < 0 || nearest == currentStone)
        return;

    auto sound = shore.getLoaded (nearest);
    if (sound == nullptr)
        return; // placed on a later tick, once its load is done

    if (! savedRootValid)
    {
        savedRoot = root;
        savedRootValid = true;
    }
    if (sound != root)
        applyRoot (std::move (sound));
    currentStone = nearest;
}
