#include "ui/editor/NameSpot.h"

namespace vell::thanks
{
NameSpot::~NameSpot() = default;

void NameSpot::mouseUp (const juce::MouseEvent& e)
{
    // A right click (or control-click) never operates anything.
    if (e.mods.isRightButtonDown() || e.mods.isCtrlDown())
        return;
    if (getLocalBounds().contains (e.getPosition()) && onClick)
        onClick();
}
} // namespace vell::thanks
