/*
 * Presses and releases reach juce::TextButton unless the event itself carries the right button or
 * ctrl, which is tested separately for each.
 */
#include "ui/kit/LearnableButton.h"

namespace vell::brisanca::ui
{
namespace
{
bool isMenuClick (const juce::MouseEvent& e) { return e.mods.isRightButtonDown() || e.mods.isCtrlDown(); }
} // namespace

void LearnableButton::mouseDown (const juce::MouseEvent& e)
{
    if (! isMenuClick (e))
        juce::TextButton::mouseDown (e);
}

void LearnableButton::mouseUp (const juce::MouseEvent& e)
{
    if (! isMenuClick (e))
        juce::TextButton::mouseUp (e);
}
} // namespace vell::brisanca::ui
