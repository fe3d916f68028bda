#pragma once

// A titled, numbered block of a page: a header strip (number badge, title,
// dotted rule and header items at its right end) over a body of widgets laid
// out in rows of equal columns. A widget may span columns through its "span"
// property; a header item may ask for a width through "headerWidth".

#include "ui/kit/Knob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace vell::brisanca
{
class ControlPort;
}

namespace vell::brisanca::ui
{
class Section : public juce::Component
{
public:
    explicit Section (const juce::String& title);
    ~Section() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    // Makes a widget from the arguments, owns it, shows it and appends it to
    // body row `row`.
    template <typename W, typename... Args>
    W& add (int row, Args&&... args)
    {
        auto& widget = own<W> (std::forward<Args> (args)...);
        if ((int) rows.size() < row + 1)
            rows.resize ((size_t) row + 1);
        rows[(size_t) row].push_back (&widget);
        return widget;
    }

    // Makes a header item; the one added last is leftmost.
    template <typename W, typename... Args>
    W& addHeader (Args&&... args)
    {
        auto& widget = own<W> (std::forward<Args> (args)...);
        header = &widget;
        headers.push_back (&widget);
        return widget;
    }

    // The knobs this section made itself, in the order they were made.
    std::vector<Knob*> knobs() const;

    int number = 0;
    int power = -1;
    std::function<bool()> active;
    std::vector<std::vector<juce::Component*>> rows;
    juce::Component* header = nullptr;
    std::vector<juce::Component*> headers;
    int minColumns = 4;
    juce::String title;
    std::vector<std::unique_ptr<juce::Component>> owned;

    // Where the dimming of an inactive body starts: below the header items.
    static constexpr int dimTop = 28;

private:
    template <typename W, typename... Args>
    W& own (Args&&... args)
    {
        auto widget = std::make_unique<W> (std::forward<Args> (args)...);
        auto& ref = *widget;
        owned.push_back (std::move (widget));
        addAndMakeVisible (ref);
        return ref;
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Section)
};

// Gives `section` its ON switch: a 64-pixel header cell holding a pill "ON"
// for `param` with `tooltip`, and makes `param` the section's power.
void addOnKey (Section& section, ControlPort& port, int param, const juce::String& tooltip);
} // namespace vell::brisanca::ui
