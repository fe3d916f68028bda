/*
 * Builds the saved state's tree from a plain copy of the processor's members, trims it, turns it
 * into XML, and screens stored paths and numbers when they are read back. writeStateMembers fills
 * the caller's tree and hangs the TAKE and MORPH subtrees on it, asking isOnDisk at that moment,
 * so the same members can give a different tree once a file is gone. The two leaveOut functions
 * then edit that tree in place, before stateXmlToWrite serialises it. No state is kept between
 * calls, and every edit passes a null undo manager, so none can be undone.
 */
#include "processor/StateTree.h"

#include <cmath>
#include <filesystem>
#include <system_error>

namespace vell::brisanca
{
namespace
{
juce::ValueTree makeTakeTree (const StateMembers& members)
{
    juce::ValueTree take (stateIds::take);
    take.setProperty ("file", members.takeFile, nullptr);
    take.setProperty ("from", members.takeFrom, nullptr);
    // Marks keep the order of the vector. Their own files are written unchecked; only the take's
    // file is tested, by the caller.
    for (const auto& entry : members.takeMarks)
    {
        juce::ValueTree mark (stateIds::mark);
        mark.setProperty ("sample", entry.sample, nullptr);
        mark.setProperty ("stone", entry.stone, nullptr);
        mark.setProperty ("file", entry.file, nullptr);
        take.appendChild (mark, nullptr);
    }
    return take;
}

juce::ValueTree makeMorphTree (const StateMembers& members)
{
    juce::ValueTree morph (stateIds::morph);
    for (int i = 0; i < 8; ++i)
    {
        const auto& file = members.slotFiles[(size_t) i];
        if (! isOnDisk (file))
            continue;

        juce::ValueTree slot (stateIds::slot);
        // Skipped slots leave gaps, so the position has to be stored: with files only in slots 0
        // and 3, the two children carry index 0 and 3.
        slot.setProperty ("index", i, nullptr);
        slot.setProperty ("file", file, nullptr);
        slot.setProperty ("start", (double) members.regions[(size_t) i].first, nullptr);
        slot.setProperty ("end", (double) members.regions[(size_t) i].second, nullptr);
        morph.appendChild (slot, nullptr);
    }

    morph.setProperty ("x", (double) members.point.x, nullptr);
    morph.setProperty ("y", (double) members.point.y, nullptr);
    morph.setProperty ("mode", members.mode, nullptr);
    morph.setProperty ("curve", members.curve, nullptr);
    morph.setProperty ("align", members.align, nullptr);
    morph.setProperty ("hybrid", members.hybridIsRoot, nullptr);
    if (isOnDisk (members.hybridFile))
        morph.setProperty ("hybridFile", members.hybridFile, nullptr);
    return morph;
}
} // namespace

void writeStateMembers (juce::ValueTree& tree, const StateMembers& members, const juce::ValueTree& midiMapTree)
{
    tree.setProperty (stateIds::presetName, members.presetName, nullptr);
    tree.setProperty (stateIds::version, stateVersion, nullptr);
    // A sound that was missing at the last restore, and not replaced since, stays the state's sound.
    const bool keepMissing = members.missingRoot.isNotEmpty() || ! isOnDisk (members.rootFile);
    // With missingRoot set, it wins even over a rootFile that is on disk. With it empty and
    // rootFile gone, the root is written empty.
    tree.setProperty (stateIds::root, keepMissing ? members.missingRoot : members.rootFile, nullptr);
    tree.setProperty (stateIds::shore, members.shoreFolder, nullptr);
    tree.setProperty (stateIds::shoreMine, members.shoreMine, nullptr);
    tree.setProperty (stateIds::shoreTypes, members.shoreTypes, nullptr);

    // A ValueTree is a handle to a shared node, so this attaches midiMapTree itself, not a copy;
    // it must not already have a parent. Children are added, not replaced: a second call on the
    // same tree would leave two of each.
    tree.appendChild (midiMapTree, nullptr);
    if (isOnDisk (members.takeFile))
        tree.appendChild (makeTakeTree (members), nullptr);
    if (members.morphInUse)
        tree.appendChild (makeMorphTree (members), nullptr);
}

// The child handle shares its node with the tree, so clearing it changes the tree itself. Without
// a TAKE the handle is invalid and nothing happens.
void leaveOutTakeMarks (juce::ValueTree& tree) { tree.getChildWithName (stateIds::take).removeAllChildren (nullptr); }

void leaveOutSoundPaths (juce::ValueTree& tree)
{
    tree.setProperty (stateIds::root, juce::String(), nullptr);
    tree.setProperty (stateIds::shore, juce::String(), nullptr);
    tree.removeChild (tree.getChildWithName (stateIds::take), nullptr);
    tree.removeChild (tree.getChildWithName (stateIds::morph), nullptr);
}

vell::XmlToWrite stateXmlToWrite (const juce::ValueTree& tree, const juce::XmlElement::TextFormat& format)
{
    // An invalid tree gives no XML, and the caller then gets a default XmlToWrite.
    if (const auto xml = tree.createXml())
        return vell::xmlToWrite (*xml, maxStateXmlBytes, vell::defaultMaxXmlDepth, format);
    return {};
}

bool isOnDisk (const juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return false;

    // The overload with an error code returns false instead of throwing when the path cannot be
    // examined.
    std::error_code error;
    return std::filesystem::is_regular_file (std::filesystem::path (path.toStdString()), error);
}

juce::File storedSoundFile (const juce::String& path)
{
    // A relative path would be taken against whatever folder the host runs in.
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

namespace
{
// Whether `text` has an exponent of more than four digits (leading zeros
// aside): no finite double needs one, and the framework's reader would
// overflow an int adding up its digits.
bool hasOverlongExponent (const juce::String& text)
{
    const auto e = text.indexOfAnyOf ("eE");
    if (e < 0)
        return false;
    // "1e+00012" leaves "12" and passes; "1e10000" leaves five digits and is refused.
    const auto digits = text.substring (e + 1).trimCharactersAtStart ("+-").trimCharactersAtStart ("0");
    return digits.initialSectionContainingOnly ("0123456789").length() > 4;
}
} // namespace

std::optional<double> readFiniteNumber (const juce::var& stored)
{
    double number = 0.0;
    if (stored.isString())
    {
        const auto text = stored.toString().trim();
        if (text.isEmpty() || hasOverlongExponent (text))
            return std::nullopt;

        // The reader moves the cursor past what it used, so "12abc" leaves "abc" and is refused
        // below.
        auto cursor = text.getCharPointer();
        number = juce::CharacterFunctions::readDoubleValue (cursor);
        if (! cursor.isEmpty())
            return std::nullopt; // not a number as a whole
    }
    else if (stored.isInt() || stored.isInt64() || stored.isDouble() || stored.isBool())
    {
        number = (double) stored;
    }
    else
    {
        return std::nullopt;
    }

    // Catches what parses or is stored as a number but is infinite or NaN, such as the text "inf".
    if (! std::isfinite (number))
        return std::nullopt;
    return number;
}
} // namespace vell::brisanca
