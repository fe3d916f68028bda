#include "ui/views/FxScope.h"

#include "ui/kit/Skin.h"

namespace vell::brisanca::ui
{
FxScope::FxScope (VellBrisancaProcessor&, Kind scopeKind)
    : kind (scopeKind)
{
    setInterceptsMouseClicks (false, false);
}

FxScope::~FxScope() = default;

void FxScope::paint (juce::Graphics& g)
{
    const auto& f = fjord();
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (f.black);
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (f.rim);
    g.drawRoundedRectangle (area, 3.0f, 1.0f);
}
} // namespace vell::brisanca::ui
