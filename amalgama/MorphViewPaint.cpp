// The AMALGAMA view's painting: from the processor's morph members and the
// caches the timer keeps. Paint only reads.

#include "amalgama/MorphView.h"

#include "engine/BrisancaEngine.h"
#include "engine/Capitals.h"
#include "processor/VellBrisancaProcessor.h"
#include "ui/kit/FitText.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Skin.h"
#include "ui/kit/WritingOrder.h"
#include "ui/views/Pen.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

namespace vell::brisanca::ui
{
namespace
{
// Lengths in px: 3 drawn, then 4 left out, so a new dash starts every 7 px.
constexpr float dashes[] { 3.0f, 4.0f };
// A diameter. The same number serves as the margin of the layer for the spokes' dots.
constexpr float anchorDisc = 20.0f;

// The explanation of each word of the three rows. Texts are made once: a
// string made from a literal allocates.
const std::array<juce::String, 4> modeWords { "BLEND\nevery sound at once, each by its share",
                                              "CROSS\nA's rhythm and shape, cut out of the others' tone",
                                              "SWAP\nA's pitch and grain inside the others' body",
                                              "WEAVE\nstretches of each sound in turn" };
// The order is the index: paintExplanations picks a text directly by the settings' mode, curve or
// align, so a new entry must go where its value points.
const std::array<juce::String, 5> curveWords { "FIXED\nthe same mix all the way", "RISE\nA at the start, the point at the end",
                                               "FALL\nthe point at the start, A at the end", "ARC\nthere and back",
                                               "WAVE\nthere and back, twice" };
const std::array<juce::String, 3> alignWords { "STRETCH\nevery sound over the same length",
                                               "ATTACK\nreal speed, first hits lined up",
                                               "REAL\nreal speed, from their starts" };
const std::array<juce::String, 4> modeNames { morphModeNames[0], morphModeNames[1], morphModeNames[2], morphModeNames[3] };
// These are made once for the same reason as the tables above, since they are drawn from paint.
const juce::String dropHint ("DROP A SOUND  /  CLICK TO LOAD"), silentHere ("SILENT HERE"),
    addASecond ("ADD A SECOND SOUND\n(drop one on B, click B,\nor SHIFT-drag the SHORE)"), hybridWord ("HYBRID"),
    dragOutWords ("DRAG INTO THE DAW"), modeLabel ("MODE"), overTimeLabel ("OVER TIME"), alignLabel ("ALIGN");

Pen& pen() { return Pen::ofThisThread(); }

// A spark of size z (2..8 px) is drawn with z in quarter steps: its halo of
// 2.2 z and its core of 0.6 z.
constexpr int sparkSteps = 25;
std::span<const float> sparkDiameters()
{
    static const auto diameters = []
    {
        // The first half holds the halos and the second the cores, so step k owns entries k and
        // sparkSteps + k. For k = 6, z is 3.5, the halo 7.7 and the core 2.1 at entry 31.
        // paintSparks relies on this order.
        std::array<float, 2 * sparkSteps> d {};
        for (int k = 0; k < sparkSteps; ++k)
        {
            const float z = 2.0f + 0.25f * (float) k;
            d[(size_t) k] = 2.2f * z;
            d[(size_t) (sparkSteps + k)] = 0.6f * z;
        }
        return d;
    }();
    // The span points into the static array, so it stays valid after the return.
    return diameters;
}
constexpr int sparkMargin = 30; // room around the target for risen and high sparks

// A spoke's dot of size d (2.25..7.5 px) is drawn with d in quarter steps:
// the dot, then its halo of 2.4 d.
constexpr int spokeDotSteps = 22;
std::span<const float> spokeDiameters()
{
    static const auto diameters = []
    {
        // Here the small disc comes first and its halo in the second half, the reverse of
        // sparkDiameters. The 22 steps are (7.5 - 2.25) * 4 + 1.
        std::array<float, 2 * spokeDotSteps> d {};
        for (int k = 0; k < spokeDotSteps; ++k)
        {
            const float dot = 2.25f + 0.25f * (float) k;
            d[(size_t) k] = dot;
            d[(size_t) (spokeDotSteps + k)] = 2.4f * dot;
        }
        return d;
    }();
    return diameters;
}

// The inverse of the table: the nearest quarter step for a dot size, clamped to a valid entry. A
// dot of 2.6 px gives 1.4, so step 1, and is drawn 2.5 px wide.
int spokeDotStep (float dot) { return std::clamp (juce::roundToInt ((dot - 2.25f) * 4.0f), 0, spokeDotSteps - 1); }

// The type of the second argument chooses the overload: a float is a share of full opacity, an int
// is the alpha byte itself. So 1.0f is opaque, while 1 is almost clear.
juce::Colour faded (juce::Colour c, float fraction)
{
    return c.withAlpha ((juce::uint8) juce::roundToInt (std::clamp (fraction, 0.0f, 1.0f) * 255.0f));
}

juce::Colour faded (juce::Colour c, int alpha)
{
    // The cast keeps only the low eight bits, so callers must pass 0 to 255. The alpha the colour
    // had before is replaced, not multiplied.
    return c.withAlpha ((juce::uint8) alpha);
}

void dashedLine (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to)
{
    // As the framework dashes a line, each dash through the pen.
    const juce::Line<float> line (from, to);
    const float length = line.getLength();
    // A line this short has no usable direction and would show nothing.
    if (length < 0.1f)
        return;
    // The last dash is cut at the end of the line: over 16 px the dashes are 0 to 3, 7 to 10 and
    // 14 to 16.
    for (float start = 0.0f; start < length; start += dashes[0] + dashes[1])
        pen().drawLine (g, { line.getPointAlongLine (start), line.getPointAlongLine (std::min (start + dashes[0], length)) }, 1.0f);
}

juce::Rectangle<float> around (juce::Point<float> centre, float diameter)
{
    return juce::Rectangle<float> (diameter, diameter).withCentre (centre);
}

// A disc of `radius` fading from `colour` at `centre` to clear, through a
// gradient kept from frame to frame.
void glow (juce::Graphics& g, juce::ColourGradient& gradient, juce::Point<float> centre, float radius, juce::Colour colour)
{
    // Only the points and the two colours are written, so the gradient must already be radial and
    // hold two colour stops. The distance between the points is the radius.
    gradient.point1 = centre;
    gradient.point2 = centre.translated (radius, 0.0f);
    gradient.setColour (0, colour);
    // The outer stop is the same colour with no alpha, so the disc fades without drifting towards
    // another hue.
    gradient.setColour (1, colour.withAlpha ((juce::uint8) 0));
    g.setGradientFill (gradient);
    pen().fillEllipse (g, around (centre, 2.0f * radius));
}
} // namespace

// Values worked out once per paint.
struct MorphView::PaintFrame
{
    MorphSettings settings;
    MorphSlotValues w {}, wt {}, shown {}; // point weights, time weights, what rows and spokes show
    // inWall means the hybrid is the processor's root; spans means the rows may show which part of
    // each source the hybrid uses.
    bool others = false, inWall = false, spans = false;
    // A factor of 1 puts the time point on the chosen point, 0 puts it on the rest point. A
    // weaveNow of -1 matches no slot.
    float head = 0.0f, factor = 1.0f;
    int mode = 0, curve = 0, weaveNow = -1;
    juce::Colour mix;
    // MorphCircle has no default constructor, so it starts from an empty box and paint replaces it
    // before anything reads it.
    MorphCircle circle { {} };
    // p is the chosen point in view units, q the time point derived from it.
    juce::Point<float> p, q;
};

// Fills the frame first and then paints back to front. The sections read the same frame, so the
// rows and the circle agree on one moment even if the engine's head moves on meanwhile. Sparks
// come after the rows and the strip because they are drawn over either of them.
void MorphView::paint (juce::Graphics& g)
{
    PaintFrame f;
    f.settings = shownSettings();
    f.w = getMorphWeights (f.settings);
    f.mode = f.settings.mode;
    f.curve = f.settings.curve;

    f.others = othersPresent();
    // The null test matters: with neither a hybrid nor a root the two pointers would be equal, and
    // an empty strip would count as being in the wall.
    f.inWall = processor.hybrid != nullptr && processor.hybrid == processor.root;
    // While a new hybrid is being rendered the rows show no spans or playheads.
    f.spans = processor.hybrid != nullptr && ! processor.morphRendering.load() && f.others;

    f.head = std::clamp (processor.engine.headPosition.load(), 0.0f, 1.0f);
    f.factor = morphCurveFactor (f.curve, f.head);
    f.wt = getMorphEffectiveWeights (f.w, f.factor);
    // With a second sound the percentages move with the head along the curve; without one they
    // stay at the point's own weights.
    f.shown = f.others ? f.wt : f.w;
    f.weaveNow = f.mode == MorphMode::weave ? getMorphWeaveSlotAt (f.settings, f.head) : -1;
    // Mixed from the point weights, not the time weights, so the accent colour stays steady while
    // the head moves.
    f.mix = sumMorphSlotColours (f.w, true);

    f.circle = circle();
    f.p = f.circle.toView (shownPoint);
    f.q = getMorphTimePoint (f.circle, f.p, f.others, f.curve, f.factor);

    // Applies to images drawn straight into this context. The strip's layer has a context of its
    // own and sets it again.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setColour (fjord().deep);
    g.fillAll();

    paintRows (g, f);
    paintCircle (g, f);
    paintExplanations (g, f);
    paintStrip (g, f);
    paintSparks (g, f);
    paintDragZone (g, f);
}

// Each row is built from the back: drop tint, letter, lane, waveform picture, region shade, label,
// then the moving marks. The weight is written last, to the right of the lane.
void MorphView::paintRows (juce::Graphics& g, const PaintFrame& f)
{
    const auto& fj = fjord();
    for (int i = 0; i < morphSlotCount; ++i)
    {
        const auto r = slotRects[(size_t) i];
        const auto l = laneRects[(size_t) i];
        const auto lf = l.toFloat();
        const auto c = slotColour (i);
        const auto* sound = f.settings.slots[(size_t) i].sound;

        // An alpha of 31 out of 255 is about 12 %, a tint that leaves the row readable while a
        // file hovers over it.
        if (dragOver && dropSlot == i)
        {
            g.setColour (faded (c, 31));
            g.fillRect (r);
        }

        g.setFont (LookAndFeel::heading (15.0f));
        g.setColour (sound != nullptr ? c : faded (fj.mist, 128));
        g.drawText (letterOf (i), 0, r.getY(), 26, r.getHeight(), juce::Justification::centred, false);

        g.setColour (fj.black);
        g.fillRect (l);

        // An empty slot ends here, with a dashed line and the hint and without a percentage.
        // Everything after this block may therefore use the sound without a test.
        if (sound == nullptr)
        {
            g.setColour (faded (fj.mist, 140));
            dashedLine (g, lf.getBottomLeft(), lf.getBottomRight());
            g.setFont (LookAndFeel::font (13.0f));
            g.drawText (dropHint, l, juce::Justification::centred, true);
            continue;
        }

        lanePictures[(size_t) i].draw (g, laneImages[(size_t) i], lf);

        const MorphLane lane { l };
        const float rs = lane.edge (f.settings.slots[(size_t) i].start);
        const float re = lane.edge (f.settings.slots[(size_t) i].end);
        // Darkens what lies outside the region, over the picture. In a lane from 30 to 476, a
        // region of 0.25 to 0.75 leaves 141.5 to 364.5 bright.
        g.setColour (faded (fj.black, 184));
        g.fillRect (lf.getX(), lf.getY(), rs - lf.getX(), lf.getHeight());
        g.fillRect (re, lf.getY(), lf.getRight() - re, lf.getHeight());

        g.setColour (c);
        // Each region edge is a 2 px stem with 8 px bars at top and bottom. At the lane's ends the
        // bars stick out by 4 px, the same amount by which MorphLane::widenedContains widens the
        // lane.
        for (float e : { rs, re })
        {
            g.fillRect (e - 1.0f, lf.getY(), 2.0f, lf.getHeight());
            g.fillRect (e - 4.0f, lf.getY(), 8.0f, 2.0f);
            g.fillRect (e - 4.0f, lf.getBottom() - 2.0f, 8.0f, 2.0f);
        }

        const auto font = LookAndFeel::font (12.0f);
        // A sound without a sample rate shows 0.0 seconds rather than dividing by zero.
        const double seconds = sound->sampleRate > 0.0 ? (double) sound->samples.size() / sound->sampleRate : 0.0;
        // The key holds what the text is made from: the sound, and its length in tenths of a
        // second, which is as fine as the printed figure.
        const auto& label = laneLabels[(size_t) i].get ({ sound, juce::roundToInt (seconds * 10.0) },
                                                        [&] { return setApart (inCapitals (sound->name)) + "   " + juce::String (seconds, 1) + " S"; });
        // The box is 8 px wider than its text, 4 on each side, but leaves at least 3 px of lane at
        // either end. A longer name is cut inside it.
        const float boxW = std::min (font.getStringWidthFloat (label) + 8.0f, lf.getWidth() - 6.0f);
        g.setColour (faded (fj.black, 191));
        pen().fillRoundedRectangle (g, { lf.getX() + 3.0f, lf.getY() + 2.0f, boxW, 14.0f }, 2.0f);
        g.setColour (faded (fj.snow, 204));
        g.setFont (font);
        ui::drawCutText (g, label, juce::Rectangle<float> (lf.getX() + 7.0f, lf.getY() + 2.0f, std::max (boxW - 8.0f, 0.0f), 14.0f),
                         juce::Justification::centredLeft);

        if (gesture == Gesture::scrubSlot && dragSlot == i)
        {
            // The scrub position is rounded to a whole pixel, and position() clamps it, so the
            // line stays in the lane when the mouse leaves it.
            const float x = lf.getX() + lf.getWidth() * lane.position ((float) juce::roundToInt (scrubX));
            g.setColour (fj.frost);
            g.fillRect (x - 0.5f, lf.getY(), 1.0f, lf.getHeight());
        }

        if (f.spans)
        {
            // Both start outside the range 0 to 1, on the wrong side, so the first valid position
            // replaces both. If none is found, hi stays negative and no bar is drawn.
            float lo = 2.0f, hi = -1.0f;
            // Samples the hybrid's length at 21 moments, 0 to 1 in steps of 0.05. A negative
            // source position means the slot is silent at that moment and is left out.
            for (int k = 0; k <= 20; ++k)
            {
                const float pos = getMorphSourcePosition (f.settings, i, (float) k * 0.05f);
                if (pos >= 0.0f)
                {
                    lo = std::min (lo, pos);
                    hi = std::max (hi, pos);
                }
            }
            if (hi >= 0.0f)
            {
                g.setColour (faded (c, 140));
                // The bar covers the lowest to the highest position found: 0.2 to 0.6 in a 446 px
                // lane is 178.4 px, plus 1. The extra pixel keeps a span visible when both ends
                // coincide.
                g.fillRect (lf.getX() + lo * lf.getWidth(), lf.getBottom() - 3.0f, (hi - lo) * lf.getWidth() + 1.0f, 3.0f);
            }

            const float now = getMorphSourcePosition (f.settings, i, f.head);
            if (now < 0.0f)
            {
                g.setColour (fj.mist);
                g.setFont (LookAndFeel::font (11.0f));
                // The max keeps the width from going below zero in a very narrow lane.
                g.drawText (silentHere, l.getX(), l.getY(), std::max (l.getWidth(), 4) - 4, l.getHeight(), juce::Justification::bottomRight,
                            true);
            }
            else
            {
                // The slot's own playhead: the place in this source that the hybrid uses now,
                // which need not match the head's place along the hybrid.
                const float x = lf.getX() + now * lf.getWidth();
                g.setColour (faded (c, 64));
                g.fillRect (x - 3.0f, lf.getY(), 6.0f, lf.getHeight());
                g.setColour (fj.frost);
                g.fillRect (x - 0.75f, lf.getY(), 1.5f, lf.getHeight());
                g.setColour (c);
                pen().fillTriangle (g, { x - 4.0f, lf.getY() }, { x + 4.0f, lf.getY() }, { x, lf.getY() + 5.0f });
            }
        }

        const float v = f.shown[(size_t) i];
        const int percent = juce::roundToInt (v * 100.0f);
        // The threshold is half a percent, so a weight that rounds to 0% is written in the dim
        // colour and anything clearly above it in the bright one.
        g.setColour (v > 0.005f ? fj.snow : fj.mist);
        g.setFont (LookAndFeel::font (14.0f));
        g.drawText (weightTexts[(size_t) i].get (percent, [percent] { return juce::String (percent) + "%"; }), l.getRight() + 6, r.getY(), 40,
                    r.getHeight(), juce::Justification::centredLeft, true);
    }
}

// Painted in layers: the disc, the glows, the spokes, the dots on the spokes, the anchors' discs,
// then the two points. Each covers the inner ends of what came before, so a change of order shows
// at the anchors and at the points.
void MorphView::paintCircle (juce::Graphics& g, const PaintFrame& f)
{
    const auto& fj = fjord();
    const auto b = circleBox.toFloat();
    const auto& circle = f.circle;
    const float h2 = circle.halfSize;

    g.setColour (fj.black);
    pen().fillEllipse (g, b);
    g.setColour (fj.rim.brighter (0.3f));
    // Moved in by half a pixel so that the 1 px stroke lies inside the box.
    pen().drawEllipse (g, { b.getX() + 0.5f, b.getY() + 0.5f, std::max (b.getWidth() - 1.0f, 0.0f), std::max (b.getHeight() - 1.0f, 0.0f) },
                       1.0f);
    g.setColour (fj.well);
    // morphRadius is in plane units: times halfSize it becomes pixels, and doubled it is the
    // diameter that around() takes.
    pen().drawEllipse (g, around (circle.centre, 2.0f * morphRadius * h2), 1.0f);

    // The glows, blended into one layer that reaches as far as the largest
    // glow around any anchor.
    glows.prepare ({}, g.getInternalContext().getPhysicalPixelScaleFactor());
    // 0.95 is the largest glow radius used below, 0.45 + 0.5 at a weight of 1. If that formula
    // grows, this must grow with it or the outer glows are cut off at the layer's edge.
    glows.begin (g, juce::Rectangle<float> (2.0f * (morphRadius + 0.95f) * h2, 2.0f * (morphRadius + 0.95f) * h2).withCentre (circle.centre));
    std::array<juce::Point<float>, morphSlotCount> anchors;
    for (int i = 0; i < morphSlotCount; ++i)
    {
        // Stored before the test for a sound, because the discs and letters further down need the
        // anchors of empty slots too.
        anchors[(size_t) i] = circle.toView (getMorphAnchor (i));
        if (f.settings.slots[(size_t) i].sound == nullptr)
            continue;
        const float v = f.shown[(size_t) i];
        glows.glow (anchors[(size_t) i], (0.45f + 0.5f * v) * h2, faded (slotColour (i), 0.1f + 0.35f * v));
    }
    glows.draw (g);

    // The time point: where the hybrid is at the head's moment.
    if (f.others && f.curve != MorphCurve::fixed)
    {
        // This is the path the time point travels while the curve factor changes.
        g.setColour (faded (fj.frost, 76));
        dashedLine (g, anchors[0], f.p);
    }

    // The spokes, then their travelling dots blended into one layer over
    // them, then the anchors' discs.
    std::array<std::optional<MorphSpoke>, morphSlotCount> spokes;
    // A sounding slot gets a live spoke to the time point. A filled slot that is silent now, or
    // has no company, keeps a plain line to the chosen point if its point weight is above zero. An
    // empty slot gets a ring only.
    for (int i = 0; i < morphSlotCount; ++i)
    {
        const auto s = anchors[(size_t) i];
        const auto c = slotColour (i);
        const bool filled = f.settings.slots[(size_t) i].sound != nullptr;
        const float wi = f.w[(size_t) i];
        const float v = f.wt[(size_t) i];

        if (! (f.others && filled && v > 0.005f))
        {
            if (filled && wi > 0.0f)
            {
                g.setColour (faded (c, 0.7f * wi + 0.15f));
                pen().drawLine (g, { f.p, s }, 1.0f + 3.0f * wi);
            }
            else if (! filled)
            {
                g.setColour (fj.well);
                pen().drawEllipse (g, around (s, anchorDisc), 1.0f);
            }
            continue;
        }

        // The optional doubles as the mark for the next loop: a slot left empty here has no dots.
        spokes[(size_t) i] = getMorphSpoke (f.mode, i, v, f.weaveNow, animTime);
        g.setColour (faded (c, spokes[(size_t) i]->alpha));
        pen().drawLine (g, { f.q, s }, spokes[(size_t) i]->thickness);
    }

    dots.prepare (spokeDiameters(), g.getInternalContext().getPhysicalPixelScaleFactor());
    // The widest halo is 2.4 * 7.5 = 18 px, so it reaches 9 px from its centre and fits in this
    // margin.
    dots.begin (g, circleBox.toFloat().expanded (anchorDisc));
    for (int i = 0; i < morphSlotCount; ++i)
    {
        if (! spokes[(size_t) i].has_value())
            continue;
        const auto& spoke = *spokes[(size_t) i];
        const auto s = anchors[(size_t) i];
        const auto c = slotColour (i);
        // Sizes are rounded to a prepared disc, so a dot's size changes in quarter pixels as the
        // weight moves.
        const int step = spokeDotStep (spoke.dot);
        for (int k = 0; k < spoke.dots; ++k)
        {
            // The dots travel from the anchor to the time point and brighten on the way.
            const float u = std::fmod (animTime * spoke.speed + (float) k / (float) spoke.dots + 0.13f * (float) i, 1.0f);
            // u is 0 at the anchor and 1 at the time point. With 10 dots at speed 0.9, dot 3 of
            // slot 1 has 1.8 + 0.3 + 0.13 = 2.23 after 2 s, which wraps to 0.23. The slot's 0.13
            // keeps the spokes from pulsing in step.
            const auto d = s + (f.q - s) * u;
            // The halo sits in the second half of the table and goes first, so the brighter dot
            // lies on top of it.
            dots.disc (spokeDotSteps + step, d, faded (c, 0.18f * u));
            dots.disc (step, d, faded (c.brighter (0.3f), 0.5f * u + 0.5f));
        }
    }
    dots.draw (g);

    g.setFont (LookAndFeel::heading (11.0f));
    // Drawn after the spokes and dots so that the discs hide where these begin. The letter is
    // black on a filled disc and dim inside an empty ring.
    for (int i = 0; i < morphSlotCount; ++i)
    {
        if (f.settings.slots[(size_t) i].sound != nullptr)
        {
            g.setColour (slotColour (i));
            pen().fillEllipse (g, around (anchors[(size_t) i], anchorDisc));
        }
        g.setColour (f.settings.slots[(size_t) i].sound != nullptr ? fj.black : fj.mist);
        g.drawText (letterOf (i), around (anchors[(size_t) i], anchorDisc), juce::Justification::centred, false);
    }

    // The point and the time point.
    const float level = std::min (2.0f * shownLevel, 1.0f);
    // The size is a diameter halved, so the radius runs from 13 px in silence to 28 px. It is
    // largest from a shown level of 0.5 upwards, because the level is doubled and then capped.
    glow (g, pointGlow, f.q, (30.0f * level + 26.0f) / 2.0f, faded (f.mix, 0.2f * level + 0.25f));
    g.setColour (f.mix);
    pen().drawEllipse (g, around (f.p, 14.0f), 2.0f);
    g.setColour (fj.frost);
    pen().fillEllipse (g, around (f.p, 4.0f));
    // An exact comparison works here: getMorphTimePoint returns the point untouched when there are
    // no others or the curve is FIXED, so no second disc covers the first.
    if (f.q != f.p)
    {
        g.setColour (faded (f.mix, 89));
        pen().fillEllipse (g, around (f.q, 18.0f));
        g.setColour (faded (fj.frost, 230));
        pen().drawEllipse (g, around (f.q, 10.0f), 1.5f);
    }

    if (! f.others)
    {
        g.setColour (faded (fj.snow, 191));
        g.setFont (LookAndFeel::font (13.0f));
        g.drawFittedText (addASecond,
                          { (circleBox.getWidth() - 150) / 2 + circleBox.getX(), (circleBox.getHeight() - 60) / 2 + circleBox.getY(), 150, 60 },
                          juce::Justification::centred, 3);
    }
}

void MorphView::paintExplanations (juce::Graphics& g, const PaintFrame& f)
{
    const auto& fj = fjord();
    const auto boxes = getMorphExplanationBoxes (circleBox, modeButtons[0].getX(), getWidth());

    g.setColour (faded (fj.snow, 178));
    g.setFont (LookAndFeel::font (12.5f));
    g.drawFittedText (modeWords[(size_t) f.mode], boxes.mode, juce::Justification::topLeft, 5, 0.9f);
    g.drawFittedText (curveWords[(size_t) f.curve], boxes.curve, juce::Justification::topLeft, 4, 0.9f);
    g.drawFittedText (alignWords[(size_t) f.settings.align], boxes.align, juce::Justification::topLeft, 4, 0.9f);

    g.setColour (fj.mist);
    g.setFont (LookAndFeel::heading (10.0f));
    // The pairs refer to the strings at the top instead of copying them. Taking the bounds from
    // each row's first button keeps a label beside its row when the layout moves.
    const std::array<std::pair<const juce::String&, juce::Rectangle<int>>, 3> labels {
        { { modeLabel, modeButtons[0].getBounds() }, { overTimeLabel, curveButtons[0].getBounds() }, { alignLabel, alignButtons[0].getBounds() } }
    };
    // Squeezed rather than cut: "OVER TIME" is wider than its 72 px in the heading face.
    for (const auto& [text, button] : labels)
        g.drawFittedText (text, button.getX() - 74, button.getY(), 72, button.getHeight(), juce::Justification::centredLeft, 1, 0.7f);
}

// Three parts with different lifetimes: the header, whose text is cached by its state; the body,
// kept in a layer; and the moving marks, drawn on top in each paint so that they don't force the
// layer to be redrawn.
void MorphView::paintStrip (juce::Graphics& g, const PaintFrame& f)
{
    const auto& fj = fjord();
    const auto s = hybridStrip.toFloat();
    const auto& hybrid = processor.hybrid;

    // The header.
    g.setColour (f.mix);
    g.fillRect (s.getX(), s.getY() - 17.0f, 4.0f, 4.0f);
    g.setColour (faded (fj.snow, 204));
    g.setFont (LookAndFeel::heading (11.0f));
    g.drawText (hybridWord, hybridStrip.getX() + 10, hybridStrip.getY() - 24, 90, 18, juce::Justification::centredLeft, true);
    g.setColour (fj.mist);
    g.setFont (LookAndFeel::font (13.0f));
    // The key lists the three things the text depends on. A further condition in the text must be
    // added here as well, or the old line could stay on screen.
    const auto& state = hybridLine.get ({ hybrid.get(), f.inWall, f.others },
                                        [&]
                                        {
                                            return hybrid != nullptr ? inCapitals (hybrid->name)
                                                                           + (f.inWall ? "   (IN THE WALL)" : "   (WAITING: USE PUTS IT IN THE WALL)")
                                                   : f.others ? "MOVE THE POINT, LET GO: THE HYBRID IS MADE"
                                                              : "ADD A SECOND SOUND";
                                        });
    ui::drawCutText (g, state,
                     juce::Rectangle<int> (hybridStrip.getX() + 100, hybridStrip.getY() - 24,
                                           listenButton.getX() - hybridStrip.getX() - 110, 18)
                         .toFloat(),
                     juce::Justification::centredLeft);

    // The body shows only the prediction the timer makes, and comes from a
    // layer drawn again when the prediction is made again.
    const auto bodyArea = s.withTop (s.getY() - 5.0f).expanded (3.0f);
    // The area takes in the colour row above the strip and 3 px for strokes. Images compare by
    // their shared pixel data, so a new prediction must arrive as a new image; painting into the
    // old one would not be noticed.
    if (auto* layer = stripBody.redraw (g, bodyArea, previewImage != stripMadeFrom))
    {
        // Remembers the image the layer shows, which ends the redrawing until the next prediction.
        stripMadeFrom = previewImage;
        paintStripBody (*layer, f);
    }
    stripBody.draw (g);

    // Progress takes precedence over the playhead: the two are never drawn together.
    if (processor.morphRendering.load())
    {
        // Read once, so that the wash, its leading edge and the percentage agree while the render
        // thread moves on.
        const float p = processor.morphProgress.load();
        g.setColour (faded (fj.frost, 31));
        g.fillRect (s.getX(), s.getY(), p * s.getWidth(), s.getHeight());
        g.setColour (faded (fj.frost, 217));
        g.fillRect (s.getX() + p * s.getWidth() - 1.0f, s.getY(), 2.0f, s.getHeight());
        g.setColour (fj.mist);
        g.setFont (LookAndFeel::font (13.0f));
        const int percent = juce::roundToInt (p * 100.0f);
        g.drawText (renderLine.get (percent, [percent] { return "LAYING DOWN THE HYBRID  " + juce::String (percent) + "%"; }),
                    hybridStrip.getX(), hybridStrip.getBottom() + 3, 320, 16, juce::Justification::centredLeft, true);
    }
    else if (f.inWall)
    {
        // The head is shown here only when the hybrid is the root; a waiting hybrid has no
        // playhead in the strip.
        const float x = s.getX() + processor.engine.headPosition.load() * s.getWidth();
        g.setColour (faded (fj.ice, 64));
        g.fillRect (x - 3.0f, s.getY(), 6.0f, s.getHeight());
        g.setColour (fj.frost);
        g.fillRect (x - 0.5f, s.getY(), 1.0f, s.getHeight());
    }
}

// Draws the parts of the strip that stay still between predictions. Because the result is kept,
// nothing that follows the head or the clock belongs here, and a changed setting shows up only
// when the layer is drawn again.
void MorphView::paintStripBody (juce::Graphics& g, const PaintFrame& f)
{
    const auto& fj = fjord();
    const auto s = hybridStrip.toFloat();
    g.setColour (fj.black);
    g.fillRect (s);
    // Drawn once per prediction into the layer, so stretching it here costs no frame.
    if (previewImage.isValid())
    {
        // Needed again because the layer is a different Graphics from the one paint set up.
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImage (previewImage, s);
    }

    if (f.others)
        for (int k = 0; k < 96; ++k)
        {
            // Each of the 96 cells takes its colour from its middle, so the first stands for 0.5 /
            // 96 of the length and neither end is sampled exactly.
            const float t = ((float) k + 0.5f) / 96.0f;
            g.setColour (f.mode == MorphMode::weave
                             ? slotColour (getMorphWeaveSlotAt (f.settings, t))
                             : sumMorphSlotColours (getMorphEffectiveWeights (f.w, morphCurveFactor (f.curve, t)), false));
            // Half a pixel wider than its share, so neighbouring cells overlap and no seams show
            // at fractional widths. The row ends 1 px above the strip.
            g.fillRect (s.getX() + (float) k * s.getWidth() / 96.0f, s.getY() - 5.0f, s.getWidth() / 96.0f + 0.5f, 4.0f);
        }
    g.setColour (fj.rim);
    pen().drawRect (g, s, 1.0f);

    if (f.others)
    {
        // The level the others shape A by (CROSS), or A's pitch rides on (SWAP).
        if (f.mode == MorphMode::cross || f.mode == MorphMode::swap)
        {
            // CROSS shows A's own track in A's colour, SWAP the others' track in the mixed colour.
            const auto& track = f.mode == MorphMode::cross ? levelTracks[0] : othersTrack;
            const auto colour = f.mode == MorphMode::cross ? slotColour (0) : f.mix;
            linePath.clear();
            for (int k = 0; k < morphTrackLength; ++k)
            {
                // A level of 0 lies 4 px above the bottom and a level of 1 lies 6 px below the
                // top. Negative levels, which mark silence, are drawn as 0.
                const juce::Point<float> pt (s.getX() + ((float) k + 0.5f) * s.getWidth() / (float) morphTrackLength,
                                             s.getBottom() - 4.0f - std::max (track[(size_t) k], 0.0f) * (s.getHeight() - 10.0f));
                k == 0 ? linePath.startNewSubPath (pt) : linePath.lineTo (pt);
            }
            g.setColour (faded (colour, 64));
            // A wide faint stroke under a narrow bright one makes the line glow.
            pen().strokePath (g, linePath, { 5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
            g.setColour (colour.brighter (0.4f));
            pen().strokePath (g, linePath, { 1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
        }
        else if (f.mode == MorphMode::weave)
        {
            // No slot has the number -1, so the first cell always opens a stretch and gets its
            // letter.
            int previous = -1;
            g.setFont (LookAndFeel::heading (10.0f));
            // Looks for changes of slot at 240 places, so a divider is exact to 1/240 of the
            // width, about 4 px at 1000. A stretch shorter than that can be missed.
            for (int k = 0; k < 240; ++k)
            {
                const int n = getMorphWeaveSlotAt (f.settings, ((float) k + 0.5f) / 240.0f);
                if (n == previous)
                    continue;
                previous = n;
                const float x = s.getX() + (float) k * s.getWidth() / 240.0f;
                g.setColour (faded (fj.frost, 128));
                g.fillRect (x, s.getY(), 1.0f, s.getHeight());
                g.setColour (slotColour (n));
                g.drawText (letterOf (n), juce::Rectangle<float> (x + 3.0f, s.getY() + 2.0f, 14.0f, 12.0f),
                            juce::Justification::centredLeft, false);
            }
        }

        g.setColour (faded (fj.frost, 31));
        g.setFont (LookAndFeel::heading (22.0f));
        g.drawText (modeNames[(size_t) f.mode],
                    juce::Rectangle<float> (s.getX() + 10.0f, s.getY() + 6.0f, std::max (s.getWidth() - 20.0f, 0.0f),
                                            std::max (s.getHeight() - 12.0f, 0.0f)),
                    juce::Justification::topRight, true);

        // Where each source sounds along the hybrid, H lowest.
        float y = s.getBottom() - 6.0f;
        // Runs from the last slot up to A, stacking 3 px bars at a spacing of 4. Slots without a
        // sound are skipped before y moves, so they leave no empty row.
        for (int i = morphSlotCount - 1; i >= 0; --i)
        {
            if (f.settings.slots[(size_t) i].sound == nullptr)
                continue;
            const auto c = slotColour (i);
            for (int k = 0; k < morphTrackLength; ++k)
            {
                const float level = levelTracks[(size_t) i][(size_t) k];
                // A negative level means the source is silent in this cell, which stays a gap in
                // the bar.
                if (level < 0.0f)
                    continue;
                // The opacity starts at 0.35, so a quiet source can still be seen, and is full
                // from a level of 2/3.
                g.setColour (faded (c, 0.35f + 0.65f * std::min (1.5f * level, 1.0f)));
                g.fillRect (s.getX() + (float) k * s.getWidth() / (float) morphTrackLength, y,
                            s.getWidth() / (float) morphTrackLength + 0.5f, 3.0f);
            }
            y -= 4.0f;
        }
    }

    if (f.curve != MorphCurve::fixed)
    {
        linePath.clear();
        areaPath.clear();
        areaPath.startNewSubPath (s.getX(), s.getBottom());
        // One point every 4 px. If the width isn't a multiple of 4, the line stops short of the
        // right edge: at 998 the last point is at 996.
        for (int j = 0; j <= (int) s.getWidth(); j += 4)
        {
            // A factor of 1 lies 4 px below the top and a factor of 0 lies 4 px above the bottom,
            // so the stroke stays inside the frame.
            const juce::Point<float> pt (s.getX() + (float) j,
                                         s.getBottom() - 4.0f - morphCurveFactor (f.curve, (float) j / s.getWidth()) * (s.getHeight() - 8.0f));
            j == 0 ? linePath.startNewSubPath (pt) : linePath.lineTo (pt);
            areaPath.lineTo (pt);
        }
        // Drops straight down from the last point rather than from the strip's corner, which keeps
        // the filled area's right side vertical.
        areaPath.lineTo (linePath.getCurrentPosition().x, s.getBottom());
        areaPath.closeSubPath();
        g.setColour (faded (f.mix, 20));
        g.fillPath (areaPath);
        g.setColour (faded (fj.frost, 191));
        pen().strokePath (g, linePath, { 1.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt });
    }
}

void MorphView::paintSparks (juce::Graphics& g, const PaintFrame& f)
{
    juce::Rectangle<int> target;
    // Sparks belong to the sound that is the root: on the strip for the hybrid, in the first lane
    // for A. With another root the target stays empty and none are drawn.
    if (f.inWall)
        target = hybridStrip;
    else if (processor.root != nullptr && slotSound (0) == processor.root)
        target = laneRects[0];
    if (target.isEmpty() || sparks.isEmpty())
        return;

    // A spark: a halo of 2.2 z in the point's colour at a quarter, a frost
    // core of 0.6 z at 0.85, both fading with its life.
    sparkDiscs.prepare (sparkDiameters(), g.getInternalContext().getPhysicalPixelScaleFactor());
    // The margin lets halos and risen sparks pass the edge of a lane that is only 34 px high.
    sparkDiscs.begin (g, target.expanded (sparkMargin).toFloat());
    for (const auto& spark : sparks)
    {
        const float life = std::clamp (1.0f - spark.age / sparkLife, 0.0f, 1.0f);
        // A gain of 0.5 gives 0.75 * 6 + 2 = 6.5 px, which is step 18. From a gain of 2/3 the size
        // stays at 8 px, the last step.
        const float size = std::min (1.5f * spark.gain, 1.0f) * 6.0f + 2.0f;
        const int step = std::clamp (juce::roundToInt ((size - 2.0f) * 4.0f), 0, sparkSteps - 1);
        const auto centre = getMorphSparkCentre (target, hybridStrip.getHeight(), spark.position, spark.pitch, spark.age);
        // Halo first, so the frost core is not tinted by it.
        sparkDiscs.disc (step, centre, faded (f.mix, 0.25f * life));
        sparkDiscs.disc (sparkSteps + step, centre, faded (fjord().frost, 0.85f * life));
    }
    sparkDiscs.draw (g);
}

void MorphView::paintDragZone (juce::Graphics& g, const PaintFrame& f)
{
    // Without a hybrid there is nothing to drag out, so the zone stays blank.
    if (processor.hybrid == nullptr)
        return;

    const auto& fj = fjord();
    const auto z = dragZone.toFloat();
    g.setColour (hoverDrag ? faded (f.mix, 64) : fj.black);
    pen().fillRoundedRectangle (g, z, 3.0f);

    const auto edge = hoverDrag ? f.mix : fj.rim.brighter (0.4f);
    g.setColour (edge);
    pen().drawRoundedRectangle (g, { z.getX() + 0.5f, z.getY() + 0.5f, std::max (z.getWidth() - 1.0f, 0.0f), std::max (z.getHeight() - 1.0f, 0.0f) },
                                3.0f, 1.0f);
    // Three short bars form a grip at the left; the text starts 7 px to the right of them.
    for (float dy : { 7.0f, 11.0f, 15.0f })
        g.fillRect (z.getX() + 9.0f, z.getY() + dy, 10.0f, 1.5f);

    g.setColour (hoverDrag ? fj.snow : fj.mist.brighter (0.3f));
    g.setFont (LookAndFeel::font (13.0f));
    g.drawText (dragOutWords, dragZone.getX() + 26, dragZone.getY(), dragZone.getWidth() - 26, dragZone.getHeight(),
                juce::Justification::centredLeft, true);
}
} // namespace vell::brisanca::ui
