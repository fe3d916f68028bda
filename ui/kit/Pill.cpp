/*
 * A toggle button bound to one row of the parameter table, which supplies its tooltip and
 * parameter id.
 */
#include "ui/kit/Pill.h"

#include "engine/BrisancaParams.h"
#include "processor/ControlPort.h"

namespace vell::brisanca::ui
{
Pill::Pill (ControlPort& port, int param, const juce::String& label)
    : LearnableButton (label)
{
    const auto& row = specs()[(size_t) param];
    setButtonText (label);
    getProperties().set ("midiTarget", param);
    setClickingTogglesState (true);
    getProperties().set ("style", "pill");
    setTooltip (row.name);
    // As a member, the attachment is destroyed before the button base it refers to.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (port.parameterStore(),
                                                                                          row.id, *this);
}

Pill::~Pill() = default;
} // namespace vell::brisanca::ui
