#pragma once

// Whether a view is on screen, and the scale of the display it is on, kept
// between frames. Asking the window system whether a window is minimised is
// a round trip to the X server, too slow to make on every display refresh:
// the answer is kept and asked again at once when the view or one of its
// parents is shown or hidden, when the view moves or changes size within its
// window, or when it is put into another window; and otherwise every
// `recheckSeconds`, which also catches what not every window system reports
// (a window minimised, or dragged onto another display).

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vell::brisanca::ui
{
class ScreenWatch : private juce::ComponentMovementWatcher
{
public:
    struct Screen
    {
        bool showing = false;
        double scale = 0.0; // of the display holding the largest part of the view; 0 when none is found
    };

    static constexpr double recheckSeconds = 0.5;

    // Watches `view`; `look` asks the window system (the default asks the
    // framework about `view`), tests give their own.
    explicit ScreenWatch (juce::Component& view, std::function<Screen()> look = {});
    ~ScreenWatch() override;

    // The screen at `nowSeconds`: the kept answer, asked afresh when something
    // changed or it is `recheckSeconds` old.
    Screen at (double nowSeconds);

    // Forgets the kept answer, so the next `at` asks again.
    void invalidate() { stale = true; }

private:
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;
    void componentMovedOrResized (bool, bool) override { invalidate(); }
    void componentPeerChanged() override { invalidate(); }
    void componentVisibilityChanged() override { invalidate(); }

    std::function<Screen()> look;
    Screen kept;
    double askedAt = 0.0;
    bool stale = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScreenWatch)
};
} // namespace vell::brisanca::ui
