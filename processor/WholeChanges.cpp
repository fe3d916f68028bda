// The one way a change of the whole instrument is made on the message thread,
// in order with what a host asks for from its own thread. A host's call sets
// the parameters at once there and leaves the rest (the name, the number, the
// undo step, a state's sounds) waiting; a change made here first carries out
// whatever finished waiting, and carries out after itself, whole, a host call
// that met it. The change works from the values that stood as it began
// (standingValues), never from those such a host call writes meanwhile, and
// nothing that call writes reaches the history outside the change's step or
// its own. Nothing here waits for a host thread, nor a host thread for it.

#include "processor/StateTree.h"
#include "processor/VellBrisancaProcessor.h"

void VellBrisancaProcessor::changeWhole (const juce::String& step, const std::function<void()>& change)
{
    if (changesUnderWay > 0)
    {
        // Inside another change, in order with it: its own step when named.
        if (step.isNotEmpty())
        {
            recordParameterChanges();
            undoManager.beginNewTransaction (step);
            changeStepOpen = true;
        }
        change();
        return;
    }

    // Noted before anything is carried out, so that a host call that begins
    // from here on, however soon it ends, counts as meeting this change.
    const auto hostWritesBefore = hostWritesNow();
    carryOutHostRequest();
    for (size_t i = 0; i < changeBefore.size(); ++i)
        changeBefore[i] = rawValues[i]->load();

    const auto sinceBefore = hostWritesNow();
    if (hostWritesBefore.underWay > 0 || sinceBefore.underWay > 0 || sinceBefore.begun != hostWritesBefore.begun)
    {
        // A host's program being set as this change begins comes after it:
        // the values it has set so far are set back to those it found, so
        // that they are neither written into the history before this change
        // nor taken as what stood before it.
        HostRequest request;
        {
            const juce::ScopedLock sl (hostRequestLock);
            request = hostRequest;
        }
        if (request.program >= 0 && request.values != nullptr && request.valuesBefore != nullptr)
            for (size_t i = 0; i < (size_t) numParams; ++i)
                if (holdsValue (i, (*request.values)[i]) && ! holdsValue (i, (*request.valuesBefore)[i]))
                {
                    setPlainValue ((int) i, (*request.valuesBefore)[i]);
                    changeBefore[i] = (*request.valuesBefore)[i];
                }
    }

    // Earlier changes stay in their own step; a value a host thread that
    // met this change wrote meanwhile opens this change's step early.
    stepToOpen = &step;
    stepOpenedEarly = false;
    recordParameterChanges();
    stepToOpen = nullptr;
    ++changesUnderWay;
    changeWrites.clear();
    changeStepOpen = step.isNotEmpty();
    if (changeStepOpen && ! stepOpenedEarly)
        undoManager.beginNewTransaction (step);
    change();

    // A host call that met this change comes after it. What it wrote
    // meanwhile is set back first, to this change's values where it made any
    // and to those from before it elsewhere, so that this change's step holds
    // its own values alone and the host's step all of the host's.
    for (int pass = 0; pass < 3; ++pass)
    {
        const auto seen = hostWritesNow();
        noteHostWritesMet (hostWritesBefore);
        if (hostValuesMet)
        {
            metChangeValues = standingValues();
            const auto count = changeWrites.size();
            for (size_t i = 0; i < metChangeValues.size(); ++i)
                setPlainValue ((int) i, metChangeValues[i]);
            changeWrites.resize (count);
        }
        // Into the change's own step. Undo and Redo have none: there the
        // history set the values, and what a host wrote meanwhile, set back
        // before it reached the history, never makes a step of its own.
        if (changeStepOpen)
            recordParameterChanges();
        if (hostWritesNow().begun == seen.begun && hostWritesNow().underWay == 0 && seen.underWay == 0)
            break;
    }
    --changesUnderWay;
    changeWrites.clear();

    carryOutHostRequest();
    publishStateMembers();
}

std::array<float, vell::brisanca::numParams> VellBrisancaProcessor::standingValues() const
{
    std::array<float, numParams> values {};
    if (changesUnderWay > 0)
    {
        values = changeBefore;
        for (const auto& [index, plain] : changeWrites)
            values[(size_t) index] = plain;
        return values;
    }
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = rawValues[i]->load();
    return values;
}

bool VellBrisancaProcessor::undoStep()
{
    return travelHistory (false);
}

bool VellBrisancaProcessor::redoStep()
{
    return travelHistory (true);
}

bool VellBrisancaProcessor::travelHistory (bool forward)
{
    bool done = false;
    changeWhole ({}, [this, forward, &done]
    {
        done = forward ? undoManager.redo() : undoManager.undo();

        // The history sets the store's tree, which sets the parameters: the
        // values it went to count as this change's own. A value the
        // parameter holds a step of its range away is written back to the
        // tree here, outside the history, where the store would otherwise
        // write it as a step of its own.
        const auto& rows = vell::brisanca::specs();
        for (size_t i = 0; i < rows.size(); ++i)
        {
            auto param = valueTreeState.state.getChildWithProperty (vell::brisanca::stateIds::id, rows[i].id);
            if (const auto* value = param.getPropertyPointer (vell::brisanca::stateIds::value))
            {
                const auto stored = (float) *value;
                changeWrites.emplace_back ((int) i, stored);
                const auto held = params[i]->convertFrom0to1 (params[i]->convertTo0to1 (stored));
                if (held != stored && rawValues[i]->load() == held)
                    param.setProperty (vell::brisanca::stateIds::value, held, nullptr);
            }
        }
    });
    return done;
}

void VellBrisancaProcessor::setPreset (const juce::String& name, int program)
{
    if (name != presetName || program != currentProgram.load())
        undoManager.perform (new PresetAction (*this, { presetName, currentProgram.load() }, { name, program }));
}

VellBrisancaProcessor::PresetAction::PresetAction (VellBrisancaProcessor& owner, Preset b, Preset a)
    : processor (owner), before (std::move (b)), after (std::move (a))
{
}

bool VellBrisancaProcessor::PresetAction::perform()
{
    processor.presetName = after.name;
    processor.currentProgram = after.program;
    return true;
}

bool VellBrisancaProcessor::PresetAction::undo()
{
    processor.presetName = before.name;
    processor.currentProgram = before.program;
    return true;
}
