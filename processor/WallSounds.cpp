// The three sounds the audio thread plays (WALL, audition, scrub): the only
// place they change. Each new sound is published to the engine by atomic
// pointer before the processor lets go of the old one, which then waits in
// `retiredRoots` until the audio thread can no longer reach it.

#include "engine/BrisancaEngine.h"
#include "processor/VellBrisancaProcessor.h"

#include <cmath>

using namespace vell::brisanca;

namespace
{
const juce::Point<float> slotAPoint { 0.0f, -0.82f };
} // namespace

VellBrisancaProcessor::RootAction::RootAction (VellBrisancaProcessor& owner, RootPtr b, RootPtr a)
    : processor (owner), before (std::move (b)), after (std::move (a))
{
}

bool VellBrisancaProcessor::RootAction::perform()
{
    processor.applyRoot (after);
    return true;
}

bool VellBrisancaProcessor::RootAction::undo()
{
    processor.applyRoot (before);
    return true;
}

void VellBrisancaProcessor::applyRoot (RootPtr sound)
{
    // AMALGAMA slot A follows the wall, unless the wall takes the hybrid made from it.
    if (sound != nullptr && sound != hybrid)
    {
        if (morphSlots[0] != sound)
        {
            morphSlots[0] = sound;
            morphRegions[0] = { 0.0f, 1.0f };
        }
        if (morphPoint != slotAPoint)
        {
            morphPoint = slotAPoint;
            ++morphGeneration;
        }
        ++morphVersion;
    }

    engine.root.exchange (sound.get());
    retiredRoots.retire (std::move (root), millisecondCounter(), audioEpoch);

    root = std::move (sound);
    missingRoot.clear();
    ++rootVersion;
}

void VellBrisancaProcessor::placeRoot (RootPtr sound, bool undoable)
{
    if (sound == root)
        return;

    if (! undoable)
    {
        applyRoot (std::move (sound));
        return;
    }

    undoManager.beginNewTransaction ("New sound");
    performRootChange (std::move (sound));
}

void VellBrisancaProcessor::performRootChange (RootPtr sound)
{
    if (sound == root)
        return;

    // CURRENT comes back to the sound placed now, not to the one it replaced.
    if (savedRootValid)
        savedRoot = sound;

    undoManager.perform (new RootAction (*this, root, std::move (sound)));
}

bool VellBrisancaProcessor::loadRootFile (const juce::File& file, bool undoable)
{
    auto sound = loadRoot (file);
    if (sound == nullptr)
        return false;

    placeRoot (std::move (sound), undoable);
    return true;
}

void VellBrisancaProcessor::previewSound (RootPtr sound)
{
    retiredRoots.retire (std::move (preview), millisecondCounter(), audioEpoch);
    preview = std::move (sound);
    engine.previewPending.store (preview.get());
    engine.previewTrigger.store (true);
}

void VellBrisancaProcessor::scrub (RootPtr sound, float position)
{
    if (sound != scrubSound)
    {
        // Published first, retired after: the engine never sees a pointer the processor dropped.
        engine.scrubSample.store (sound.get());
        retiredRoots.retire (std::move (scrubSound), millisecondCounter(), audioEpoch);
        scrubSound = std::move (sound);
    }

    engine.scrubPosition.store (std::isnan (position) ? 0.0f : std::clamp (position, 0.0f, 1.0f));
    engine.scrubActive.store (scrubSound != nullptr);
}

void VellBrisancaProcessor::clearSounds()
{
    // A running take stops and what it recorded is thrown away, not laid into the emptied wall.
    discardTakes();

    if (retracing)
        stopReplay();

    // The audition stops; `preview` itself stays held, so nothing is freed under the engine.
    engine.previewPending.store (nullptr);
    engine.previewTrigger.store (true);

    // No transaction of its own: these join the caller's, so one UNDO brings all back.
    // The AMALGAMA empties before the wall does: UNDO runs backwards, so the wall
    // comes back first (which sends the point to A, as every new wall sound does)
    // and the AMALGAMA after it, its point where it was.
    clearMorph (nullptr);

    if (root != nullptr)
        undoManager.perform (new RootAction (*this, root, nullptr));

    if (lastTake != nullptr)
        undoManager.perform (new TakeAction (*this, { lastTake, takeFrom, takeMarks }, { nullptr, TakeSource::input, {} }));
}

void VellBrisancaProcessor::setShoreMine (bool on)
{
    shoreMine = on;

    const auto mine = productFolder();
    mine.createDirectory(); // a folder that cannot be made simply shows no sounds

    shore.setFolder (on ? mine : juce::File (shoreFolder), false);
    currentStone = -1;
}

void VellBrisancaProcessor::applyRandom (const std::array<float, numParams>& rolledFrom,
                                         const std::array<float, numParams>& values, const juce::String& name)
{
    changeWhole (name, [&]
    {
        const auto now = standingValues();
        if (! hasBeforeRandom || showingOriginal)
        {
            beforeRandom = now;
            hasBeforeRandom = true;
        }

        // What changed since the roll was worked out stands where it did not roll.
        auto landed = now;
        for (size_t i = 0; i < (size_t) numParams; ++i)
            if (values[i] != rolledFrom[i])
                landed[i] = values[i];
        setValues (landed, false);

        lastRandom = landed;
        showingOriginal = false;
    });
}
