#pragma once

// Learned MIDI controller links: one slot per channel and controller, read by
// the audio callback with single atomic loads, so a control change resolves to
// its target without a lock or an allocation.
//
// A controller that moves a parameter does not touch the parameter object on
// the audio thread (that would notify the host and every listener there): it
// leaves the new value in `moves`, which the audio callback lays over its
// snapshot at once and the upkeep timer hands to the parameter, and so to the
// host, on the message thread.

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vell
{
class MidiMap
{
public:
    static constexpr int numSlots = 2048;
    static constexpr int actionBase = 100000; // target codes from here on are MIDI actions

    struct Link
    {
        int channel = 1; // 1..16
        int cc = 0;      // 0..127
        int target = 0;  // parameter index, or actionBase + action
    };

    explicit MidiMap (std::vector<juce::RangedAudioParameter*> parameters);

    static int slotOf (int channel, int controller) { return (channel - 1) * 128 + controller; }

    // The user's Music folder / "Halvicor" / folderName / "MIDI Map.xml". Creates nothing.
    juce::File defaultFile() const;

    // The largest map file read.
    static constexpr juce::int64 maxFileBytes = 1 << 20;

    // Reads defaultFile (message thread, once at start). A file that is read but
    // gives no map is moved aside to the next free "MIDI Map.xml.bad",
    // "MIDI Map.xml.bad 2", ..., so the next learn never overwrites the user's
    // links without a trace.
    void loadDefault();

    // Writes the links to defaultFile; failures are silent. Whatever lies there
    // and is not a map is kept aside first, as loadDefault does.
    void saveDefault() const;

    // The links a map file's bytes hold; nothing when they are not a map, or a
    // map none of whose links this map can take.
    std::optional<std::vector<Link>> linksInFile (const juce::MemoryBlock& bytes) const;

    juce::ValueTree toTree() const;
    void fromTree (const juce::ValueTree& tree, bool save);
    std::vector<Link> getLinks() const;

    // Message thread: drop every link to `target` (or every link), then save.
    void forget (int target);
    void forgetAll();

    // Audio thread: one control change that passed the input filter. Completes a
    // pending learn, or moves the linked parameter, or hands a linked MIDI action
    // to the timer on a rising edge through 64.
    void handleControlChange (int channel, int controller, int value) noexcept;

    // Audio thread: writes the plain values of the moves not yet published over `plainValues`.
    void overlayMoves (float* plainValues) const noexcept;

    // Message thread: sets each moved parameter, notifying the host, and
    // forgets the move unless a newer one arrived meanwhile.
    void publishMoves();

    std::vector<juce::RangedAudioParameter*> params;
    juce::String folderName { "VELL BRISANCA" };
    std::array<std::atomic<int>, numSlots> links;
    std::array<std::uint8_t, numSlots> lastValues {};
    std::atomic<int> learnTarget { -1 };
    std::atomic<int> lastLearned { 0 };
    std::atomic<int> pendingAction { -1 };
    std::atomic<int> pendingProgram { -1 };

private:
    static constexpr float noMove = -1.0f;

    // The parameter's normalised value as the audio thread last left it.
    float movedValue (size_t index) const noexcept;

    // Normalised value per parameter waiting for publishMoves; noMove when none.
    std::unique_ptr<std::atomic<float>[]> moves;

    int indexOfParameterId (const juce::String& id) const;

    // Target + 1 per slot as the links of a MIDI_MAP tree give them.
    std::array<int, numSlots> slotsOf (const juce::ValueTree& tree) const;
    static std::vector<Link> linksOf (const std::array<int, numSlots>& slots);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMap)
};
} // namespace vell
