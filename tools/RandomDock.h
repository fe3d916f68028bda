#pragma once

// The RANDOM dock over the lower left view. For now an empty panel.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace vell::brisanca::ui
{
class RandomDock : public juce::Component
{
public:
    struct Chip
    {
        juce::String name, tooltip;
    };

    struct Quick
    {
        juce::String label;
        juce::StringArray names;
    };

    RandomDock (std::vector<Chip> chips, std::vector<Quick> quicks, const juce::StringArray& ticked);
    ~RandomDock() override;

    void paint (juce::Graphics&) override;

    // Rolls the ticked parts; with none ticked, nothing.
    void roll();

    // Shows or hides the ORIGINAL toggle and sets it from `showing`.
    void setOriginal (bool visible, bool showing);
};
} // namespace vell::brisanca::ui
