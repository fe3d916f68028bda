#include "amalgama/MorphView.h"

#include "ui/kit/Skin.h"

namespace vell::brisanca::ui
{
MorphView::MorphView (VellBrisancaProcessor&) {}

MorphView::~MorphView() = default;

void MorphView::paint (juce::Graphics& g) { g.fillAll (fjord().deep); }
} // namespace vell::brisanca::ui
