#pragma once

// The note envelope (ATTACK, DECAY, SUSTAIN, RELEASE) as a filled curve, with
// a small meter of the sixteen voices' envelope levels beside it.

#include "ui/views/PlayerViewBase.h"

namespace vell::brisanca::ui
{
class EnvelopeView : public PlayerViewBase
{
public:
    explicit EnvelopeView (VellBrisancaProcessor& processor);
    ~EnvelopeView() override;

    void paint (juce::Graphics&) override;
};
} // namespace vell::brisanca::ui
