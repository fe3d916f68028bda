#pragma once

// Runs a view's timer only while the view and all its parents are visible. A
// view whose tick does nothing while hidden (on a page not shown) then wakes
// neither the timer thread nor the message thread; it starts ticking again
// the moment it or a parent is shown.

#include <juce_gui_basics/juce_gui_basics.h>

namespace vell::brisanca::ui
{
class TickWhileVisible : private juce::ComponentMovementWatcher
{
public:
    // Starts `timer` at `intervalMs` now if `view` is visible in its parents.
    TickWhileVisible (juce::Component& view, juce::Timer& timer, int intervalMs);
    ~TickWhileVisible() override;

private:
    void follow();

    void componentVisibilityChanged (juce::Component&) override { follow(); }
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override {}
    void componentVisibilityChanged() override {}
    using juce::ComponentMovementWatcher::componentMovedOrResized;

    juce::Component& view;
    juce::Timer& timer;
    int intervalMs;

    JUCE_DECLARE_NON_COPYABLE (TickWhileVisible)
};
} // namespace vell::brisanca::ui
