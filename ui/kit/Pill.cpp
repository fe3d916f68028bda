#include "ui/kit/Pill.h"

#include "processor/VellBrisancaProcessor.h"

namespace vell::brisanca::ui
{
Pill::Pill (VellBrisancaProcessor& processor, int param, const juce::String& label)
    : LearnableButton (label)
{
    const auto& row = specs()[(size_t) param];
    setButtonText (label);
    getProperties().set ("midiTarget", param);
    setClickingTogglesState (true);
    getProperties().set ("style", "pill");
    setTooltip (row.name);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.valueTreeState,
                                                                                          row.id, *this);
}

Pill::~Pill() = default;
} // namespace vell::brisanca::ui
