// The processor's AMALGAMA operations on the message thread: the settings the
// renderer and the view read, filling slots, moving the point and handing out
// the hybrid's file.

#include "processor/VellBrisancaProcessor.h"

#include "amalgama/HybridFile.h"

#include <algorithm>

using namespace vell::brisanca;

namespace
{
constexpr float pointMoveEpsilon = 0.0001f;
constexpr float onlyA = 0.999f;
} // namespace

MorphSettings VellBrisancaProcessor::getMorphSettings() const
{
    MorphSettings settings;
    for (size_t i = 0; i < settings.slots.size(); ++i)
    {
        settings.slots[i].sound = morphSlots[i].get();
        settings.slots[i].start = morphRegions[i].first;
        settings.slots[i].end = morphRegions[i].second;
    }
    if (settings.slots[0].sound == nullptr)
        settings.slots[0].sound = root.get();

    settings.point = morphPoint;
    settings.mode = morphMode;
    settings.curve = morphCurve;
    settings.align = morphAlign;
    return settings;
}

bool VellBrisancaProcessor::loadMorphSlot (int slot, const juce::File& file)
{
    if (slot == 0)
        return loadRootFile (file, true);
    if ((unsigned) slot >= morphSlots.size())
        return false;

    auto sound = loadRoot (file);
    if (sound == nullptr)
        return false;

    if (morphSlots[0] == nullptr)
        morphSlots[0] = root;
    morphSlots[(size_t) slot] = std::move (sound);
    morphRegions[(size_t) slot] = { 0.0f, 1.0f };
    ++morphVersion;

    if (morphPoint != morphRestPoint)
        renderMorph (true);
    return true;
}

void VellBrisancaProcessor::setMorphPoint (juce::Point<float> point, bool announce)
{
    point = clampMorphPoint (point);
    const float moved = point.getDistanceFrom (morphPoint);
    morphPoint = point;

    if (morphSlots[0] == nullptr)
        morphSlots[0] = root;
    ++morphVersion;
    if (morphSlots[0] == nullptr)
        return;

    if (std::all_of (morphSlots.begin() + 1, morphSlots.end(), [] (const RootPtr& s) { return s == nullptr; }))
        return;
    if (! announce && ! (moved > pointMoveEpsilon))
        return;

    // Back on A with all of A: the hybrid would be A itself, so there is none.
    if (getMorphWeights (getMorphSettings())[0] > onlyA && morphRegions[0] == std::make_pair (0.0f, 1.0f))
    {
        ++morphGeneration;
        morphRendering.store (false);
        hybrid.reset();
        return;
    }

    renderMorph (announce);
}

juce::File VellBrisancaProcessor::getHybridFile() const
{
    if (hybrid == nullptr)
        return {};
    if (hybrid->file.existsAsFile())
        return hybrid->file;

    // Writing the same hybrid again finds the file written before.
    return writeSound (hybrid->samples, hybrid->sampleRate, getMorphFolder(), hybrid->name.substring (0, hybridNameLength));
}
