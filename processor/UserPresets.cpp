// User presets: the state tree saved as XML text under a name. Loading one
// takes its parameter values and its WALL sound as one undo step, and leaves
// the MIDI map, the SHORE, the last take and the AMALGAMA as they are.

#include "processor/StateTree.h"
#include "processor/VellBrisancaProcessor.h"

#include "processor/SafeXml.h"

#include <algorithm>

using namespace vell::brisanca;

namespace
{
// Presets travel between users: anything bigger is not one of ours (a preset
// with the marks of a long SHORE take stays below a few hundred kilobytes),
// and a preset this size still loads well within a second.
constexpr juce::int64 maxPresetBytes = 1024 * 1024;
} // namespace

juce::File VellBrisancaProcessor::getUserPresetFolder()
{
    return productFolder().getChildFile ("Presets");
}

bool VellBrisancaProcessor::saveUserPreset (const juce::File& chosen)
{
    const auto file = chosen.withFileExtension (".xml");
    presetName = file.getFileNameWithoutExtension();

    const auto xml = makeStateTree().createXml();
    return xml != nullptr && file.getParentDirectory().createDirectory() && xml->writeTo (file);
}

bool VellBrisancaProcessor::loadUserPreset (const juce::File& file)
{
    hasBeforeRandom = false;
    showingOriginal = false;

    const auto xml = vell::readUntrustedXml (file, maxPresetBytes);
    if (xml == nullptr)
        return false;

    // Only this instrument's presets are taken; any other XML changes nothing.
    const auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.hasType (stateIds::stateType))
        return false;

    const auto name = file.getFileNameWithoutExtension();
    recordParameterChanges(); // earlier changes stay in their own step
    undoManager.beginNewTransaction ("Preset " + name);

    std::array<float, numParams> values {};
    const auto& rows = specs();
    for (size_t i = 0; i < (size_t) numParams; ++i)
    {
        values[i] = rawValues[i]->load();
        const auto param = tree.getChildWithProperty (stateIds::id, rows[i].id);
        if (const auto stored = readFiniteNumber (param.getProperty (stateIds::value)))
            values[i] = (float) std::clamp (*stored, (double) rows[i].min, (double) rows[i].max);
    }
    setValues (values, false);

    // The sound joins the preset's undo step.
    const auto rootPath = tree.getProperty (stateIds::root).toString();
    if (rootPath.isNotEmpty())
    {
        if (auto sound = loadRoot (storedSoundFile (rootPath)))
            performRootChange (std::move (sound));
        else
            postStatus ("ROOT NOT FOUND  |  " + rootPath);
    }

    presetName = name;
    publishStateMembers();
    return true;
}
