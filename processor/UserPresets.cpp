// User presets: the state tree saved as XML text under a name. Loading one
// takes its parameter values and its WALL sound as one undo step, and leaves
// the MIDI map, the SHORE, the last take and the AMALGAMA as they are.

#include "processor/StateTree.h"
#include "processor/VellBrisancaProcessor.h"

#include "processor/OutsideFiles.h"
#include "processor/SafeXml.h"

#include <algorithm>

using namespace vell::brisanca;

namespace
{
// Presets travel between users: a file larger than a state tree is read
// from is refused unread.
constexpr juce::int64 maxPresetBytes = maxStateXmlBytes;

juce::String whyNotRead (vell::OutsideFile::Status status)
{
    using Status = vell::OutsideFile::Status;
    switch (status)
    {
        case Status::missing: return "THE FILE IS GONE";
        case Status::notAFile: return "NOT A FILE";
        case Status::tooLarge: return "OVER " + juce::String (maxPresetBytes >> 20) + " MB, LARGER THAN ANY PRESET";
        case Status::unreadable: return "THE FILE CAN'T BE READ";
        case Status::read: break;
    }
    return {};
}
} // namespace

juce::File VellBrisancaProcessor::getUserPresetFolder()
{
    return productFolder().getChildFile ("Presets");
}

bool VellBrisancaProcessor::saveUserPreset (const juce::File& chosen)
{
    const auto file = vell::fileInFolder (chosen.getParentDirectory(), chosen.getFileNameWithoutExtension() + ".xml");
    presetName = file.getFileNameWithoutExtension();

    auto tree = makeStateTree();
    vell::XmlToWrite text;
    const bool readable = writeReadableStateTree (tree, [&text] (const juce::ValueTree& written)
    {
        text = stateXmlToWrite (written);
        return text.readable;
    });

    // A preset OPEN would refuse is not saved: the save says it couldn't.
    return readable && file.getParentDirectory().createDirectory()
           && vell::writeWholeFile (file, text.bytes.getData(), text.bytes.getSize());
}

juce::Result VellBrisancaProcessor::loadUserPreset (const juce::File& file)
{
    const auto read = vell::readOutsideFile (file, maxPresetBytes);
    if (! read.wasRead())
        return juce::Result::fail (whyNotRead (read.status));

    const auto xml = vell::parseUntrustedXml (read.bytes.getData(), read.bytes.getSize());
    if (xml == nullptr)
        return juce::Result::fail (unreadableStateXml);

    // Only this instrument's presets are taken; any other XML changes nothing.
    const auto tree = vell::treeFromUntrustedXml (*xml);
    if (! tree.hasType (stateIds::stateType))
        return juce::Result::fail ("NOT A PRESET OF VELL BRISANCA");

    const auto name = file.getFileNameWithoutExtension();
    changeWhole ("Preset " + name, [&]
    {
        hasBeforeRandom = false;
        showingOriginal = false;

        auto values = standingValues();
        const auto& rows = specs();
        for (size_t i = 0; i < (size_t) numParams; ++i)
        {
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

        setPreset (name, currentProgram.load());
    });
    return juce::Result::ok();
}
