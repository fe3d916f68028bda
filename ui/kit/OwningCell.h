#pragma once

// A section cell that owns the widgets put into it, newest last; they are
// destroyed newest first.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace vell::brisanca::ui
{
class OwningCell : public juce::Component
{
public:
    ~OwningCell() override
    {
        while (! owned.empty())
            owned.pop_back();
    }

    // Makes a widget from the arguments, owns it and shows it.
    template <typename W, typename... Args>
    W& add (Args&&... args)
    {
        auto widget = std::make_unique<W> (std::forward<Args> (args)...);
        auto& ref = *widget;
        owned.push_back (std::move (widget));
        addAndMakeVisible (ref);
        return ref;
    }

    std::vector<std::unique_ptr<juce::Component>> owned;
};
} // namespace vell::brisanca::ui
