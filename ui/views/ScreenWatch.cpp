/*
 * Answers at() from a stored screen state, and calls the look function only when that state is
 * stale or too old.
 */
#include "ui/views/ScreenWatch.h"

namespace vell::brisanca::ui
{
namespace
{
ScreenWatch::Screen lookAt (const juce::Component& view)
{
    ScreenWatch::Screen screen;
    screen.showing = view.isShowing();
    if (screen.showing)
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (view.getScreenBounds()))
            screen.scale = display->scale;
    return screen;
}
} // namespace

// The default look holds a reference to the view, so the view must outlive the watch.
ScreenWatch::ScreenWatch (juce::Component& view, std::function<Screen()> lookFn)
    : juce::ComponentMovementWatcher (&view),
      look (lookFn != nullptr ? std::move (lookFn) : [&view] { return lookAt (view); })
{
}

ScreenWatch::~ScreenWatch() = default;

ScreenWatch::Screen ScreenWatch::at (double nowSeconds)
{
    // Asked at 10.0, a call at 10.4 gets the kept answer and one at 10.5 asks again; a time before
    // askedAt also asks again.
    if (stale || nowSeconds - askedAt >= recheckSeconds || nowSeconds < askedAt)
    {
        kept = look();
        askedAt = nowSeconds;
        stale = false;
    }
    return kept;
}
} // namespace vell::brisanca::ui
