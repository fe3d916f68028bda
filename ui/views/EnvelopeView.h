#pragma once

// The note envelope (ATTACK, DECAY, SUSTAIN, RELEASE) as a filled curve, with
// a small meter of the sixteen voices' envelope levels beside it.

#include "ui/views/CachedLayer.h"
#include "ui/views/KeptText.h"
#include "ui/views/Pen.h"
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

    // Kept from frame to frame, so that painting allocates nothing: the
    // curve, the area under it and its shading, drawn again only when the
    // stages or the size change (a shading set on a context allocates).
    juce::Path curve, area;
    CachedLayer shading;
    std::array<float, 6> shadedFor {}; // the stages and the size
    KeptStroke line;
    std::array<KeptText, 4> letters;
};
} // namespace vell::brisanca::ui
