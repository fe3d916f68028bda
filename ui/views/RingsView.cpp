/*
 * Draws the four Euclid rings with their list and turns pointer input into parameter changes. The
 * base's timer refreshes `values` and the play head, tick() then updates the flashes, and paint()
 * draws from those members. A press picks the ring and records the starting angle, height and
 * values; the drag that follows works from that record. Edits go through set(), which writes both
 * the parameter and the local copy. Hit tests and painting derive the same geometry from the
 * current size.
 */
#include "ui/views/RingsView.h"

#include "processor/PlayerScheduler.h"
#include "processor/VellBrisancaProcessor.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/views/Aurora.h"
#include "ui/views/PlayerGeometry.h"
#include "ui/views/PlayerMaths.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca::ui
{
namespace
{
    constexpr int onRow = P::euc1_on, stepsRow = P::euc1_steps, pulsesRow = P::euc1_pulses, rotateRow = P::euc1_rotate,
                  noteRow = P::euc1_note, rateRow = P::euc1_rate;

    // Relies on each ring's six parameters lying together, ring after ring in the same order: the
    // pulses of ring C (2) are euc1_pulses + 12. Inserting a parameter into one ring's block would
    // shift the later rings.
    int row (int base, int ring) { return base + 6 * ring; }

    // The fixed words, made once: a string made from a literal allocates.
    const juce::String ringNames[] { "A", "B", "C", "D" };
    const juce::String euclidWord ("EUCLID");

    // Step 0 is at the top and steps run clockwise, since y grows downward: step 4 of 16 is at the
    // right. `steps` must be at least 1, which ringSteps ensures.
    juce::Point<float> stepPoint (juce::Point<float> centre, float radius, int step, int steps)
    {
        const float angle = juce::MathConstants<float>::twoPi * (float) step / (float) steps - juce::MathConstants<float>::halfPi;
        return centre + juce::Point<float> (std::cos (angle), std::sin (angle)) * radius;
    }
} // namespace

RingsView::RingsView (VellBrisancaProcessor& owner) : PlayerViewBase (owner)
{
    setTooltip ("Click a ring to choose it; drag round it to ROTATE; the wheel (or up / down on its line) for PULSES; "
                "double-click: on / off");
}

RingsView::~RingsView() = default;

void RingsView::set (int index, float value)
{
    auto* parameter = processor.params[(size_t) index];
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    parameter->endChangeGesture();
    // The mouse handlers compare with and count from `values`. Without this, input arriving before
    // the next tick would start from the old figure.
    values[(size_t) index] = value;
}

void RingsView::choose (int ring)
{
    chosenRing = ring;
    repaint();
    // Called after chosenRing is set, so the listener sees the new choice. It also runs when the
    // same ring is picked again.
    if (onRingChosen)
        onRingChosen (ring);
}

float RingsView::pointerAngle (juce::Point<float> position) const
{
    const auto geometry = ringsGeometry ((float) getWidth(), (float) getHeight());
    // The angle is taken about the centre that ringsGeometry gives. Callers use only the
    // difference of two angles, and rotateAfterDrag removes the jump between -pi and pi.
    return std::atan2 (position.y - (float) getHeight() / 2.0f, position.x - (geometry.R + 2.0f));
}

void RingsView::tick()
{
    for (int r = 0; r < 4; ++r)
    {
        const int hits = processor.player.hits[(size_t) r].load (std::memory_order_relaxed);
        // Any change of the count starts one flash, however many notes came since the last tick.
        // The flash then fades by 0.82 a tick and is under 0.1 after eleven more, about a third of
        // a second.
        if (hits != hitCounts[r])
        {
            hitCounts[r] = hits;
            hitFlash[r] = 0.82f;
        }
        else
            hitFlash[r] *= 0.82f;
    }
}

void RingsView::mouseDown (const juce::MouseEvent& e)
{
    const auto geometry = ringsGeometry ((float) getWidth(), (float) getHeight());
    const int r = ringAt (geometry, e.position.x, e.position.y);
    // A press that misses disarms the drag, which would otherwise change the ring chosen earlier.
    dragArmed = r >= 0;
    if (r < 0)
        return;

    choose (r);
    dragStartY = e.position.y;
    dragStartAngle = pointerAngle (e.position);
    // The drag adds its whole distance to these starting values instead of adding up small moves,
    // so rounding errors do not pile up and dragging back restores the start.
    dragStartRotate = juce::roundToInt (values[(size_t) row (rotateRow, r)]);
    dragStartPulses = juce::roundToInt (values[(size_t) row (pulsesRow, r)]);
    // Settled once at the press, so a drag begun on a ring keeps rotating even when the pointer
    // strays over the list. The border lies between the ring area and the list: with R 80 it is at
    // 164, and the list starts at 168.
    dragRotates = e.position.x < 2.0f * geometry.R + 4.0f;
}

void RingsView::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragArmed)
        return;

    const int r = chosenRing;
    // Read anew on each move, so the limits follow a step count that changes during the drag.
    const int steps = ringSteps (values[(size_t) row (stepsRow, r)]);
    if (dragRotates)
    {
        const int rotate = rotateAfterDrag (pointerAngle (e.position) - dragStartAngle, steps, dragStartRotate);
        // Sends only when the whole number changes; pointer moves within one step do not reach the
        // host.
        if (rotate != juce::roundToInt (values[(size_t) row (rotateRow, r)]))
            set (row (rotateRow, r), (float) rotate);
    }
    else
    {
        const int pulses = pulsesAfterDrag (dragStartY, e.position.y, dragStartPulses, steps);
        if (pulses != juce::roundToInt (values[(size_t) row (pulsesRow, r)]))
            set (row (pulsesRow, r), (float) pulses);
    }
}

void RingsView::mouseDoubleClick (const juce::MouseEvent& e)
{
    const int r = ringAt (ringsGeometry ((float) getWidth(), (float) getHeight()), e.position.x, e.position.y);
    if (r < 0)
        return;
    // The presses of the double-click have already passed through mouseDown, so this ring is the
    // chosen one by now.
    set (row (onRow, r), values[(size_t) row (onRow, r)] >= 0.5f ? 0.0f : 1.0f);
}

void RingsView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    int r = ringAt (ringsGeometry ((float) getWidth(), (float) getHeight()), e.position.x, e.position.y);
    // Away from the rings and rows, the wheel acts on the ring chosen last.
    if (r < 0)
        r = chosenRing;
    choose (r);
    const int steps = ringSteps (values[(size_t) row (stepsRow, r)]);
    // Only the sign counts, so one wheel event moves one pulse whatever its size, and a purely
    // sideways one moves none. With 8 steps, 5 goes up to 6, and 8 stays 8.
    const int direction = (wheel.deltaY > 0.0f) - (wheel.deltaY < 0.0f);
    set (row (pulsesRow, r), (float) std::clamp (juce::roundToInt (values[(size_t) row (pulsesRow, r)]) + direction, 0, steps));
}

void RingsView::paint (juce::Graphics& g)
{
    const auto& f = fjord();
    const float W = (float) getWidth();
    const float H = (float) getHeight();
    const auto geometry = ringsGeometry (W, H);
    const auto c = geometry.centre;
    const float rr = geometry.outer;

    auto& pen = Pen::ofThisThread();
    g.setColour (f.black);
    pen.fillRoundedRectangle (g, getLocalBounds().toFloat(), 3.0f);

    // A view 16 px high or less has no positive outer radius, so it gets no glow, and the rings
    // below are skipped as well.
    if (rr > 0.0f)
    {
        // Drawn again only when the view's size or the pixel scale change.
        const float reach = 0.36f * rr;
        if (auto* layer = glow.redraw (g, { c.x - reach, c.y - reach, 2.0f * reach, 2.0f * reach }, false))
        {
            // The gradient reaches full transparency at the ellipse's edge, so no rim shows. At
            // 0.36 of the outer radius, the glow stays inside ring D at 0.4.
            layer->setGradientFill (juce::ColourGradient (f.sea.withAlpha ((juce::uint8) 0x59), c, f.black.withAlpha (0.0f),
                                                          c.translated (reach, 0.0f), true));
            layer->fillEllipse (c.x - reach, c.y - reach, 2.0f * reach, 2.0f * reach);
        }
        glow.drawLeavingBlack (g);
    }

    const bool euclidOn = values[P::euclid_on] >= 0.5f;
    for (int r = 0; r < 4; ++r)
    {
        const bool ringOn = values[(size_t) row (onRow, r)] >= 0.5f;
        const bool lit = euclidOn && ringOn;
        // Switching off the whole section dims the four rings alike; otherwise only rings that are
        // off are dimmed.
        const float a = lit ? 1.0f : 0.3f;
        const int steps = ringSteps (values[(size_t) row (stepsRow, r)]);
        const int pulses = juce::roundToInt (values[(size_t) row (pulsesRow, r)]);
        const int rotate = juce::roundToInt (values[(size_t) row (rotateRow, r)]);
        // -1 matches no step, so a stopped player or an unlit ring marks none.
        int current = -1;
        if (playerActive && lit)
        {
            // The clamp keeps the index within the eight rates read here.
            const double rate = euclidRateBeats[std::clamp (juce::roundToInt (values[(size_t) row (rateRow, r)]), 0, 7)];
            const auto step = (long long) std::floor (playheadBeat / rate);
            // The second modulo serves a play head before zero. At a rate of 0.25 beats, beat 5.1
            // is step 20, which is step 4 of a 16-step ring.
            current = (int) (((step % steps) + steps) % steps);
        }
        const auto colour = auroraRamp (0.22 * r + 0.05);
        const float radius = geometry.ringRadius (r);
        if (radius <= 0.0f)
            continue;

        const bool chosen = r == chosenRing;
        // A fresh flash adds 0.4 * 0.82 = 0.33: a lit ring that is not chosen goes from 0.18 to
        // about 0.51.
        g.setColour (colour.withAlpha (juce::jlimit (0.0f, 1.0f, (chosen ? 0.5f : 0.18f) * a + 0.4f * hitFlash[r])));
        pen.drawEllipse (g, { c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius }, chosen ? 1.6f : 1.0f);

        // One scratch path serves the four rings in turn, so it must be emptied for each.
        hitsPath.clear();
        for (int j = 0; j < steps; ++j)
            if (euclidHit (j, steps, pulses, rotate))
            {
                const auto point = stepPoint (c, radius, j, steps);
                if (hitsPath.isEmpty())
                    hitsPath.startNewSubPath (point);
                else
                    hitsPath.lineTo (point);
            }
        if (! hitsPath.isEmpty())
        {
            hitsPath.closeSubPath();
            g.setColour (colour.withAlpha (juce::jlimit (0.0f, 1.0f, 0.07f * a + 0.08f * hitFlash[r])));
            g.fillPath (hitsPath);
            g.setColour (colour.withAlpha (0.22f * a));
            // Each ring has its own kept stroke. A shared one would see a different path at each
            // ring and stroke again on every paint.
            hitLines[(size_t) r].draw (g, hitsPath, juce::PathStrokeType (0.8f));
        }

        // Dots shrink as steps crowd the circle: radius 28.8 with 32 steps gives 2.34, while
        // radius 72 with 16 steps would give 11.7 and is held to 4.2.
        const float s = juce::jlimit (1.6f, 4.2f, 2.6f * radius / (float) steps);
        for (int j = 0; j < steps; ++j)
        {
            const auto point = stepPoint (c, radius, j, steps);
            const bool isCurrent = j == current;
            float dot = 0.0f;
            if (euclidHit (j, steps, pulses, rotate))
            {
                // With s = 4.2, a hit has radius 5.25, and the current one swells to about 9.1 at
                // the start of a flash.
                dot = isCurrent ? 1.25f * s * (1.0f + 0.9f * hitFlash[r]) : 1.25f * s;
                g.setColour (colour.withAlpha (isCurrent ? a : 0.75f * a));
            }
            else
            {
                dot = 0.6f * s * (isCurrent ? 1.3f : 1.0f);
                g.setColour (f.mist.withAlpha (0.45f * a));
            }
            pen.fillEllipse (g, { point.x - dot, point.y - dot, 2.0f * dot, 2.0f * dot });
            if (isCurrent)
            {
                g.setColour (f.frost.withAlpha ((juce::uint8) 0xd9));
                // A thin circle 2 px outside the dot marks the current step on hits and rests
                // alike.
                pen.drawEllipse (g, { point.x - dot - 2.0f, point.y - dot - 2.0f, 2.0f * dot + 4.0f, 2.0f * dot + 4.0f }, 1.0f);
            }
        }

        g.setColour (colour.withAlpha (a));
        // The box is centred on the ring's top in height and ends 4 px left of the centre line,
        // beside step 0.
        ringLetters[(size_t) r].draw (g, ringNames[r], LookAndFeel::heading (10.0f),
                                      { c.x - 18.0f, H / 2.0f - radius - 6.0f, 14.0f, 12.0f }, juce::Justification::centred, false);
    }

    const bool chordsOn = values[P::chords_on] >= 0.5f;
    // Points at the name instead of copying it. With CHORDS off, or no chord at this beat, the
    // fixed word stays.
    const juce::String* centre = &euclidWord;
    if (chordsOn)
        if (const auto* chord = chordAt (currentClip(), playheadBeat))
            centre = &chord->name;
    g.setColour (euclidOn ? f.snow : f.mist);
    // Inside ring D, squeezed a little rather than cut when it is long.
    const auto label = juce::Rectangle<float> (c.x - 0.4f * rr, H / 2.0f - 8.0f, 0.8f * rr, 16.0f).toNearestInt();
    centreText.drawFitted (g, *centre, chordsOn ? LookAndFeel::font (15.0f) : LookAndFeel::heading (11.0f), label,
                           juce::Justification::centred, 1, 0.7f);

    const float x0 = geometry.listX;
    // The widths and heights are held at 0 or more, so a very small view yields empty boxes, not
    // inverted ones.
    const float rw = std::max (W - x0 - 6.0f, 0.0f);
    const float k = std::max (geometry.rowHeight - 4.0f, 0.0f);
    const float lw = std::min (rw, 18.0f);
    const auto& rateNames = specs()[P::euc1_rate].choices;
    for (int L = 0; L < 4; ++L)
    {
        // ringAt counts rows from y 8, so each bar sits 2 px inside its touch area: with rows 36
        // high, the first bar covers 10 to 42 and its touch area 8 to 44.
        const float y = 10.0f + (float) L * geometry.rowHeight;
        // The same ramp position as the ring's, so line and ring share a colour.
        const auto colour = auroraRamp (0.22 * L + 0.05);
        const bool ringOn = values[(size_t) row (onRow, L)] >= 0.5f;
        if (L == chosenRing)
        {
            g.setColour (colour.withAlpha ((juce::uint8) 0x1f));
            pen.fillRoundedRectangle (g, { x0, y, rw, k }, 2.0f);
        }
        const auto ring = (size_t) L;
        g.setColour (ringOn ? colour : f.mist);
        rowLetters[ring].draw (g, ringNames[L], LookAndFeel::heading (13.0f), { x0, y, lw, k }, juce::Justification::centred, false);

        const auto font = LookAndFeel::font (11.5f);
        const int pulses = juce::roundToInt (values[(size_t) row (pulsesRow, L)]);
        const int steps = juce::roundToInt (values[(size_t) row (stepsRow, L)]);
        g.setColour (ringOn ? f.snow : f.mist);
        // The key in braces must hold each value the text is made from, or a stale line could stay
        // on show. Pulses 5 and steps 8 read "5 IN 8".
        rowCounts[ring].draw (g, counts[ring].get ({ pulses, steps }, [=] { return juce::String (pulses) + " IN " + juce::String (steps); }),
                              font, { x0 + lw, y, rw - lw, k / 2.0f }, juce::Justification::centredLeft, false);
        const int note = juce::roundToInt (values[(size_t) row (noteRow, L)]);
        const int rate = juce::roundToInt (values[(size_t) row (rateRow, L)]);
        // The key includes ringOn because the text ends in OFF for a silent ring. Positive notes
        // get a plus sign here; negative ones bring their own minus.
        const auto& settings = settingLines[ring].get ({ rate, note, ringOn }, [&]
                                                       { return rateNames[rate] + "   NOTE " + (note > 0 ? "+" : "") + juce::String (note)
                                                                + (ringOn ? "" : "   OFF"); });
        g.setColour (f.mist);
        rowSettings[ring].draw (g, settings, font, { x0 + lw, y + k / 2.0f, rw - lw, k - k / 2.0f }, juce::Justification::centredLeft, false);
    }
}
} // namespace vell::brisanca::ui
