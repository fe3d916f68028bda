#pragma once

// The REMOLINO's picture: sparks whirling round a vortex of range circles and
// ledges, moving with the player's clock, swelling when the REMOLINO plays and
// naming the last note it played.

#include "ui/views/KeptText.h"
#include "ui/views/PlayerViewBase.h"

namespace vell::brisanca::ui
{
class VortexView : public PlayerViewBase
{
public:
    explicit VortexView (VellBrisancaProcessor& processor);
    ~VortexView() override;

    void paint (juce::Graphics&) override;
    void tick() override;

    int hitCount = 0;
    float hitFlash = 0.0f;

private:
    // Kept from frame to frame, so that painting allocates nothing.
    KeptText title, noteText;
    CachedText<int> lastNote;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VortexView)
};
} // namespace vell::brisanca::ui
