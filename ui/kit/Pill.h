#pragma once

// A raised key with a lamp that switches one on/off parameter ("ON", "LOOP",
// "WARP", "HOLD"). Right and ctrl clicks are left to the MIDI-learn menu.

#include "ui/kit/LearnableButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace vell::brisanca
{
class ControlPort;
}

namespace vell::brisanca::ui
{
class Pill : public LearnableButton
{
public:
    Pill (ControlPort& port, int param, const juce::String& label);
    ~Pill() override;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pill)
};
} // namespace vell::brisanca::ui
