#pragma once

// What the kit's controls need of the processor, and no more: the host
// parameters and their store, the undo manager, and the MIDI map with the
// words for what a controller drives. The processor is one; a control holds
// this, never the processor itself.

#include <juce_audio_processors/juce_audio_processors.h>

namespace vell
{
class MidiMap;
}

namespace vell::brisanca
{
class ControlPort
{
public:
    virtual ~ControlPort() = default;

    virtual juce::AudioProcessorValueTreeState& parameterStore() = 0;
    // The host parameter of parameter `index` (0..177).
    virtual juce::RangedAudioParameter& parameter (int index) const = 0;
    virtual juce::UndoManager& undo() = 0;
    virtual vell::MidiMap& midiLinks() const = 0;
    // What a MIDI target code drives, in the status line's words.
    virtual juce::String describeMidiTarget (int target) const = 0;
};
} // namespace vell::brisanca
