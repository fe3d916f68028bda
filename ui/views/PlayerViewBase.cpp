/*
 * Copies the processor's state into plain members on a timer, then runs the view's tick() and asks
 * pictureChanged() whether to repaint. Painting can thus work from one set of values per tick.
 */
#include "ui/views/PlayerViewBase.h"

#include "processor/VellBrisancaProcessor.h"
#include "ui/views/ViewSupport.h"

namespace vell::brisanca::ui
{
// The first picture, painted before any tick, already shows the sound's settings.
PlayerViewBase::PlayerViewBase (VellBrisancaProcessor& owner) : processor (owner), values (liveValues (owner)) {}

PlayerViewBase::~PlayerViewBase()
{
    stopTimer();
}

void PlayerViewBase::timerCallback()
{
    // While hidden, the values and the clock stand still.
    if (! visibleInTree (*this))
        return;

    values = liveValues (processor);
    playheadBeat = processor.player.playheadBeat.load (std::memory_order_relaxed);
    playerActive = processor.player.active.load (std::memory_order_relaxed);
    // Counts a nominal thirtieth of a second per tick, not measured time.
    clock += 1.0f / 30.0f;
    tick();
    if (pictureChanged())
        repaint();
}

const ChordClip* PlayerViewBase::currentClip() const
{
    return processor.chordClip.get();
}
} // namespace vell::brisanca::ui
