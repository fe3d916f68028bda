#include "ui/views/PlayerViewBase.h"

#include "ui/kit/Skin.h"

namespace vell::brisanca::ui
{
PlayerViewBase::PlayerViewBase (VellBrisancaProcessor& owner)
    : processor (owner)
{
}

PlayerViewBase::~PlayerViewBase() = default;

void PlayerViewBase::paint (juce::Graphics& g) { g.fillAll (fjord().black); }
} // namespace vell::brisanca::ui
