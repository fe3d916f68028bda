#pragma once

// The acknowledgements page over the whole canvas. For now a plain veil with
// the product name; a click closes it.

#include <juce_gui_basics/juce_gui_basics.h>

namespace vell::thanks
{
class Page : public juce::Component
{
public:
    explicit Page (const juce::String& name);
    ~Page() override;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // Adds the page to `content` when it is not there yet, covers it and
    // brings it to the front with the keyboard focus.
    void showOver (juce::Component& content);

    const juce::String productName;
};
} // namespace vell::thanks
