#include "ui/kit/Pill.h"

#include "processor/VellBrisancaProcessor.h"

namespace vell::brisanca::ui
{
Pill::Pill (VellBrisancaProcessor& processor, int param, const juce::String& label)
    : LearnableButton (label)
{
    const auto& spec = specs()[(size_t) param];
    setButtonText (label);
    getProperties().set ("midiTarget", param);
    setClickingTogglesState (true);
    getProperties().set ("style", "pill");
    setTooltip (spec.name);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.valueTreeState,
                                                                                          spec.id, *this);
}

Pill::~Pill() = default;
} // namespace vell::brisanca::ui
