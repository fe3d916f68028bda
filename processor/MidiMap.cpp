#include "processor/MidiMap.h"

#include "processor/OutsideFiles.h"
#include "processor/SafeXml.h"

#include <cmath>
#include <limits>

namespace vell
{
namespace
{
const juce::Identifier midiMapType ("MIDI_MAP");
const juce::Identifier linkType ("LINK");
const juce::Identifier channelKey ("channel");
const juce::Identifier ccKey ("cc");
const juce::Identifier paramKey ("param");
const juce::Identifier actionKey ("action");

// A map is two levels deep; anything much deeper is not a map.
constexpr int maxMapDepth = 8;

// An integer attribute read without wrapping: digits beyond what 64 bits hold
// saturate, so "4294967298" is a large number, never 2.
juce::int64 saturatedInt (const juce::var& value)
{
    constexpr auto lowest = std::numeric_limits<juce::int64>::min();
    constexpr auto highest = std::numeric_limits<juce::int64>::max();

    if (value.isDouble()) // a binary state tree may carry any double
    {
        const double d = value;
        if (std::isnan (d))
            return 0;
        return d <= -9.0e18 ? lowest : d >= 9.0e18 ? highest : (juce::int64) d;
    }
    if (! value.isString())
        return (juce::int64) value;

    const auto text = value.toString().trimStart();
    const bool negative = text.startsWithChar ('-');
    const auto digits = text.substring (negative ? 1 : 0).initialSectionContainingOnly ("0123456789");
    if (digits.length() > 18)
        return negative ? lowest : highest;
    return text.getLargeIntValue();
}

int clampedInt (const juce::var& value, int lo, int hi)
{
    return (int) juce::jlimit ((juce::int64) lo, (juce::int64) hi, saturatedInt (value));
}

// The MIDI_MAP tree a map file's bytes hold, or an invalid tree.
juce::ValueTree mapTreeIn (const juce::MemoryBlock& bytes)
{
    const auto xml = parseUntrustedXml (bytes.getData(), bytes.getSize(), maxMapDepth);
    if (xml == nullptr)
        return {};
    auto tree = treeFromUntrustedXml (*xml);
    return tree.hasType (midiMapType) ? tree : juce::ValueTree();
}
} // namespace

MidiMap::MidiMap (std::vector<juce::RangedAudioParameter*> parameters)
    : params (std::move (parameters)),
      moves (std::make_unique<std::atomic<float>[]> (params.size()))
{
    for (auto& slot : links)
        slot.store (0);
    for (size_t i = 0; i < params.size(); ++i)
        moves[i].store (noMove);
}

juce::File MidiMap::defaultFile() const
{
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory)
        .getChildFile ("Halvicor")
        .getChildFile (folderName)
        .getChildFile ("MIDI Map.xml");
}

std::optional<std::vector<MidiMap::Link>> MidiMap::linksInFile (const juce::MemoryBlock& bytes) const
{
    const auto tree = mapTreeIn (bytes);
    if (! tree.isValid())
        return std::nullopt;

    // A map whose every link names something this instrument lacks (a newer
    // version's parameter, a typing error) gives nothing: it is not ours to drop.
    auto found = linksOf (slotsOf (tree));
    if (found.empty() && tree.getNumChildren() > 0)
        return std::nullopt;
    return found;
}

void MidiMap::loadDefault()
{
    const auto file = defaultFile();
    const auto read = readOutsideFile (file, maxFileBytes);

    // A file that cannot be opened right now (permissions, another program) or
    // is no file at all is left where it is: it is kept aside before a save
    // would replace it. Only a file judged not to be a map (read, or too large
    // to be one) moves now.
    if (read.status != OutsideFile::Status::read && read.status != OutsideFile::Status::tooLarge)
        return;
    if (read.wasRead() && read.bytes.isEmpty())
        return;

    if (read.wasRead() && linksInFile (read.bytes).has_value())
    {
        fromTree (mapTreeIn (read.bytes), false);
        return;
    }

    // Keep the user's unreadable map out of the way of the next save.
    keepAside (file, "bad", maxFileBytes);
}

void MidiMap::saveDefault() const
{
    const auto file = defaultFile();
    if (! file.getParentDirectory().createDirectory())
        return;

    const auto isMap = [this] (const juce::MemoryBlock& bytes) { return linksInFile (bytes).has_value(); };
    if (! clearForWriting (file, "bad", maxFileBytes, isMap))
        return;

    // A map the instrument would not read back is not written.
    if (const auto xml = toTree().createXml())
        if (const auto written = xmlToWrite (*xml, maxFileBytes, maxMapDepth); written.readable)
            writeWholeFile (file, written.bytes.getData(), written.bytes.getSize());
}

juce::ValueTree MidiMap::toTree() const
{
    juce::ValueTree tree (midiMapType);
    for (const auto& link : getLinks())
    {
        juce::ValueTree child (linkType);
        child.setProperty (channelKey, link.channel, nullptr);
        child.setProperty (ccKey, link.cc, nullptr);
        if (link.target >= actionBase)
            child.setProperty (actionKey, link.target - actionBase, nullptr);
        else if (link.target < (int) params.size() && params[(size_t) link.target] != nullptr)
            child.setProperty (paramKey, params[(size_t) link.target]->getParameterID(), nullptr);
        tree.appendChild (child, nullptr);
    }
    return tree;
}

void MidiMap::fromTree (const juce::ValueTree& tree, bool save)
{
    if (! tree.hasType (midiMapType))
        return;

    const auto slots = slotsOf (tree);
    for (size_t slot = 0; slot < slots.size(); ++slot)
        links[slot].store (slots[slot]);

    if (save)
        saveDefault();
}

std::array<int, MidiMap::numSlots> MidiMap::slotsOf (const juce::ValueTree& tree) const
{
    std::array<int, numSlots> slots {};
    for (const auto& child : tree)
    {
        const int channel = clampedInt (child.getProperty (channelKey, 1), 1, 16);
        const int cc = clampedInt (child.getProperty (ccKey, 0), 0, 127);

        int target = -1;
        if (child.hasProperty (actionKey))
        {
            // A negative or huge action would wrap into a parameter code.
            const auto action = saturatedInt (child.getProperty (actionKey));
            if (action < 0 || action > std::numeric_limits<int>::max() - actionBase - 1)
                continue;
            target = actionBase + (int) action;
        }
        else
            target = indexOfParameterId (child.getProperty (paramKey).toString());

        if (target >= 0)
            slots[(size_t) slotOf (channel, cc)] = target + 1;
    }
    return slots;
}

std::vector<MidiMap::Link> MidiMap::linksOf (const std::array<int, numSlots>& slots)
{
    std::vector<Link> result;
    for (int slot = 0; slot < numSlots; ++slot)
    {
        const int stored = slots[(size_t) slot];
        if (stored > 0)
            result.push_back ({ slot / 128 + 1, slot % 128, stored - 1 });
    }
    return result;
}

std::vector<MidiMap::Link> MidiMap::getLinks() const
{
    std::array<int, numSlots> slots {};
    for (size_t slot = 0; slot < slots.size(); ++slot)
        slots[slot] = links[slot].load();
    return linksOf (slots);
}

void MidiMap::forget (int target)
{
    for (auto& slot : links)
        if (slot.load() == target + 1)
            slot.store (0);
    saveDefault();
}

void MidiMap::forgetAll()
{
    for (auto& slot : links)
        slot.store (0);
    saveDefault();
}

void MidiMap::handleControlChange (int channel, int controller, int value) noexcept
{
    if (channel < 1 || channel > 16 || controller < 0 || controller > 127)
        return;

    const int slot = slotOf (channel, controller);
    const int previous = lastValues[(size_t) slot];
    lastValues[(size_t) slot] = (std::uint8_t) juce::jlimit (0, 127, value);

    const int learning = learnTarget.load();
    if (learning >= 0)
    {
        // A target lives in one slot only: the new controller replaces the old.
        for (auto& s : links)
            if (s.load() == learning + 1)
                s.store (0);
        links[(size_t) slot].store (learning + 1);
        lastLearned.store (slot + 1);
        learnTarget.store (-1);
        return;
    }

    const int link = links[(size_t) slot].load();
    if (link <= 0)
        return;

    const bool rising = value >= 64 && previous < 64;
    if (link > actionBase)
    {
        if (rising)
            pendingAction.store (link - actionBase - 1);
        return;
    }

    const auto index = (size_t) (link - 1);
    if (index >= params.size() || params[index] == nullptr)
        return;

    const auto* param = params[index];
    if (param->isBoolean() || param->getNumSteps() == 2)
    {
        if (rising)
            moves[index].store (movedValue (index) >= 0.5f ? 0.0f : 1.0f);
    }
    else
    {
        moves[index].store ((float) value / 127.0f);
    }
}

float MidiMap::movedValue (size_t index) const noexcept
{
    const float moved = moves[index].load();
    return moved != noMove ? moved : params[index]->getValue();
}

void MidiMap::overlayMoves (float* plainValues) const noexcept
{
    for (size_t i = 0; i < params.size(); ++i)
    {
        const float moved = moves[i].load();
        if (moved != noMove && params[i] != nullptr)
            plainValues[i] = params[i]->convertFrom0to1 (moved);
    }
}

void MidiMap::publishMoves()
{
    for (size_t i = 0; i < params.size(); ++i)
    {
        float moved = moves[i].load();
        if (moved == noMove || params[i] == nullptr)
            continue;

        params[i]->setValueNotifyingHost (moved);
        // A block between the two lines still lays the move over the new value,
        // which is the same: the parameter never seems to jump back.
        moves[i].compare_exchange_strong (moved, noMove);
    }
}

int MidiMap::indexOfParameterId (const juce::String& id) const
{
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i] != nullptr && params[i]->getParameterID() == id)
            return (int) i;
    return -1;
}
} // namespace vell
