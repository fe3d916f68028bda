/*
 * Creates and owns the buttons of a row, then places them from one layout computed for the current
 * size and button count.
 */
#include "ui/kit/ButtonRow.h"

#include "ui/kit/LayoutGeometry.h"

namespace vell::brisanca::ui
{
ButtonRow::~ButtonRow()
{
    while (! buttons.empty())
        buttons.pop_back();
}

// Nothing is laid out here: a new button gets its bounds at the next resized().
juce::TextButton& ButtonRow::add (const juce::String& text, const juce::String& tooltip)
{
    auto& button = *buttons.emplace_back (std::make_unique<juce::TextButton> (text));
    button.setTooltip (tooltip);
    addAndMakeVisible (button);
    return button;
}

void ButtonRow::resized()
{
    const auto bounds = buttonRowLayout (getWidth(), getHeight(), (int) buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setBounds (bounds[i]);
}
} // namespace vell::brisanca::ui
