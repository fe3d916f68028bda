// Factory presets as the host's programs, and loading one as an undo step.

#include "engine/Capitals.h"
#include "processor/FactoryPresets.h"
#include "processor/VellBrisancaProcessor.h"

#include <algorithm>
#include <iterator>

int VellBrisancaProcessor::getNumPrograms()
{
    return (int) vell::brisanca::getFactoryPresets().size();
}

int VellBrisancaProcessor::getCurrentProgram()
{
    const juce::ScopedLock sl (hostRequestLock);
    if (hostRequest.program >= 0)
        return hostRequest.program;
    return hostRequest.state != nullptr ? hostRequest.stateProgram : currentProgram.load();
}

void VellBrisancaProcessor::setCurrentProgram (int index)
{
    if (onMessageThread())
    {
        loadFactoryPreset (index, false);
        return;
    }

    // Carried out by the message thread; until then it is the program a host
    // reads back. The parameters, which a host may set from any thread, take
    // its values here at once, as automation would, and only here: the
    // message thread takes the rest over and leaves them as the host has them.
    const auto& presets = vell::brisanca::getFactoryPresets();
    if ((size_t) index >= presets.size())
        return;

    const HostWrite writing (*this);
    std::array<float, numParams> current {};
    for (size_t i = 0; i < current.size(); ++i)
        current[i] = rawValues[i]->load();
    auto values = std::make_shared<const std::array<float, numParams>> (factoryPresetValues (presets[(size_t) index], current));
    auto valuesBefore = std::make_shared<const std::array<float, numParams>> (current);
    {
        const juce::ScopedLock sl (hostRequestLock);
        hostRequest.program = index;
        hostRequest.values = values;
        hostRequest.valuesBefore = std::move (valuesBefore);
        ++hostRequest.programCall;
    }
    setValuesAsAutomation (*values);
}

void VellBrisancaProcessor::takeOverHostProgram (int index, juce::uint32 programCall, bool met)
{
    hasBeforeRandom = false;
    showingOriginal = false;

    const auto& presets = vell::brisanca::getFactoryPresets();
    if ((size_t) index >= presets.size())
        return;

    // Its values came before this; where the parameter store has written
    // none of them into the history yet, its step opens here. When a change
    // met it, its values are set again after that change, in a step of its own.
    bool stepOpen;
    {
        const juce::ScopedLock sl (hostRequestLock);
        stepOpen = steppedProgramCall == programCall;
        steppedProgramCall = programCall;
    }
    if (! stepOpen || met)
        undoManager.beginNewTransaction ("Preset " + presets[(size_t) index].name);
    recordParameterChanges();
    setPreset (presets[(size_t) index].name, index);
}

VellBrisancaProcessor::HostWrite::HostWrite (VellBrisancaProcessor& p) : processor (p)
{
    ++processor.hostWritesUnderWay;
    ++processor.hostWritesBegun;
}

VellBrisancaProcessor::HostWrite::~HostWrite()
{
    --processor.hostWritesUnderWay;
}

VellBrisancaProcessor::HostWritesSeen VellBrisancaProcessor::hostWritesNow() const
{
    return { hostWritesUnderWay.load(), hostWritesBegun.load() };
}

void VellBrisancaProcessor::noteHostWritesMet (const HostWritesSeen& before)
{
    const auto after = hostWritesNow();
    if (before.underWay > 0 || after.underWay > 0 || before.begun != after.begun)
        hostValuesMet = true;
}

const juce::String VellBrisancaProcessor::getProgramName (int index)
{
    const auto& presets = vell::brisanca::getFactoryPresets();
    return (size_t) index < presets.size() ? presets[(size_t) index].name : juce::String();
}

void VellBrisancaProcessor::loadFactoryPreset (int index, bool fromMenu)
{
    using namespace vell::brisanca;

    hasBeforeRandom = false;
    showingOriginal = false;

    const auto& presets = getFactoryPresets();
    if ((size_t) index >= presets.size())
        return;

    const Preset& preset = presets[(size_t) index];
    changeWhole ("Preset " + preset.name, [&]
    {
        hasBeforeRandom = false;
        showingOriginal = false;

        const auto& rows = specs();
        const auto target = factoryPresetValues (preset, standingValues());

        const bool cleanStart = preset.category == "INIT" && fromMenu;
        for (size_t i = 0; i < (size_t) numParams; ++i)
            setPlainValue ((int) i, cleanStart ? rows[i].defaultValue : target[i]);
        recordParameterChanges();

        if (cleanStart)
        {
            clearSounds();
            postStatus ("INIT  |  A CLEAN START: EVERY SETTING AND EVERY SAMPLE CLEARED   (UNDO BRINGS IT ALL BACK)");
        }

        setPreset (preset.name, index);
    });
}

std::array<float, vell::brisanca::numParams> vell::brisanca::factoryPresetValues (const Preset& preset,
                                                                                 const std::array<float, numParams>& current)
{
    auto target = defaultValues();
    for (const auto& [row, value] : preset.values)
        if (row >= 0 && row < numParams)
            target[(size_t) row] = value;

    for (int row = 0; row < numParams; ++row)
        if (! factoryPresetSetsRow (preset, row))
            target[(size_t) row] = current[(size_t) row];
    return target;
}

bool vell::brisanca::factoryPresetSetsRow (const Preset& preset, int row)
{
    if (std::find (std::begin (keptRows), std::end (keptRows), row) != std::end (keptRows))
        return false;
    return preset.category == "PLAYER" || row < firstPlayerRow || row > lastPlayerRow;
}

int vell::brisanca::steppedFactoryPreset (int current, int step)
{
    const auto& presets = getFactoryPresets();
    const int count = (int) presets.size();
    const int forward = step >= 0 ? 1 : count - 1;
    int index = ((current % count + count) % count + forward) % count;
    if (presets[(size_t) index].category == "INIT")
        index = (index + forward) % count;
    return index;
}

void VellBrisancaProcessor::stepFactoryPreset (int step)
{
    // Stepped from the program that stands once what a host asked for before is carried out.
    changeWhole ({}, [&] { loadFactoryPreset (vell::brisanca::steppedFactoryPreset (currentProgram, step), false); });
    postStatus ("MIDI  |  " + inCapitals (presetName));
}
