#include "shore/TakeBar.h"

#include "ui/kit/Skin.h"

namespace vell::brisanca::ui
{
TakeBar::TakeBar (VellBrisancaProcessor&) {}

TakeBar::~TakeBar() = default;

void TakeBar::paint (juce::Graphics& g) { g.fillAll (palette().panel); }
} // namespace vell::brisanca::ui
