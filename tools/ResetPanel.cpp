/*
 * Paints a translucent veil over the whole component and a titled panel at a fixed place on top of
 * it.
 */
#include "tools/ResetPanel.h"

#include "ui/kit/LookAndFeel.h"

namespace vell::brisanca::ui
{
ResetPanel::ResetPanel() = default;

ResetPanel::~ResetPanel() = default;

void ResetPanel::paint (juce::Graphics& g)
{
    g.fillAll (palette().shade.withAlpha ((juce::uint8) 0xb0));
    LookAndFeel::drawPanel (g, { 200.0f, 120.0f, 600.0f, 400.0f }, 2.0f, "RESET");
}
} // namespace vell::brisanca::ui
