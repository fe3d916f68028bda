#pragma once

// Learned MIDI controller links: one slot per channel and controller, read by
// the audio callback with single atomic loads, so a control change resolves to
// its target without a lock or an allocation.

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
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

    // Reads defaultFile (message thread, once at start). A file that exists but
    // cannot be read as a map is moved aside to "MIDI Map.xml.bad", so the next
    // learn never overwrites the user's links without a trace.
    void loadDefault();

    // Writes the links to defaultFile; failures are silent.
    void saveDefault() const;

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

    std::vector<juce::RangedAudioParameter*> params;
    juce::String folderName { "VELL BRISANCA" };
    std::array<std::atomic<int>, numSlots> links;
    std::array<std::uint8_t, numSlots> lastValues {};
    std::atomic<int> learnTarget { -1 };
    std::atomic<int> lastLearned { 0 };
    std::atomic<int> pendingAction { -1 };
    std::atomic<int> pendingProgram { -1 };

private:
    int indexOfParameterId (const juce::String& id) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMap)
};
} // namespace vell
