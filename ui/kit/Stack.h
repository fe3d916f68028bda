#pragma once

// A section cell holding a few chips, pills or buttons stacked from the top.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace vell::brisanca::ui
{
class Stack : public juce::Component
{
public:
    Stack() = default;
    ~Stack() override;

    void resized() override;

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
