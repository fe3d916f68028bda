#pragma once

// The chords of the current chord clip as a row (or two) of boxes with their
// notes, the chord under the play head lit.

#include "ui/views/KeptText.h"
#include "ui/views/Pen.h"
#include "ui/views/PlayerViewBase.h"

#include <cstdint>
#include <vector>

namespace vell::brisanca::ui
{
class ChordStrip : public PlayerViewBase
{
public:
    explicit ChordStrip (VellBrisancaProcessor& processor);
    ~ChordStrip() override;

    void paint (juce::Graphics&) override;
    bool pictureChanged() override;

private:
    // What the last picture showed: the clip, CHORDS, and the loop position
    // in 64ths of a beat (-1 with no play head).
    struct Shown
    {
        const ChordClip* clip = nullptr;
        std::uint64_t clipHash = 0;
        bool chordsOn = false;
        long long position = -2;
        bool operator== (const Shown&) const = default;
    };
    Shown shown;

    // Kept from frame to frame, so that painting allocates nothing.
    KeptStroke currentRim;
    KeptText noChords;
    std::vector<KeptText> names; // one per chord
};
} // namespace vell::brisanca::ui
