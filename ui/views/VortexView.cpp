/*
 * Paints the vortex from the parameter values and a time that is either the playhead or a free
 * clock. tick() watches the player's hit counter and keeps a fading flash, which paint() adds to
 * the size of the spark heads. The values, the clock and the playing state come from the base
 * class; paint() changes none of them.
 */
#include "ui/views/VortexView.h"

#include "processor/VellBrisancaProcessor.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/views/Aurora.h"
#include "ui/views/Pen.h"
#include "ui/views/PlayerMaths.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca::ui
{
namespace
{
    const juce::String remolinoOn ("REMOLINO"), remolinoOff ("REMOLINO  OFF");
} // namespace

VortexView::VortexView (VellBrisancaProcessor& owner) : PlayerViewBase (owner) {}

VortexView::~VortexView() = default;

void VortexView::tick()
{
    const int hits = processor.player.hits[PlayerSource::remolino].load (std::memory_order_relaxed);
    // Only a change of the counter matters, so several hits between two ticks make one flash.
    // Without a new hit it fades by a fifth per tick: 0.8, 0.64, 0.512.
    if (hits != hitCount)
    {
        hitCount = hits;
        hitFlash = 0.8f;
    }
    else
        hitFlash *= 0.8f;
}

void VortexView::paint (juce::Graphics& g)
{
    const auto& f = fjord();
    const float W = (float) getWidth();
    const float H = (float) getHeight();
    auto& pen = Pen::ofThisThread();
    g.setColour (f.black);
    pen.fillRoundedRectangle (g, getLocalBounds().toFloat(), 3.0f);

    const juce::Point<float> c (W / 2.0f, H / 2.0f);
    // Leaves a margin of 10 pixels. When the shorter side is 20 or less, R is not positive and
    // only the background and the texts are drawn.
    const float R = std::min (W, H) / 2.0f - 10.0f;
    const bool on = values[P::remolino_on] >= 0.5f;
    const float dim = on ? 1.0f : 0.35f;
    // When the player is idle or the switch is off, the free clock at half rate keeps the sparks
    // moving.
    const double t = playerActive && on ? playheadBeat : clock * 0.5;
    const int sparks = juce::roundToInt (values[P::rem_sparks]);
    // Ledges and rings are divisors below, so neither may be 0.
    const int ledges = std::max (1, juce::roundToInt (values[P::rem_gates]));
    const int rings = std::max (1, juce::roundToInt (values[P::rem_range]));

    if (R > 0.0f)
    {
        g.setColour (f.sea.withAlpha (0.22f * dim));
        for (int k = 0; k <= rings; ++k)
        {
            // Radii run from 5 % of R to R, both ends drawn: with 4 rings there are 5 circles, and
            // k = 2 lies at 0.525 R.
            const float radius = (0.05f + 0.95f * (float) k / (float) rings) * R;
            pen.drawEllipse (g, { c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius }, 0.8f);
        }
        for (int k = 0; k < ledges; ++k)
        {
            // The quarter turn back puts ledge 0 at the top, where it is drawn brighter and
            // thicker; 4 ledges point up, right, down and left.
            const float angle = juce::MathConstants<float>::twoPi * (float) k / (float) ledges - juce::MathConstants<float>::halfPi;
            const juce::Point<float> direction (std::cos (angle), std::sin (angle));
            g.setColour (k == 0 ? f.frost.withAlpha (0.55f * dim) : f.ice.withAlpha (0.32f * dim));
            pen.drawLine (g, { c + direction * (0.05f * R), c + direction * R }, k == 0 ? 1.6f : 1.0f);
        }

        // The settings are given at least 1 spark, while the loop uses the plain count, so 0 draws
        // none.
        const SparkSettings settings { std::max (sparks, 1), values[P::rem_spin], values[P::rem_wild] };
        for (int i = 0; i < sparks; ++i)
        {
            const auto colour = auroraRamp (0.75 * i / sparks + 0.1);
            // The trail begins 0.84 before t and is joined up in 14 steps of 0.06.
            auto previous = sparkPosition (i, settings, t - 0.06 * 14, c, R);
            for (int n = 13; n >= 0; --n)
            {
                const auto point = sparkPosition (i, settings, t - 0.06 * n, c, R);
                // A longer step is taken as a jump, and is left as a gap instead of a line across
                // the vortex.
                if (point.getDistanceFrom (previous) < 0.6f * R)
                {
                    // The trail brightens towards the head: about 0.04 opacity at n = 13 and 0.5
                    // at n = 0, before dimming.
                    g.setColour (colour.withAlpha ((1.0f - (float) n / 14.0f) * 0.5f * dim));
                    pen.drawLine (g, { previous, point }, 1.4f);
                }
                previous = point;
            }
            const auto head = sparkPosition (i, settings, t, c, R);
            // A fresh hit, with the flash at 0.8, swells the radius from 3 to 5.
            const float radius = 3.0f + (on ? 2.5f * hitFlash : 0.0f);
            g.setColour (on ? colour : colour.withAlpha (dim));
            pen.fillEllipse (g, { head.x - radius, head.y - radius, 2.0f * radius, 2.0f * radius });
            g.setColour (f.frost.withAlpha (0.7f * dim));
            pen.fillEllipse (g, { head.x - radius / 2.0f, head.y - radius / 2.0f, radius, radius });
        }
    }

    const juce::Rectangle<float> label (8.0f, 6.0f, std::max (W - 16.0f, 0.0f), std::max (H - 12.0f, 0.0f));
    const auto font = LookAndFeel::heading (10.0f);
    g.setColour (on ? f.snow : f.mist);
    title.draw (g, on ? remolinoOn : remolinoOff, font, label, juce::Justification::topLeft, false);
    const int note = processor.player.lastNote[PlayerSource::remolino].load (std::memory_order_relaxed);
    if (on && playerActive && note > 0)
        noteText.draw (g, lastNote.get (note, [note] { return noteName (note); }), font, label, juce::Justification::topRight, false);
}
} // namespace vell::brisanca::ui
