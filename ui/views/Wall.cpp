#include "ui/views/Wall.h"

#include "ui/kit/Skin.h"

namespace vell::brisanca::ui
{
Wall::Wall (VellBrisancaProcessor&) {}

Wall::~Wall() = default;

void Wall::paint (juce::Graphics& g) { g.fillAll (fjord().deep); }
} // namespace vell::brisanca::ui
