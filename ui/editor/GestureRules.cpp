/*
 * Decides which menu a mouse press opens by walking up the component tree, and turns a plain
 * parameter value into the host's text.
 */
#include "ui/editor/GestureRules.h"

namespace vell::brisanca::ui
{
bool isMenuPress (const juce::ModifierKeys& mods) { return mods.isRightButtonDown() || mods.isCtrlDown(); }

MenuPress menuPressFor (juce::Component& hit, const juce::Component* top)
{
    for (auto* c = &hit; c != nullptr; c = c->getParentComponent())
    {
        const auto* target = c->getProperties().getVarPointer ("midiTarget");
        if (target == nullptr)
            continue;
        if ((int) *target >= 0)
            return { (int) *target, nullptr };
        // A negative target ends the search, so a target further up is not used and the press
        // falls through to the section.
        break;
    }

    for (auto* c = &hit; c != nullptr && c != top; c = c->getParentComponent())
        if (auto* section = dynamic_cast<Section*> (c))
            return { -1, section };
    return {};
}

juce::String changeValueText (const juce::RangedAudioParameter& parameter, const juce::NormalisableRange<float>& range,
                              float plain)
{
    // Clamped first, so a value beyond the range reads as its nearest end.
    const float normalised = range.convertTo0to1 (juce::jlimit (range.start, range.end, plain));
    return parameter.getText (normalised, 24).trim();
}
} // namespace vell::brisanca::ui
