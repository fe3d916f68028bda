/*
 * Starts or stops the timer to match the view's visibility, at construction and on each visibility
 * change.
 */
#include "ui/views/TickWhileVisible.h"

#include "ui/views/ViewSupport.h"

namespace vell::brisanca::ui
{
TickWhileVisible::TickWhileVisible (juce::Component& v, juce::Timer& t, int interval)
    : juce::ComponentMovementWatcher (&v), view (v), timer (t), intervalMs (interval)
{
    follow();
}

TickWhileVisible::~TickWhileVisible() = default;

void TickWhileVisible::follow()
{
    // A running timer is left alone, since starting it again would restart its countdown.
    if (! visibleInTree (view))
        timer.stopTimer();
    else if (! timer.isTimerRunning())
        timer.startTimer (intervalMs);
}
} // namespace vell::brisanca::ui
