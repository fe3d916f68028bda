#pragma once

// The parts of the saved state beyond the parameter values, and the reading
// helpers that keep stored text from doing harm: sound paths must be absolute,
// numbers must be finite.

#include "processor/SafeXml.h"
#include "processor/VellBrisancaProcessor.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace vell::brisanca
{
namespace stateIds
{
inline const juce::Identifier stateType ("VELL_BRISANCA");
inline const juce::Identifier presetName ("presetName");
inline const juce::Identifier version ("version");
inline const juce::Identifier root ("root");
inline const juce::Identifier shore ("shore");
inline const juce::Identifier shoreMine ("shoreMine");
inline const juce::Identifier shoreTypes ("shoreTypes");
inline const juce::Identifier param ("PARAM");
inline const juce::Identifier id ("id");
inline const juce::Identifier value ("value");
inline const juce::Identifier midiMap ("MIDI_MAP");
inline const juce::Identifier take ("TAKE");
inline const juce::Identifier mark ("MARK");
inline const juce::Identifier morph ("MORPH");
inline const juce::Identifier slot ("SLOT");
inline const juce::Identifier midiSettings ("MIDI_SETTINGS");
inline const juce::Identifier program ("program");
} // namespace stateIds

inline constexpr const char* stateVersion = "1.0.6";

// The most text a state tree is read from, as a host's state or as a user
// preset: small enough that even a hostile one restores within a second or
// two. The marks of a SHORE take are the bulk of a tree, each a line of some
// 60 bytes plus its stone's path. A minute-long take marks some 1,333 stones;
// even the 4,096 marks a take is read back with, on paths of 300 letters
// beyond ASCII, stay below this. A tree that would still be larger, or too
// costly to read, is written without its take's marks (writeReadableStateTree).
constexpr juce::int64 maxStateXmlBytes = 4 * 1024 * 1024;

// Why a state tree's text is refused when the safe reader will not parse it.
inline constexpr const char* unreadableStateXml = "ITS XML IS DAMAGED, NESTED TOO DEEP OR TOO COSTLY TO READ";

// A SHORE take lasts at most a minute and marks a stone at most every 45 ms;
// marks past this many were not made by a take and are not read.
constexpr int maxTakeMarks = 4096;

// What the state tree says beyond the parameters, copied as plain values from
// the processor's members on the message thread. A copy can be written into a
// tree on any thread.
struct StateMembers
{
    juce::String presetName;
    juce::String rootFile; // the WALL sound's file, empty when there is none
    juce::String missingRoot;
    juce::String shoreFolder;
    bool shoreMine = false;
    int shoreTypes = 0;

    juce::String takeFile; // the last take's file, empty when there is none
    int takeFrom = 0;
    std::vector<VellBrisancaProcessor::HuellaMark> takeMarks;

    bool morphInUse = false; // one of the slots B..H holds a sound
    std::array<juce::String, 8> slotFiles;
    std::array<std::pair<float, float>, 8> regions;
    juce::Point<float> point;
    int mode = 0, curve = 0, align = 0;
    bool hybridIsRoot = false;
    juce::String hybridFile;

    bool operator== (const StateMembers&) const = default;
};

// Sets the root properties and appends `midiMapTree`, then TAKE and MORPH as
// far as their sounds' files are still on disk.
void writeStateMembers (juce::ValueTree& tree, const StateMembers& members, const juce::ValueTree& midiMapTree);

// Removes the take's marks from a state tree.
void leaveOutTakeMarks (juce::ValueTree& tree);

// Removes every path to a sound from a state tree: the WALL sound, the SHORE
// folder, the take and the AMALGAMA. What is left (the parameters, the name,
// the MIDI map and settings) is short plain text that always reads back.
void leaveOutSoundPaths (juce::ValueTree& tree);

// The XML a state tree is written as, and whether a reader takes it back:
// within maxStateXmlBytes and passing the check every state is read with.
vell::XmlToWrite stateXmlToWrite (const juce::ValueTree& tree, const juce::XmlElement::TextFormat& format = {});

// Writes `tree` with `write`, which returns whether what it wrote is read
// back (stateXmlToWrite). A tree that would not be is written again without
// its take's marks: rather a tree without them (loading a preset never reads
// them) than one that is not read back. Returns whether the tree as last
// written is read back.
template <typename Write>
bool writeReadableStateTree (juce::ValueTree& tree, Write&& write)
{
    if (write (tree))
        return true;
    leaveOutTakeMarks (tree);
    return write (tree);
}

// A stored path names a file on disk when it is absolute and names a regular file.
bool isOnDisk (const juce::String& path);

// The file a stored sound path may be loaded from: only an absolute path
// counts; anything else gives no file (and so no sound).
juce::File storedSoundFile (const juce::String& path);

// A stored number: text that is a finite number as a whole, or a numeric value.
std::optional<double> readFiniteNumber (const juce::var& stored);
} // namespace vell::brisanca
