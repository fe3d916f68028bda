#pragma once

// The base of the player's pictures: every 33 ms, while it and its parents
// are visible, it copies the parameter values and the player's play head,
// advances its animation clock, lets the view update itself and repaints
// when the view's picture changed.

#include "engine/BrisancaParams.h"
#include "ui/views/TickWhileVisible.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class VellBrisancaProcessor;

namespace vell::brisanca
{
struct ChordClip;
}

namespace vell::brisanca::ui
{
class PlayerViewBase : public juce::Component, public juce::SettableTooltipClient, public juce::Timer
{
public:
    explicit PlayerViewBase (VellBrisancaProcessor& processor);
    ~PlayerViewBase() override;

    // The view's own update, once per visible tick before the repaint.
    virtual void tick() {}
    // Whether the picture now differs from the one last drawn; the tick
    // repaints only then. A view that moves on its own clock keeps the default.
    virtual bool pictureChanged() { return true; }
    void timerCallback() override;

    // The clip the player plays now, or null.
    const ChordClip* currentClip() const;

    VellBrisancaProcessor& processor;
    std::array<float, numParams> values {};
    double playheadBeat = 0.0;
    bool playerActive = false;
    float clock = 0.0f;

private:
    TickWhileVisible ticking { *this, *this, 33 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayerViewBase)
};
} // namespace vell::brisanca::ui
