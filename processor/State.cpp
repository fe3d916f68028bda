// The saved state: one tree holding the parameter values, the preset name, the
// WALL sound, the SHORE, the MIDI map, the last take and the AMALGAMA. The
// host gets it as binary XML with the MIDI settings and the program added.
// Sounds travel as paths and are loaded again on restore.

#include "amalgama/MorphModel.h"
#include "processor/FactoryPresets.h"
#include "processor/HostStateDecoding.h"
#include "processor/StateTree.h"
#include "processor/VellBrisancaProcessor.h"

#include "processor/OutsideFiles.h"
#include "processor/SafeXml.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <tuple>

using namespace vell::brisanca;

namespace
{
constexpr juce::uint32 hostXmlMagic = 0x21324356;

const juce::String notOurs = "NOT A STATE OF VELL BRISANCA";
const juce::String overTheLimit = "OVER " + juce::String (maxStateXmlBytes >> 20) + " MB, LARGER THAN ANY STATE OF OURS";

// The host's bytes as an XML element: the magic number, a length, then UTF-8
// text. Bytes that hold less than their length says, or text that is not one
// whole element (cut short, mended by the parser, nested too deep), give
// nothing, and `why` says which.
std::unique_ptr<juce::XmlElement> readHostXml (const void* data, int size, juce::String& why)
{
    if (data != nullptr && size > 0)
    {
        // What the host's text gave, when the text itself was refused.
        switch (faultOfStateText (data, (size_t) size))
        {
            case StateTextFault::damaged: why = "ITS TEXT IS CUT SHORT OR DAMAGED"; return {};
            case StateTextFault::tooLarge: why = overTheLimit; return {};
            case StateTextFault::none: break;
        }
        if (size > maxHostStateBytes)
        {
            why = overTheLimit;
            return {};
        }
    }

    if (data == nullptr || size <= 8 || juce::ByteOrder::littleEndianInt (data) != hostXmlMagic)
    {
        why = notOurs;
        return {};
    }

    const auto length = (juce::int64) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0 || length > (juce::int64) size - 8)
    {
        why = "CUT SHORT OR DAMAGED";
        return {};
    }
    if (length > maxStateXmlBytes)
    {
        why = overTheLimit;
        return {};
    }

    auto xml = vell::parseUntrustedXml (juce::addBytesToPointer (data, 8), (size_t) length);
    if (xml == nullptr)
        why = unreadableStateXml;
    return xml;
}

// The tree as host state bytes, in the framework's binary XML form, which
// a restore reads back.
void writeHostState (juce::ValueTree& tree, juce::MemoryBlock& destination)
{
    // The magic number, the text's length, the text and a zero byte. A tree
    // that would not be read back goes without its take's marks, and then
    // without its sounds' paths: a host always gets a state it can restore.
    const auto write = [&destination] (const juce::ValueTree& written)
    {
        const auto xml = stateXmlToWrite (written, juce::XmlElement::TextFormat().singleLine());
        juce::MemoryOutputStream out (destination, false);
        out.writeInt ((int) hostXmlMagic);
        out.writeInt ((int) xml.bytes.getSize());
        out.write (xml.bytes.getData(), xml.bytes.getSize());
        out.writeByte (0);
        return xml.readable;
    };

    if (! writeReadableStateTree (tree, write))
    {
        leaveOutSoundPaths (tree);
        write (tree);
    }
}

// The table row of the parameter a stored "id" names.
std::optional<size_t> rowNamed (const juce::var* id)
{
    static const auto rowOfId = []
    {
        std::map<juce::String, size_t> map;
        const auto& rows = specs();
        for (size_t i = 0; i < rows.size(); ++i)
            map.emplace (rows[i].id, i);
        return map;
    }();

    if (id == nullptr)
        return std::nullopt;
    const auto row = rowOfId.find (id->toString());
    return row != rowOfId.end() ? std::optional<size_t> (row->second) : std::nullopt;
}

// The tree the parameter store takes over: for every parameter the given tree
// names, one PARAM with its value (the first child carrying its id counts, as
// the store itself would pick it). A value that is not a finite number becomes
// the current one; any other is clamped to the row. Nothing else is kept: the
// store holds its tree until the next restore and copies it at every save and
// every undo step, so a state's other children are read from the given tree
// and never handed over, however many it carries.
juce::ValueTree parameterTreeToRestore (const juce::ValueTree& given, const VellBrisancaProcessor& p)
{
    std::array<juce::ValueTree, VellBrisancaProcessor::numParams> stored;
    for (const auto& child : given)
        if (const auto row = rowNamed (child.getPropertyPointer (stateIds::id)); row && ! stored[*row].isValid())
            stored[*row] = child;

    const auto& rows = specs();
    juce::ValueTree tree (stateIds::stateType);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (! stored[i].isValid())
            continue; // the store gives a parameter without a child its default

        juce::ValueTree param (stateIds::param);
        param.setProperty (stateIds::id, rows[i].id, nullptr);
        if (stored[i].hasProperty (stateIds::value))
        {
            const auto value = readFiniteNumber (stored[i].getProperty (stateIds::value));
            param.setProperty (stateIds::value,
                               value ? std::clamp (*value, (double) rows[i].min, (double) rows[i].max)
                                     : (double) p.rawValues[i]->load(),
                               nullptr);
        }
        tree.appendChild (param, nullptr);
    }
    return tree;
}

// The plain value of every parameter once the store has taken `parameters`
// (a tree made by parameterTreeToRestore) over: a parameter it leaves out
// gets its default, as the store gives it.
std::array<float, VellBrisancaProcessor::numParams> parameterValuesIn (const juce::ValueTree& parameters,
                                                                        const VellBrisancaProcessor& p)
{
    std::array<float, VellBrisancaProcessor::numParams> values {};
    const auto& rows = specs();
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto* param = p.params[i];
        values[i] = (float) parameters.getChildWithProperty (stateIds::id, rows[i].id)
                        .getProperty (stateIds::value, param->convertFrom0to1 (param->getDefaultValue()));
    }
    return values;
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
    const int marks = std::min (take.getNumChildren(), maxTakeMarks);
    for (int i = 0; i < marks; ++i)
    {
        const auto child = take.getChild (i);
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

    // A later child for an index overwrites an earlier one, so only the last
    // is loaded: however many children MORPH has, eight sounds at most.
    std::array<juce::ValueTree, 8> lastForSlot;
    for (const auto& child : morph)
        lastForSlot[(size_t) std::clamp ((int) child.getProperty ("index", 1), 0, 7)] = child;

    for (size_t index = 0; index < lastForSlot.size(); ++index)
    {
        const auto& child = lastForSlot[index];
        if (! child.isValid())
            continue;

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

bool VellBrisancaProcessor::onMessageThread()
{
    // Without a message manager there is no other thread the members belong to.
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || manager->isThisTheMessageThread();
}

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

    writeStateMembers (tree, members != nullptr ? *members : StateMembers {}, midiMap->toTree());
    return tree;
}

void VellBrisancaProcessor::publishStateMembers()
{
    auto members = std::make_shared<const StateMembers> (captureStateMembers (*this));
    const juce::ScopedLock sl (stateMembersLock);
    publishedStateMembers = std::move (members);
}

void VellBrisancaProcessor::restoreStateTree (const juce::ValueTree& tree, ParameterValues parameters)
{
    hasBeforeRandom = false;
    showingOriginal = false;

    if (! tree.hasType (stateIds::stateType))
        return;

    if (parameters == ParameterValues::fromTree)
        valueTreeState.replaceState (parameterTreeToRestore (tree, *this)); // under the store's lock; clears the undo history
    else
        recordParameterChanges(); // so that clearing the history takes the changes made so far with it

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
    // On the message thread what waits is carried out first, unless a host
    // thread is still setting its values: then, as on any other thread, the
    // host gets what it asked for.
    if ((! onMessageThread() || ! carryOutHostRequest()) && ! refusalOvertakesHostRequest() && readPendingHostState (destination))
        return;
    if (const auto refused = heldRefusedHostState())
    {
        destination = *refused;
        return;
    }

    auto tree = makeStateTree();
    appendMidiSettings (tree);
    writeHostState (tree, destination);
}

void VellBrisancaProcessor::appendMidiSettings (juce::ValueTree& tree) const
{
    juce::ValueTree settings (stateIds::midiSettings);
    settings.setProperty ("channel", midiChannel.load(), nullptr);
    settings.setProperty ("programChange", programChange.load(), nullptr);
    settings.setProperty ("thru", midiThru.load(), nullptr);
    settings.setProperty ("outChannel", midiOutChannel.load(), nullptr);
    settings.setProperty (stateIds::program, currentProgram.load(), nullptr);
    tree.appendChild (settings, nullptr);
}

int VellBrisancaProcessor::hostStateProgram (const juce::ValueTree& tree)
{
    const auto& presets = getFactoryPresets();
    const auto settings = tree.getChildWithName (stateIds::midiSettings);
    if (settings.hasProperty (stateIds::program))
    {
        const int program = settings.getProperty (stateIds::program);
        return juce::isPositiveAndBelow (program, (int) presets.size()) ? program : 0;
    }

    // A state saved before the program was kept in it: the program of the
    // preset it holds, when that is a factory preset's name, so that the name
    // shown and the program stepped from agree; otherwise the first, as a new
    // instance would take it.
    const auto name = tree.getProperty (stateIds::presetName).toString();
    const auto named = std::find_if (presets.begin(), presets.end(), [&name] (const auto& preset) { return preset.name == name; });
    return named != presets.end() ? (int) std::distance (presets.begin(), named) : 0;
}

void VellBrisancaProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    juce::String why;
    auto tree = hostStateTree (data, sizeInBytes, &why);
    if (! tree.isValid())
    {
        // Unreadable, or another instrument's state: nothing changes, not even
        // the MIDI settings, and the bytes go back to the host as they came
        // (when no larger than a state of ours).
        keepRefusedHostState (data, sizeInBytes, why);
        return;
    }

    {
        const juce::ScopedLock sl (hostRequestLock);
        refusedHostState.end();
    }

    if (! onMessageThread())
    {
        // Checked here, carried out by the message thread; until then it is
        // the state this host reads back. It overtakes any program asked for
        // before it first, so that no tick loads that program over the values
        // set next. The parameters, which a host may set from any thread, take
        // its values here at once, as automation would, and only here: the
        // message thread leaves them as the host has them.
        const HostWrite writing (*this);
        auto bytes = std::make_shared<const juce::MemoryBlock> (data, (size_t) sizeInBytes);
        const int program = hostStateProgram (tree);
        auto values = std::make_shared<const std::array<float, numParams>> (
            parameterValuesIn (parameterTreeToRestore (tree, *this), *this));
        {
            const juce::ScopedLock sl (hostRequestLock);
            hostRequest.state = std::move (bytes);
            hostRequest.stateProgram = program;
            hostRequest.program = -1;
            hostRequest.values = values;
            ++hostRequest.stateCall;
        }
        setValuesAsAutomation (*values);
        return;
    }

    {
        // What a host thread asked for earlier is overtaken by this state.
        const juce::ScopedLock sl (hostRequestLock);
        hostRequest.state.reset();
        hostRequest.program = -1;
        hostRequest.values.reset();
    }
    hostValuesMet = false;
    applyHostState (std::move (tree), ParameterValues::fromTree);
}

juce::ValueTree VellBrisancaProcessor::hostStateTree (const void* data, int sizeInBytes, juce::String* whyRefused)
{
    juce::String why;
    auto tree = [&]
    {
        const auto xml = readHostXml (data, sizeInBytes, why);
        if (xml == nullptr)
            return juce::ValueTree();

        auto read = vell::treeFromUntrustedXml (*xml);
        if (read.hasType (stateIds::stateType))
            return read;
        why = notOurs;
        return juce::ValueTree();
    }();

    if (whyRefused != nullptr)
        *whyRefused = why;
    return tree;
}

VellBrisancaProcessor::SavedContent VellBrisancaProcessor::savedContent() const
{
    SavedContent content;
    for (size_t i = 0; i < content.values.size(); ++i)
        content.values[i] = params[i]->convertTo0to1 (rawValues[i]->load());
    {
        const juce::ScopedLock sl (stateMembersLock);
        content.members = publishedStateMembers;
    }
    content.midiMap = midiMap->toTree();
    content.midiSettings = { midiChannel.load(), programChange.load() ? 1 : 0, midiThru.load() ? 1 : 0, midiOutChannel.load() };
    return content;
}

bool VellBrisancaProcessor::sameContent (const SavedContent& a, const SavedContent& b)
{
    // A host that sets back the value it read may land a step of the float away.
    for (size_t i = 0; i < a.values.size(); ++i)
        if (std::abs (a.values[i] - b.values[i]) > 1.0e-6f)
            return false;

    const bool sameMembers = a.members == b.members || (a.members != nullptr && b.members != nullptr && *a.members == *b.members);
    return sameMembers && a.midiMap.isEquivalentTo (b.midiMap) && a.midiSettings == b.midiSettings;
}

void VellBrisancaProcessor::keepRefusedHostState (const void* data, int sizeInBytes, const juce::String& why)
{
    if (data == nullptr || sizeInBytes <= 0)
        return; // no state at all: nothing to keep or report

    // What a save holds from now on is what the instrument holds as it refuses.
    if (onMessageThread())
        publishStateMembers();

    // Bytes are kept only as many as the instrument ever reads or writes; the
    // host saves the instrument's own state in place of any more. Bytes a
    // refused text gave are not the host's and are never kept either.
    const bool keep = sizeInBytes <= maxHostStateBytes && faultOfStateText (data, (size_t) sizeInBytes) == StateTextFault::none;

    RefusedHostState refused;
    if (keep)
        refused.bytes = std::make_shared<const juce::MemoryBlock> (data, (size_t) sizeInBytes);
    refused.line = "HOST STATE REFUSED  |  " + why
                   + (keep ? "   (THE HOST GETS IT BACK AS IT CAME UNTIL YOU CHANGE SOMETHING)"
                           : "   (NOT KEPT: THE HOST SAVES WHAT THE INSTRUMENT HOLDS NOW)");
    // What a save holds is read outside the lock, and the message thread may
    // carry a waiting request out meanwhile. The refusal is settled only when
    // no request waited as that was read and none came or went until it is
    // kept; otherwise what was read may be from before a request carried out
    // since, and the message thread takes what a save holds once it is.
    const auto requests = [this]
    { return std::tuple (hostRequest.state != nullptr || hostRequest.program >= 0, hostRequest.stateCall, hostRequest.programCall); };
    decltype (requests()) requestsBefore;
    {
        const juce::ScopedLock sl (hostRequestLock);
        requestsBefore = requests();
    }
    refused.before = savedContent();
    {
        const juce::ScopedLock sl (hostRequestLock);
        refused.call = refusedHostState.call + 1;
        refused.settled = ! std::get<0> (requestsBefore) && requests() == requestsBefore;
        refused.programCall = hostRequest.programCall;
        refusedHostState = std::move (refused);
    }

    if (onMessageThread())
        followRefusedHostState();
}

bool VellBrisancaProcessor::refusalOvertakesHostRequest() const
{
    const juce::ScopedLock sl (hostRequestLock);
    return refusedHostState.bytes != nullptr && ! refusedHostState.settled
           && refusedHostState.programCall == hostRequest.programCall;
}

std::shared_ptr<const juce::MemoryBlock> VellBrisancaProcessor::heldRefusedHostState()
{
    RefusedHostState refused;
    bool waiting = false;
    {
        const juce::ScopedLock sl (hostRequestLock);
        if (refusedHostState.line.isEmpty())
            return {};
        if (! refusedHostState.settled && refusedHostState.programCall != hostRequest.programCall)
        {
            // The host asked for a program since: it saves what that gives.
            refusedHostState.end();
            return {};
        }
        refused = refusedHostState;
        waiting = hostRequest.state != nullptr || hostRequest.program >= 0;
    }

    if (! refused.settled)
    {
        // What was asked for before the refusal is no change: once the message
        // thread has carried it out, changes count from what a save holds then.
        if (waiting || ! onMessageThread())
            return refused.bytes;
        publishStateMembers();
        auto before = savedContent();
        const juce::ScopedLock sl (hostRequestLock);
        if (refusedHostState.call == refused.call && ! refusedHostState.settled)
        {
            refusedHostState.before = std::move (before);
            refusedHostState.settled = true;
        }
        return refused.bytes;
    }

    // A change made on the message thread since the last tick counts too.
    if (onMessageThread())
        publishStateMembers();
    if (sameContent (refused.before, savedContent()))
        return refused.bytes;

    // Changed since: the host saves what the instrument holds now.
    const juce::ScopedLock sl (hostRequestLock);
    if (refusedHostState.call == refused.call)
        refusedHostState.end();
    return {};
}

void VellBrisancaProcessor::followRefusedHostState()
{
    juce::String line;
    {
        const juce::ScopedLock sl (hostRequestLock);
        if (refusedHostState.line.isNotEmpty() && refusedHostState.call != postedRefusal)
        {
            postedRefusal = refusedHostState.call;
            line = refusedHostState.line;
        }
    }
    if (line.isNotEmpty())
        postStatus (line);

    heldRefusedHostState(); // ends the refusal once something changed
}

juce::String VellBrisancaProcessor::refusedHostStateLine() const
{
    const juce::ScopedLock sl (hostRequestLock);
    return refusedHostState.line;
}

void VellBrisancaProcessor::setValuesAsAutomation (const std::array<float, numParams>& values)
{
    for (size_t i = 0; i < values.size(); ++i)
        if (! holdsValue (i, values[i]))
            params[i]->setValueNotifyingHost (params[i]->convertTo0to1 (values[i]));
}

bool VellBrisancaProcessor::holdsValue (size_t index, float plain) const
{
    return sameValue (index, rawValues[index]->load(), plain);
}

bool VellBrisancaProcessor::sameValue (size_t index, float held, float plain) const
{
    // A value stored through the normalised range comes back a few ulps away
    // from the one asked for; asking for it again changes nothing either.
    return std::abs (held - plain) <= 1.0e-6f || params[index]->convertFrom0to1 (params[index]->convertTo0to1 (plain)) == held;
}

void VellBrisancaProcessor::restoreForHost (const std::function<void()>& restore)
{
    if (onMessageThread())
    {
        restore(); // the message thread's changes reach the host as they are made
        return;
    }

    // The framework holds back what parameters tell it while it restores, so
    // what it last heard of them from this thread (a program's values, say)
    // would reach the host in the next block. Each value the restore changed
    // is told to it again here, once the restore is over.
    std::array<float, numParams> before {};
    for (size_t i = 0; i < before.size(); ++i)
        before[i] = params[i]->getValue();
    restore();

    const HostWrite writing (*this);
    for (size_t i = 0; i < before.size(); ++i)
        if (const auto now = params[i]->getValue(); now != before[i])
            params[i]->setValueNotifyingHost (now);
}

void VellBrisancaProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Inside a change of the message thread's own, a host's program that met
    // it is given its step after it (changeWhole).
    if (property != stateIds::value || undoManager.isPerformingUndoRedo() || changesUnderWay > 0 || ! onMessageThread())
        return;
    const auto row = rowNamed (tree.getPropertyPointer (stateIds::id));
    if (! row)
        return;

    if (stepToOpen != nullptr)
    {
        // changeWhole puts what came before it into the history, and a host
        // thread that met it has just written one of its values there too:
        // that host call comes after the change, so the change's step opens
        // here and holds it, to be set back within it. An unnamed change
        // (Undo) leaves it in the step it takes back.
        if (stepOpenedEarly || stepToOpen->isEmpty())
            return;
        const auto flushed = (float) tree.getProperty (property);
        const auto same = [&] (float plain) { return sameValue (*row, flushed, plain); };
        {
            const juce::ScopedLock sl (hostRequestLock);
            if (hostRequest.values == nullptr || ! same ((*hostRequest.values)[*row])
                || (hostRequest.valuesBefore != nullptr && same ((*hostRequest.valuesBefore)[*row])))
                return;
        }
        undoManager.beginNewTransaction (*stepToOpen);
        stepOpenedEarly = true;
        return;
    }

    // Called as the store writes a value into the history, before the history
    // takes it into a step: a step begun now takes it. Only a value the
    // waiting program set counts, not one the user set meanwhile.
    int program;
    {
        const juce::ScopedLock sl (hostRequestLock);
        program = hostRequest.program;
        if (program < 0 || hostRequest.values == nullptr || steppedProgramCall == hostRequest.programCall
            || ! holdsValue (*row, (*hostRequest.values)[*row]))
            return;
        steppedProgramCall = hostRequest.programCall;
    }
    undoManager.beginNewTransaction ("Preset " + getFactoryPresets()[(size_t) program].name);
}


void VellBrisancaProcessor::applyHostState (juce::ValueTree tree, ParameterValues parameters)
{
    savedRoot.reset();
    savedRootValid = false;

    currentProgram = hostStateProgram (tree);
    const auto settings = tree.getChildWithName (stateIds::midiSettings);
    tree.removeChild (settings, nullptr);
    midiChannel.store (std::clamp ((int) settings.getProperty ("channel", 0), 0, 16));
    programChange.store ((bool) settings.getProperty ("programChange", true));
    midiThru.store ((bool) settings.getProperty ("thru", false));
    midiOutChannel.store (std::clamp ((int) settings.getProperty ("outChannel", 1), 1, 16));

    restoreStateTree (tree, parameters);
    undoManager.clearUndoHistory();
    publishStateMembers();
}

bool VellBrisancaProcessor::carryOutHostRequest()
{
    HostRequest request;
    int underWay;
    {
        const juce::ScopedLock sl (hostRequestLock);
        request = hostRequest;
        underWay = hostWritesUnderWay.load();
    }
    if (request.state == nullptr && request.program < 0)
    {
        hostValuesMet = false; // what met it was carried out before
        return true;
    }
    // A host thread counts its write in before it posts its request, so one
    // still setting the values of what is asked for is seen here.
    if (underWay > 0)
        return false;

    // A change of the whole instrument on the message thread (changeWhole)
    // that met the host's writing comes first, and the host's request after
    // it: its values are set again, a program's own rows within its undo
    // step (a state clears the history).
    const bool met = std::exchange (hostValuesMet, false) && request.values != nullptr;
    const auto setRequestedValues = [&]
    {
        // A program sets its own rows again, and leaves the ones it keeps as they stand.
        const auto* preset = request.program >= 0 ? &getFactoryPresets()[(size_t) request.program] : nullptr;
        for (size_t i = 0; i < (size_t) numParams; ++i)
            if (preset == nullptr || factoryPresetSetsRow (*preset, (int) i))
                setPlainValue ((int) i, (*request.values)[i]);
        recordParameterChanges();
    };
    if (met)
    {
        // The host may still have been writing as the change that met it
        // closed, and what it wrote then went into that change's step, which
        // is still the one open: set back there first, to what the change
        // ended on.
        for (size_t i = 0; i < (size_t) numParams; ++i)
            if (! holdsValue (i, metChangeValues[i]) && holdsValue (i, (*request.values)[i]))
                setPlainValue ((int) i, metChangeValues[i]);
        recordParameterChanges();
    }
    if (met && request.program < 0)
        setRequestedValues();

    // The parameters took the state's values when the host set it; setting
    // them again here would undo whatever the host has set since.
    if (request.state != nullptr)
        if (auto tree = hostStateTree (request.state->getData(), (int) request.state->getSize()); tree.isValid())
            applyHostState (std::move (tree), ParameterValues::keepLive);
    if (request.program >= 0)
    {
        takeOverHostProgram (request.program, request.programCall, met);
        if (met)
            setRequestedValues();
    }
    publishStateMembers();

    // Only what was carried out is taken off; a call that came in meanwhile
    // waits for the next tick. Until here a host thread read the request.
    const juce::ScopedLock sl (hostRequestLock);
    if (hostRequest.state == request.state)
        hostRequest.state.reset();
    if (hostRequest.programCall == request.programCall)
        hostRequest.program = -1;
    if (hostRequest.state == nullptr && hostRequest.program < 0)
        hostRequest.values.reset();
    return hostRequest.state == nullptr && hostRequest.program < 0;
}

bool VellBrisancaProcessor::readPendingHostState (juce::MemoryBlock& destination)
{
    HostRequest request;
    {
        const juce::ScopedLock sl (hostRequestLock);
        request = hostRequest;
    }
    if (request.state == nullptr && request.program < 0)
        return false;

    // The values are the live ones: what the request set, where nothing has
    // moved them since, else what the host (or anyone) set after it.
    std::array<float, numParams> values {};
    bool moved = request.values == nullptr;
    for (size_t i = 0; i < values.size(); ++i)
    {
        const bool held = request.values != nullptr && holdsValue (i, (*request.values)[i]);
        values[i] = held ? (*request.values)[i] : rawValues[i]->load();
        moved = moved || ! held;
    }

    if (request.program < 0 && ! moved)
    {
        destination = *request.state; // exactly what the host set
        return true;
    }

    // What waits beyond the values: the state's other members, else the live
    // ones; then the program asked for after it, its name and number.
    juce::ValueTree base;
    if (request.state != nullptr)
        base = hostStateTree (request.state->getData(), (int) request.state->getSize());
    else
    {
        base = makeStateTree();
        appendMidiSettings (base);
    }

    const auto& rows = specs();
    juce::ValueTree tree (stateIds::stateType);
    tree.copyPropertiesFrom (base, nullptr);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        juce::ValueTree param (stateIds::param);
        param.setProperty (stateIds::id, rows[i].id, nullptr);
        param.setProperty (stateIds::value, values[i], nullptr);
        tree.appendChild (param, nullptr);
    }
    for (const auto& child : base)
        if (! rowNamed (child.getPropertyPointer (stateIds::id)))
            tree.appendChild (child.createCopy(), nullptr);
    if (request.program >= 0)
    {
        tree.setProperty (stateIds::presetName, getFactoryPresets()[(size_t) request.program].name, nullptr);
        tree.getOrCreateChildWithName (stateIds::midiSettings, nullptr).setProperty (stateIds::program, request.program, nullptr);
    }

    writeHostState (tree, destination);
    return true;
}
