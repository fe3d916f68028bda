#include "tools/RandomDock.h"

#include "ui/kit/LookAndFeel.h"

namespace vell::brisanca::ui
{
RandomDock::RandomDock (std::vector<Chip>, std::vector<Quick>, const juce::StringArray&) {}

RandomDock::~RandomDock() = default;

void RandomDock::paint (juce::Graphics& g)
{
    g.setColour (palette().shade.withAlpha ((juce::uint8) 0xf0));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);
    LookAndFeel::drawPanel (g, getLocalBounds().toFloat(), 2.0f, "RANDOM");
}

void RandomDock::roll() {}

void RandomDock::setOriginal (bool, bool) {}
} // namespace vell::brisanca::ui
