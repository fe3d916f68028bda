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
    bool pictureChanged() override;

private:
    // What the last picture showed: the four stages and each voice's mark
    // (in quarter pixels of the meter, -1 for none).
    std::array<float, 4> shownStages { -1.0f, -1.0f, -1.0f, -1.0f };
    std::array<int, 16> shownMarks {};
};
} // namespace vell::brisanca::ui
