#pragma once

// Shores for the SHORE map's gallery and benchmark: a folder's worth of
// stones of every type laid straight into the processor's shore (nothing is
// listened to), and the map in its busy states.

#include "engine/BrisancaEngine.h"
#include "processor/VellBrisancaProcessor.h"
#include "shore/ShoreMapGeometry.h"
#include "shore/SonicMap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vell::bench
{
using namespace vell::brisanca;

inline const char* const typeWords[] { "hit",  "kick",  "snare", "clap",  "hat",   "cymbal", "perc",    "tom",
                                       "bass", "synth", "keys",  "pad",   "vox",   "fx",     "loop",    "texture" };

inline void setPlain (VellBrisancaProcessor& p, int index, float value)
{
    auto* parameter = p.params[(size_t) index];
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// `n` stones in `folder`, the types in turn (0 .. 15), lengths from a blip to
// ten seconds, laid out by rank as the shore does.
inline juce::Array<Shore::Stone> sceneStones (int n, const juce::File& folder)
{
    juce::Random random (7);
    juce::Array<Shore::Stone> stones;
    for (int i = 0; i < n; ++i)
    {
        Shore::Stone stone;
        stone.type = i % 16;
        stone.path = folder.getChildFile (juce::String (typeWords[stone.type]) + " " + juce::String (i / 16 + 1).paddedLeft ('0', 2)
                                          + ".wav")
                         .getFullPathName();
        stone.brightness = random.nextFloat();
        stone.punch = random.nextFloat();
        stone.seconds = 10.0f * random.nextFloat() * random.nextFloat();
        stones.add (stone);
    }
    Shore::spread (stones);
    return stones;
}

// Puts `stones` on the processor's shore as if `folder` had been listened to
// (or, with `listened` below the count, were still being listened to).
inline void layShore (VellBrisancaProcessor& p, const juce::File& folder, const juce::Array<Shore::Stone>& stones,
                      int listened = -1)
{
    auto& shore = p.shore;
    ++shore.generation; // what a listening job still publishes is dropped
    shore.pool.removeAllJobs (true, Shore::removeTimeoutMs);
    shore.folder = folder;
    {
        const juce::ScopedLock sl (shore.lock);
        shore.stones = stones;
        shore.loaded.clear();
    }
    shore.total.store (stones.size());
    shore.listened.store (listened < 0 ? stones.size() : listened);
    shore.done.store (listened < 0);
    p.shoreFolder = folder.getFullPathName();
}

// A short sound standing in for a loaded stone.
inline RootSamplePtr blip()
{
    auto sound = std::make_shared<RootSample>();
    sound->samples.assign (4410, 0.1f);
    sound->sampleRate = 44100.0;
    sound->name = "blip";
    return sound;
}

// CURRENT on at (x, y) with the wind carrying it by DIPS 17 and 18, a full
// trail, the nearest stones loaded.
inline void currentScene (VellBrisancaProcessor& p, ui::SonicMap& map, float x, float y)
{
    setPlain (p, P::current, 1.0f);
    setPlain (p, P::shore_x, x);
    setPlain (p, P::shore_y, y);
    setPlain (p, P::ramp_shape, 4.0f);
    setPlain (p, P::dip17_on, 1.0f);
    setPlain (p, P::dip17_depth, 0.25f);
    setPlain (p, P::dip18_on, 1.0f);
    setPlain (p, P::dip18_depth, -0.15f);

    const auto nearest = p.shore.nearestN (x, y, 8, 0);
    p.currentStone = nearest.isEmpty() ? -1 : nearest.getFirst();
    {
        const juce::ScopedLock sl (p.shore.lock);
        for (const int stone : nearest)
            p.shore.loaded[stone] = blip();
    }

    // Where the wind has carried the cursor over the last three seconds; the
    // engine's modulated values stand at the newest point, which the next
    // tick appends again.
    map.trail.clear();
    for (int k = 0; k < ui::SonicMap::trailLength; ++k)
    {
        const float t = (float) k / (float) ui::SonicMap::trailLength;
        map.trail.push_back ({ juce::jlimit (0.0f, 1.0f, x + 0.25f * t + 0.04f * std::sin (9.0f * t)),
                               juce::jlimit (0.0f, 1.0f, y - 0.15f * t + 0.05f * std::cos (7.0f * t)) });
    }
    p.engine.modulated[P::shore_x] = map.trail.back().x;
    p.engine.modulated[P::shore_y] = map.trail.back().y;
}

// The last take came from the shore and crossed `count` stones, one every
// 2000 samples, from left to right.
inline void huellaScene (VellBrisancaProcessor& p, int count)
{
    const auto stones = p.shore.getStones();
    std::vector<int> order;
    for (int i = 0; i < stones.size(); ++i)
        order.push_back (i);
    std::sort (order.begin(), order.end(), [&] (int a, int b) { return stones[a].x < stones[b].x; });

    auto take = std::make_shared<RootSample>();
    take->samples.resize ((size_t) (2000 * count));
    for (size_t i = 0; i < take->samples.size(); ++i)
        take->samples[i] = 0.5f * std::sin (0.02f * (float) i) * std::sin (0.0007f * (float) i);
    take->sampleRate = 44100.0;
    take->name = "SHORE TAKE";
    p.lastTake = take;
    p.takeFrom = VellBrisancaProcessor::TakeSource::shore;
    p.takeMarks.clear();
    const int step = std::max (1, (int) order.size() / std::max (1, count));
    for (int k = 0; k < count && k * step < (int) order.size(); ++k)
    {
        const int stone = order[(size_t) (k * step)];
        p.takeMarks.push_back ({ 2000 * k, stone, stones[stone].path });
    }
    ++p.takeVersion;
}
} // namespace vell::bench
