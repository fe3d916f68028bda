// The saved state: one tree holding the parameter values, the preset name, the
// WALL sound, the SHORE, the MIDI map, the last take and the AMALGAMA. The
// host gets it as binary XML with the MIDI settings added. Sounds travel as
// paths and are loaded again on restore.

#include "amalgama/MorphModel.h"
#include "processor/StateTree.h"
#include "processor/VellBrisancaProcessor.h"

#include "processor/OutsideFiles.h"
#include "processor/SafeXml.h"

#include <algorithm>
#include <limits>

using namespace vell::brisanca;

namespace
{
constexpr juce::uint32 hostXmlMagic = 0x21324356;

// Far beyond any state the instrument writes (a few kilobytes; a 30 second
// SHORE take adds at most some hundred kilobytes of marks), and small enough
// that even a state of nothing but PARAM children restores in about a second.
constexpr juce::int64 maxHostXmlBytes = 4 * 1024 * 1024;

bool onMessageThread()
{
    // Without a message manager there is no other thread the members belong to.
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || manager->isThisTheMessageThread();
}

// The host's bytes as an XML element: the magic number, a length, then UTF-8
// text. Bytes that hold less than their length says, or text that is not one
// whole element (cut short, mended by the parser, nested too deep), give nothing.
std::unique_ptr<juce::XmlElement> readHostXml (const void* data, int size)
{
    if (data == nullptr || size <= 8 || juce::ByteOrder::littleEndianInt (data) != hostXmlMagic)
        return {};

    const auto length = (juce::int64) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0 || length > (juce::int64) size - 8 || length > maxHostXmlBytes)
        return {};

    return vell::parseUntrustedXml (juce::addBytesToPointer (data, 8), (size_t) length);
}

// Every stored parameter value the parameter store will read: a non-finite or
// non-numeric value becomes the current one, anything else is clamped to the row.
void sanitiseParameterValues (juce::ValueTree& tree, const VellBrisancaProcessor& p)
{
    const auto& rows = specs();
    for (auto child : tree)
    {
        if (! child.hasProperty (stateIds::value))
            continue;

        const auto id = child.getProperty (stateIds::id).toString();
        const auto row = std::find_if (rows.begin(), rows.end(), [&] (const ParamSpec& r) { return r.id == id; });
        if (row == rows.end())
            continue;

        const auto index = (size_t) std::distance (rows.begin(), row);
        const auto stored = readFiniteNumber (child.getProperty (stateIds::value));
        const double value = stored ? std::clamp (*stored, (double) row->min, (double) row->max)
                                    : (double) p.rawValues[index]->load();
        child.setProperty (stateIds::value, value, nullptr);
    }
}

// A parameter tree made from the live values alone, for a save away from the
// message thread: the parameter store's own tree belongs to that thread.
juce::ValueTree parameterTreeFromRawValues (const VellBrisancaProcessor& p)
{
    juce::ValueTree tree (stateIds::stateType);
    const auto& rows = specs();
    for (size_t i = 0; i < rows.size(); ++i)
    {
        juce::ValueTree param (stateIds::param);
        param.setProperty (stateIds::id, rows[i].id, nullptr);
        param.setProperty (stateIds::value, p.rawValues[i]->load(), nullptr);
        tree.appendChild (param, nullptr);
    }
    return tree;
}

StateMembers captureStateMembers (const VellBrisancaProcessor& p)
{
    auto fileOf = [] (const VellBrisancaProcessor::RootPtr& sound)
    { return sound != nullptr ? sound->file.getFullPathName() : juce::String(); };

    StateMembers m;
    m.presetName = p.presetName;
    m.rootFile = fileOf (p.root);
    m.missingRoot = p.missingRoot;
    m.shoreFolder = p.shoreFolder;
    m.shoreMine = p.shoreMine;
    m.shoreTypes = p.shoreTypes;

    m.takeFile = fileOf (p.lastTake);
    m.takeFrom = p.takeFrom;
    m.takeMarks = p.takeMarks;

    m.morphInUse = std::any_of (p.morphSlots.begin() + 1, p.morphSlots.end(), [] (const auto& s) { return s != nullptr; });
    for (size_t i = 0; i < 8; ++i)
        m.slotFiles[i] = fileOf (p.morphSlots[i]);
    m.regions = p.morphRegions;
    m.point = p.morphPoint;
    m.mode = p.morphMode;
    m.curve = p.morphCurve;
    m.align = p.morphAlign;
    m.hybridIsRoot = p.root != nullptr && p.root == p.hybrid;
    m.hybridFile = fileOf (p.hybrid);
    return m;
}

// Takes the state's MIDI map. The user's own "MIDI Map.xml" is written only
// when it says something else, and the file it replaces is kept beside it in a
// new generation ("MIDI Map.xml.bak", "MIDI Map.xml.bak 2", ...), so opening
// one project after another never loses the map the user made.
void adoptMidiMap (vell::MidiMap& map, const juce::ValueTree& mapTree)
{
    map.fromTree (mapTree, false);

    const auto file = map.defaultFile();
    const auto links = map.getLinks();
    auto sameLinks = [&links] (const std::vector<vell::MidiMap::Link>& other)
    {
        return std::equal (links.begin(), links.end(), other.begin(), other.end(), [] (const auto& a, const auto& b)
                           { return a.channel == b.channel && a.cc == b.cc && a.target == b.target; });
    };

    const auto onDisk = vell::readOutsideFile (file, vell::MidiMap::maxFileBytes);
    if (onDisk.status == vell::OutsideFile::Status::missing || (onDisk.wasRead() && onDisk.bytes.isEmpty()))
    {
        if (links.empty())
            return;
    }
    else
    {
        if (onDisk.wasRead())
            if (const auto saved = map.linksInFile (onDisk.bytes); saved.has_value() && sameLinks (*saved))
                return;

        if (! vell::keepAside (file, "bak", vell::MidiMap::maxFileBytes))
            return; // the links are in memory; the user's file is not put at risk
    }

    map.saveDefault();
}

void restoreTake (VellBrisancaProcessor& p, const juce::ValueTree& take)
{
    auto sound = loadRoot (storedSoundFile (take.getProperty ("file").toString()));
    if (sound == nullptr)
        return;

    p.lastTake = std::move (sound);
    p.takeFrom = std::clamp ((int) take.getProperty ("from", 0), 0, 2);
    p.takeMarks.clear();
    for (const auto& child : take)
    {
        const auto file = child.getProperty ("file").toString();
        p.takeMarks.push_back ({ (int) child.getProperty ("sample", 0), (int) child.getProperty ("stone", -1),
                                 juce::File::isAbsolutePath (file) ? file : juce::String() });
    }
    ++p.takeVersion;
}

float readFraction (const juce::ValueTree& tree, const juce::Identifier& key, double fallback)
{
    return (float) std::clamp (readFiniteNumber (tree.getProperty (key, fallback)).value_or (fallback), 0.0, 1.0);
}

void restoreMorph (VellBrisancaProcessor& p, const juce::ValueTree& morph)
{
    const bool hybridIsRoot = morph.getProperty ("hybrid", false);

    for (auto& slot : p.morphSlots)
        slot.reset();
    p.morphRegions.fill ({ 0.0f, 1.0f });

    for (const auto& child : morph)
    {
        const auto index = (size_t) std::clamp ((int) child.getProperty ("index", 1), 0, 7);
        p.morphSlots[index] = loadRoot (storedSoundFile (child.getProperty ("file").toString()));
        const float start = readFraction (child, "start", 0.0);
        const float end = readFraction (child, "end", 1.0);
        p.morphRegions[index] = { start, std::max (end, start) };
    }

    if (p.morphSlots[0] == nullptr)
        p.morphSlots[0] = p.root;

    constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
    const auto x = readFiniteNumber (morph.getProperty ("x", 0.0)).value_or (notANumber);
    const auto y = readFiniteNumber (morph.getProperty ("y", -0.82)).value_or (notANumber);
    p.morphPoint = clampMorphPoint ({ (float) x, (float) y });

    p.morphMode = clampMorphMode ((int) morph.getProperty ("mode", 0));
    p.morphCurve = clampMorphCurve ((int) morph.getProperty ("curve", 0));
    p.morphAlign = clampMorphAlign ((int) morph.getProperty ("align", 0));

    p.hybrid = hybridIsRoot ? p.root : nullptr;
    const auto hybridFile = morph.getProperty ("hybridFile").toString();
    if (p.hybrid == nullptr && hybridFile.isNotEmpty())
        p.hybrid = loadRoot (storedSoundFile (hybridFile));

    ++p.morphVersion;
}
} // namespace

juce::ValueTree VellBrisancaProcessor::makeStateTree()
{
    juce::ValueTree tree;
    std::shared_ptr<const StateMembers> members;
    if (onMessageThread())
    {
        tree = valueTreeState.copyState(); // flushes every parameter first, under the store's lock
        members = std::make_shared<const StateMembers> (captureStateMembers (*this));
    }
    else
    {
        // A host saving from its own thread reads the live values and the
        // members the message thread published last, never members in mid-change.
        tree = parameterTreeFromRawValues (*this);
        const juce::ScopedLock sl (stateMembersLock);
        members = publishedStateMembers;
    }

    // Whatever a restored tree carried besides the parameters is written afresh.
    for (const auto& type : { stateIds::midiMap, stateIds::take, stateIds::morph, stateIds::midiSettings })
        for (auto child = tree.getChildWithName (type); child.isValid(); child = tree.getChildWithName (type))
            tree.removeChild (child, nullptr);

    writeStateMembers (tree, members != nullptr ? *members : StateMembers {}, midiMap->toTree());
    return tree;
}

void VellBrisancaProcessor::publishStateMembers()
{
    auto members = std::make_shared<const StateMembers> (captureStateMembers (*this));
    const juce::ScopedLock sl (stateMembersLock);
    publishedStateMembers = std::move (members);
}

void VellBrisancaProcessor::restoreStateTree (const juce::ValueTree& given)
{
    hasBeforeRandom = false;
    showingOriginal = false;

    if (! given.hasType (stateIds::stateType))
        return;

    auto tree = given.createCopy();
    sanitiseParameterValues (tree, *this);
    valueTreeState.replaceState (tree); // under the store's lock; clears the undo history

    presetName = tree.getProperty (stateIds::presetName, "INIT").toString();

    const auto storedShore = tree.getProperty (stateIds::shore).toString();
    if (juce::File::isAbsolutePath (storedShore) && juce::File (storedShore).isDirectory())
        shoreFolder = storedShore;

    shoreMine = tree.getProperty (stateIds::shoreMine, false);
    if (shoreMine)
        setShoreMine (true);
    else if (juce::File::isAbsolutePath (shoreFolder) && juce::File (shoreFolder).isDirectory())
        shore.setFolder (juce::File (shoreFolder), false);

    shoreTypes = tree.getProperty (stateIds::shoreTypes, 0);
    currentStone = -1;

    if (const auto map = tree.getChildWithName (stateIds::midiMap); map.isValid())
        adoptMidiMap (*midiMap, map);

    if (const auto take = tree.getChildWithName (stateIds::take); take.isValid())
        restoreTake (*this, take);

    const auto rootPath = tree.getProperty (stateIds::root).toString();
    if (rootPath.isEmpty())
        return;

    if (! loadRootFile (storedSoundFile (rootPath), false))
    {
        missingRoot = rootPath;
        postStatus ("ROOT NOT FOUND  |  " + rootPath);
    }

    if (const auto morph = tree.getChildWithName (stateIds::morph); morph.isValid())
        restoreMorph (*this, morph);
}

void VellBrisancaProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    auto tree = makeStateTree();

    juce::ValueTree settings (stateIds::midiSettings);
    settings.setProperty ("channel", midiChannel.load(), nullptr);
    settings.setProperty ("programChange", programChange.load(), nullptr);
    settings.setProperty ("thru", midiThru.load(), nullptr);
    settings.setProperty ("outChannel", midiOutChannel.load(), nullptr);
    tree.appendChild (settings, nullptr);

    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, destination);
}

void VellBrisancaProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = readHostXml (data, sizeInBytes);
    if (xml == nullptr)
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.hasType (stateIds::stateType))
        return; // another instrument's state changes nothing here, not even the MIDI settings

    savedRoot.reset();
    savedRootValid = false;

    const auto settings = tree.getChildWithName (stateIds::midiSettings);
    tree.removeChild (settings, nullptr);
    midiChannel.store (std::clamp ((int) settings.getProperty ("channel", 0), 0, 16));
    programChange.store ((bool) settings.getProperty ("programChange", true));
    midiThru.store ((bool) settings.getProperty ("thru", false));
    midiOutChannel.store (std::clamp ((int) settings.getProperty ("outChannel", 1), 1, 16));

    restoreStateTree (tree);
    undoManager.clearUndoHistory();
    publishStateMembers();
}
