#pragma once

// The chords of the current chord clip as a row (or two) of boxes with their
// notes, the chord under the play head lit.

#include "ui/views/PlayerViewBase.h"

namespace vell::brisanca::ui
{
class ChordStrip : public PlayerViewBase
{
public:
    explicit ChordStrip (VellBrisancaProcessor& processor);
    ~ChordStrip() override;

    void paint (juce::Graphics&) override;
};
} // namespace vell::brisanca::ui
