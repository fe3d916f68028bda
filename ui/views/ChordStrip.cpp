/*
 * Draws the current clip's chords as boxes with their notes as bars, and reports whether the
 * picture has changed. pictureChanged compares a small record of what the picture depends on with
 * the one kept from the last change, while paint works out the loop position again from the same
 * values. Anything new that paint shows and that can change belongs in Shown too, or its change
 * goes unreported.
 */
#include "ui/views/ChordStrip.h"

#include "processor/ChordClip.h"
#include "processor/VellBrisancaProcessor.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/views/Aurora.h"
#include "ui/views/PlayerGeometry.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca::ui
{
namespace
{
    const juce::String noChordsYet ("NO CHORDS YET");
} // namespace

ChordStrip::ChordStrip (VellBrisancaProcessor& owner) : PlayerViewBase (owner) {}

ChordStrip::~ChordStrip() = default;

bool ChordStrip::pictureChanged()
{
    const auto* clip = currentClip();
    const bool chordsOn = values[P::chords_on] >= 0.5f;
    const double p = clip != nullptr ? loopPosition (playheadBeat, clip->lengthBeats, playerActive && chordsOn) : -1.0;
    // The position counts in steps of 1/64 beat: 2.51 beats gives 160, and the next change comes
    // at 161, or 2.515625 beats. The hash makes a change count even when the clip's address stays
    // the same. The first call always reports a change, since `shown` starts at position -2, which
    // is never computed here.
    const Shown now { clip, processor.chordHash, chordsOn, p < 0.0 ? -1 : (long long) std::floor (p * 64.0) };
    if (now == shown)
        return false;
    shown = now;
    return true;
}

void ChordStrip::paint (juce::Graphics& g)
{
    const auto& f = fjord();
    const float W = (float) getWidth();
    const float H = (float) getHeight();
    auto& pen = Pen::ofThisThread();
    g.setColour (f.black);
    pen.fillRoundedRectangle (g, getLocalBounds().toFloat(), 3.0f);

    const auto* clip = currentClip();
    if (clip == nullptr || clip->chords.empty())
    {
        g.setColour (f.mist);
        noChords.draw (g, noChordsYet, LookAndFeel::font (12.0f), getLocalBounds().toFloat(), juce::Justification::centred, false);
        return;
    }

    const bool chordsOn = values[P::chords_on] >= 0.5f;
    const double p = loopPosition (playheadBeat, clip->lengthBeats, playerActive && chordsOn);
    const int n = (int) clip->chords.size();
    // Resizing keeps the entries already there, so the texts kept from the last frame survive.
    names.resize ((size_t) n);
    const auto layout = chordLayout (n, W, H);
    // Brings each channel a little nearer to white by dividing its distance from 255 by 1.05: the
    // red of `deep`, 7, becomes 18.
    const auto dimFill = juce::Colour ((juce::uint8) (255.0f - (255.0f - f.deep.getRed()) / 1.05f),
                                       (juce::uint8) (255.0f - (255.0f - f.deep.getGreen()) / 1.05f),
                                       (juce::uint8) (255.0f - (255.0f - f.deep.getBlue()) / 1.05f));

    for (int k = 0; k < n; ++k)
    {
        const auto& chord = clip->chords[(size_t) k];
        const auto box = chordBox (layout, k);
        // Stopping short of 0.8 of a turn keeps the last box from coming back to the first one's
        // mint.
        const auto colour = auroraRamp (0.8 * k / n);
        // A play head exactly on a border lights the chord that starts there, not the one that
        // ends there.
        const bool current = chord.start <= p && p < chord.start + chord.length;

        g.setColour (current ? colour.withAlpha ((juce::uint8) 0x52) : dimFill);
        pen.fillRoundedRectangle (g, box, 2.0f);

        const int count = std::clamp (chord.count, 0, ChordClip::maxChordNotes);
        if (count > 0)
        {
            // The first note is taken as the lowest and the last as the highest. The span is at
            // least an octave, so a single note does not divide by zero, and 60, 64, 67 puts the
            // top bar 7/12 of the way up.
            const int low = chord.notes[0];
            const float span = (float) (std::max (chord.notes[count - 1], low + 12) - low);
            g.setColour (colour.withAlpha ((juce::uint8) (current ? 0xe6 : chordsOn ? 115 : 64)));
            for (int i = 0; i < count; ++i)
            {
                // The lowest bar lies 5 units above the box's bottom edge and a note a full span
                // higher 15 below its top edge, which leaves room for the name.
                const float y = box.getY() + box.getHeight() - 4.0f
                                - (float) (chord.notes[i] - low) / span * (box.getHeight() - 20.0f) - 1.0f;
                pen.fillRoundedRectangle (g, { box.getX() + 4.0f, y, box.getWidth() - 8.0f, 2.0f }, 1.0f);
            }
        }

        if (current)
        {
            g.setColour (f.frost.withAlpha ((juce::uint8) 0xcc));
            // A current chord has a length above zero, or `p` could not lie inside it, so the
            // division holds.
            g.fillRect ((float) (box.getX() + (p - chord.start) / chord.length * box.getWidth()), box.getY(), 1.5f,
                        box.getHeight());
            g.setColour (colour);
            currentRim.drawRoundedRectangle (g, box, 2.0f, 1.2f);
        }

        g.setColour (current ? f.frost : chordsOn ? f.snow.withAlpha ((juce::uint8) 0xcc) : f.mist);
        const auto nameArea = juce::Rectangle<float> (box.getX() + 3.0f, box.getY() + 2.0f, box.getWidth() - 6.0f,
                                                      box.getHeight() - 4.0f)
                                  .toNearestInt();
        names[(size_t) k].drawFitted (g, chord.name, LookAndFeel::font (layout.fontHeight), nameArea, juce::Justification::centredTop, 1, 0.7f);
    }
}
} // namespace vell::brisanca::ui
