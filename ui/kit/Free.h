#pragma once

// A free-form cell: it owns its widgets and places them through the layout
// callable its builder gives it.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace vell::brisanca::ui
{
class Free : public juce::Component
{
public:
    Free() = default;
    ~Free() override;

    void resized() override;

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
    std::function<void (Free&)> layout;
};
} // namespace vell::brisanca::ui
