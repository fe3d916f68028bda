/*
 * Swaps the whole set of morph settings in one undoable step. An action keeps the state before and
 * after the change; perform and undo both go through install, which copies one of them into the
 * processor and makes a running render outdated. Clearing is such an action too.
 */
#include "processor/VellBrisancaProcessor.h"

VellBrisancaProcessor::MorphAction::MorphAction (VellBrisancaProcessor& owner, State b, State a)
    : processor (owner), before (std::move (b)), after (std::move (a))
{
}

bool VellBrisancaProcessor::MorphAction::perform() { return install (after); }
bool VellBrisancaProcessor::MorphAction::undo() { return install (before); }

bool VellBrisancaProcessor::MorphAction::install (const State& state)
{
    processor.morphSlots = state.slots;
    processor.morphRegions = state.regions;
    processor.morphPoint = state.point;
    processor.morphMode = state.mode;
    processor.morphCurve = state.curve;
    processor.morphAlign = state.align;
    // Whatever was rendering belongs to the old state: drop it.
    ++processor.morphGeneration;
    processor.morphRendering.store (false);
    ++processor.morphVersion;
    return true;
}

VellBrisancaProcessor::MorphAction::State VellBrisancaProcessor::currentMorphState() const
{
    return { morphSlots, morphRegions, morphPoint, morphMode, morphCurve, morphAlign };
}

void VellBrisancaProcessor::clearMorph() { clearMorph (root); }

void VellBrisancaProcessor::clearMorph (RootPtr slotA)
{
    MorphAction::State cleared;
    cleared.slots[0] = std::move (slotA);
    cleared.regions.fill ({ 0.0f, 1.0f });
    cleared.point = { 0.0f, -0.82f };
    // The UndoManager takes ownership and calls perform at once, so the current state has to be
    // captured here, before install overwrites it.
    undoManager.perform (new MorphAction (*this, currentMorphState(), std::move (cleared)));
}
