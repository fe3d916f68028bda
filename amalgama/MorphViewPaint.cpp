// The AMALGAMA view's painting: from the processor's morph members and the
// caches the timer keeps. Paint only reads.

#include "amalgama/MorphView.h"

#include "engine/BrisancaEngine.h"
#include "processor/VellBrisancaProcessor.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Skin.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca::ui
{
namespace
{
constexpr float dashes[] { 3.0f, 4.0f };
constexpr float anchorDisc = 20.0f;

// The explanation of each word of the three rows.
const std::array<const char*, 4> modeWords { "BLEND\nevery sound at once, each by its share",
                                             "CROSS\nA's rhythm and shape, cut out of the others' tone",
                                             "SWAP\nA's pitch and grain inside the others' body",
                                             "WEAVE\nstretches of each sound in turn" };
const std::array<const char*, 5> curveWords { "FIXED\nthe same mix all the way", "RISE\nA at the start, the point at the end",
                                              "FALL\nthe point at the start, A at the end", "ARC\nthere and back",
                                              "WAVE\nthere and back, twice" };
const std::array<const char*, 3> alignWords { "STRETCH\nevery sound over the same length",
                                              "ATTACK\nreal speed, first hits lined up",
                                              "REAL\nreal speed, from their starts" };

juce::Colour faded (juce::Colour c, float fraction)
{
    return c.withAlpha ((juce::uint8) juce::roundToInt (std::clamp (fraction, 0.0f, 1.0f) * 255.0f));
}

juce::Colour faded (juce::Colour c, int alpha)
{
    return c.withAlpha ((juce::uint8) alpha);
}

void dashedLine (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to)
{
    if (from.getDistanceFrom (to) >= 0.1f)
        g.drawDashedLine ({ from, to }, dashes, 2, 1.0f);
}

juce::Rectangle<float> around (juce::Point<float> centre, float diameter)
{
    return juce::Rectangle<float> (diameter, diameter).withCentre (centre);
}

void glow (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour)
{
    g.setGradientFill (juce::ColourGradient (colour, centre, colour.withAlpha ((juce::uint8) 0),
                                             centre.translated (radius, 0.0f), true));
    g.fillEllipse (around (centre, 2.0f * radius));
}
} // namespace

// Values worked out once per paint.
struct MorphView::PaintFrame
{
    MorphSettings settings;
    MorphSlotValues w {}, wt {}, shown {}; // point weights, time weights, what rows and spokes show
    bool others = false, inWall = false, spans = false;
    float head = 0.0f, factor = 1.0f;
    int mode = 0, curve = 0, weaveNow = -1;
    juce::Colour mix;
    MorphCircle circle { {} };
    juce::Point<float> p, q;
};

void MorphView::paint (juce::Graphics& g)
{
    PaintFrame f;
    f.settings = shownSettings();
    f.w = getMorphWeights (f.settings);
    f.mode = f.settings.mode;
    f.curve = f.settings.curve;

    f.others = othersPresent();
    f.inWall = processor.hybrid != nullptr && processor.hybrid == processor.root;
    f.spans = processor.hybrid != nullptr && ! processor.morphRendering.load() && f.others;

    f.head = std::clamp (processor.engine.headPosition.load(), 0.0f, 1.0f);
    f.factor = morphCurveFactor (f.curve, f.head);
    f.wt = getMorphEffectiveWeights (f.w, f.factor);
    f.shown = f.others ? f.wt : f.w;
    f.weaveNow = f.mode == MorphMode::weave ? getMorphWeaveSlotAt (f.settings, f.head) : -1;
    f.mix = sumMorphSlotColours (f.w, true);

    f.circle = circle();
    f.p = f.circle.toView (shownPoint);
    f.q = getMorphTimePoint (f.circle, f.p, f.others, f.curve, f.factor);

    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.fillAll (fjord().deep);

    paintRows (g, f);
    paintCircle (g, f);
    paintExplanations (g, f);
    paintStrip (g, f);
    paintSparks (g, f);
    paintDragZone (g, f);
}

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

        if (sound == nullptr)
        {
            g.setColour (faded (fj.mist, 140));
            dashedLine (g, lf.getBottomLeft(), lf.getBottomRight());
            g.setFont (LookAndFeel::font (13.0f));
            g.drawText ("DROP A SOUND  /  CLICK TO LOAD", l, juce::Justification::centred, true);
            continue;
        }

        if (laneImages[(size_t) i].isValid())
            g.drawImage (laneImages[(size_t) i], lf);

        const MorphLane lane { l };
        const float rs = lane.edge (f.settings.slots[(size_t) i].start);
        const float re = lane.edge (f.settings.slots[(size_t) i].end);
        g.setColour (faded (fj.black, 184));
        g.fillRect (lf.getX(), lf.getY(), rs - lf.getX(), lf.getHeight());
        g.fillRect (re, lf.getY(), lf.getRight() - re, lf.getHeight());

        g.setColour (c);
        for (float e : { rs, re })
        {
            g.fillRect (e - 1.0f, lf.getY(), 2.0f, lf.getHeight());
            g.fillRect (e - 4.0f, lf.getY(), 8.0f, 2.0f);
            g.fillRect (e - 4.0f, lf.getBottom() - 2.0f, 8.0f, 2.0f);
        }

        const auto font = LookAndFeel::font (12.0f);
        const auto label = sound->name.toUpperCase() + "   "
                           + juce::String (sound->sampleRate > 0.0 ? (double) sound->samples.size() / sound->sampleRate : 0.0, 1)
                           + " S";
        const float boxW = std::min (font.getStringWidthFloat (label) + 8.0f, lf.getWidth() - 6.0f);
        g.setColour (faded (fj.black, 191));
        g.fillRoundedRectangle (lf.getX() + 3.0f, lf.getY() + 2.0f, boxW, 14.0f, 2.0f);
        g.setColour (faded (fj.snow, 204));
        g.setFont (font);
        g.drawText (label, juce::Rectangle<float> (lf.getX() + 7.0f, lf.getY() + 2.0f, std::max (boxW - 8.0f, 0.0f), 14.0f),
                    juce::Justification::centredLeft, true);

        if (gesture == Gesture::scrubSlot && dragSlot == i)
        {
            const float x = lf.getX() + lf.getWidth() * lane.position ((float) juce::roundToInt (scrubX));
            g.setColour (fj.frost);
            g.fillRect (x - 0.5f, lf.getY(), 1.0f, lf.getHeight());
        }

        if (f.spans)
        {
            float lo = 2.0f, hi = -1.0f;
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
                g.fillRect (lf.getX() + lo * lf.getWidth(), lf.getBottom() - 3.0f, (hi - lo) * lf.getWidth() + 1.0f, 3.0f);
            }

            const float now = getMorphSourcePosition (f.settings, i, f.head);
            if (now < 0.0f)
            {
                g.setColour (fj.mist);
                g.setFont (LookAndFeel::font (11.0f));
                g.drawText ("SILENT HERE", l.getX(), l.getY(), std::max (l.getWidth(), 4) - 4, l.getHeight(),
                            juce::Justification::bottomRight, true);
            }
            else
            {
                const float x = lf.getX() + now * lf.getWidth();
                g.setColour (faded (c, 64));
                g.fillRect (x - 3.0f, lf.getY(), 6.0f, lf.getHeight());
                g.setColour (fj.frost);
                g.fillRect (x - 0.75f, lf.getY(), 1.5f, lf.getHeight());
                juce::Path marker;
                marker.addTriangle (x - 4.0f, lf.getY(), x + 4.0f, lf.getY(), x, lf.getY() + 5.0f);
                g.setColour (c);
                g.fillPath (marker);
            }
        }

        const float v = f.shown[(size_t) i];
        g.setColour (v > 0.005f ? fj.snow : fj.mist);
        g.setFont (LookAndFeel::font (14.0f));
        g.drawText (juce::String (juce::roundToInt (v * 100.0f)) + "%", l.getRight() + 6, r.getY(), 40, r.getHeight(),
                    juce::Justification::centredLeft, true);
    }
}

void MorphView::paintCircle (juce::Graphics& g, const PaintFrame& f)
{
    const auto& fj = fjord();
    const auto b = circleBox.toFloat();
    const auto& circle = f.circle;
    const float h2 = circle.halfSize;

    g.setColour (fj.black);
    g.fillEllipse (b);
    g.setColour (fj.rim.brighter (0.3f));
    g.drawEllipse (b.getX() + 0.5f, b.getY() + 0.5f, std::max (b.getWidth() - 1.0f, 0.0f),
                   std::max (b.getHeight() - 1.0f, 0.0f), 1.0f);
    g.setColour (fj.well);
    g.drawEllipse (around (circle.centre, 2.0f * morphRadius * h2), 1.0f);

    std::array<juce::Point<float>, morphSlotCount> anchors;
    for (int i = 0; i < morphSlotCount; ++i)
    {
        anchors[(size_t) i] = circle.toView (getMorphAnchor (i));
        if (f.settings.slots[(size_t) i].sound == nullptr)
            continue;
        const float v = f.shown[(size_t) i];
        glow (g, anchors[(size_t) i], (0.45f + 0.5f * v) * h2, faded (slotColour (i), 0.1f + 0.35f * v));
    }

    // The time point: where the hybrid is at the head's moment.
    if (f.others && f.curve != MorphCurve::fixed)
    {
        g.setColour (faded (fj.frost, 76));
        dashedLine (g, anchors[0], f.p);
    }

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
                g.drawLine ({ f.p, s }, 1.0f + 3.0f * wi);
            }
            else if (! filled)
            {
                g.setColour (fj.well);
                g.drawEllipse (around (s, anchorDisc), 1.0f);
            }
            continue;
        }

        const auto spoke = getMorphSpoke (f.mode, i, v, f.weaveNow, animTime);
        g.setColour (faded (c, spoke.alpha));
        g.drawLine ({ f.q, s }, spoke.thickness);
        for (int k = 0; k < spoke.dots; ++k)
        {
            // The dots travel from the anchor to the time point and brighten on the way.
            const float u = std::fmod (animTime * spoke.speed + (float) k / (float) spoke.dots + 0.13f * (float) i, 1.0f);
            const auto d = s + (f.q - s) * u;
            g.setColour (faded (c, 0.18f * u));
            g.fillEllipse (around (d, 2.4f * spoke.dot));
            g.setColour (faded (c.brighter (0.3f), 0.5f * u + 0.5f));
            g.fillEllipse (around (d, spoke.dot));
        }
    }

    g.setFont (LookAndFeel::heading (11.0f));
    for (int i = 0; i < morphSlotCount; ++i)
    {
        const auto s = anchors[(size_t) i];
        const bool filled = f.settings.slots[(size_t) i].sound != nullptr;
        if (filled)
        {
            g.setColour (slotColour (i));
            g.fillEllipse (around (s, anchorDisc));
        }
        g.setColour (filled ? fj.black : fj.mist);
        g.drawText (letterOf (i), around (s, anchorDisc), juce::Justification::centred, false);
    }

    // The point and the time point.
    const float level = std::min (2.0f * shownLevel, 1.0f);
    glow (g, f.q, (30.0f * level + 26.0f) / 2.0f, faded (f.mix, 0.2f * level + 0.25f));
    g.setColour (f.mix);
    g.drawEllipse (around (f.p, 14.0f), 2.0f);
    g.setColour (fj.frost);
    g.fillEllipse (around (f.p, 4.0f));
    if (f.q != f.p)
    {
        g.setColour (faded (f.mix, 89));
        g.fillEllipse (around (f.q, 18.0f));
        g.setColour (faded (fj.frost, 230));
        g.drawEllipse (around (f.q, 10.0f), 1.5f);
    }

    if (! f.others)
    {
        g.setColour (faded (fj.snow, 191));
        g.setFont (LookAndFeel::font (13.0f));
        g.drawFittedText ("ADD A SECOND SOUND\n(drop one on B, click B,\nor SHIFT-drag the SHORE)",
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
    const std::array<std::pair<const char*, juce::Rectangle<int>>, 3> labels {
        { { "MODE", modeButtons[0].getBounds() }, { "OVER TIME", curveButtons[0].getBounds() }, { "ALIGN", alignButtons[0].getBounds() } }
    };
    // Squeezed rather than cut: "OVER TIME" is wider than its 72 px in the heading face.
    for (const auto& [text, button] : labels)
        g.drawFittedText (text, button.getX() - 74, button.getY(), 72, button.getHeight(), juce::Justification::centredLeft, 1, 0.7f);
}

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
    g.drawText ("HYBRID", hybridStrip.getX() + 10, hybridStrip.getY() - 24, 90, 18, juce::Justification::centredLeft, true);
    g.setColour (fj.mist);
    g.setFont (LookAndFeel::font (13.0f));
    const juce::String state = hybrid != nullptr ? hybrid->name.toUpperCase()
                                                       + (f.inWall ? "   (IN THE WALL)" : "   (WAITING: USE PUTS IT IN THE WALL)")
                               : f.others ? "MOVE THE POINT, LET GO: THE HYBRID IS MADE"
                                          : "ADD A SECOND SOUND";
    g.drawText (state, hybridStrip.getX() + 100, hybridStrip.getY() - 24, listenButton.getX() - hybridStrip.getX() - 110, 18,
                juce::Justification::centredLeft, true);

    // The body.
    g.setColour (fj.black);
    g.fillRect (s);
    if (previewImage.isValid())
        g.drawImage (previewImage, s);

    if (f.others)
        for (int k = 0; k < 96; ++k)
        {
            const float t = ((float) k + 0.5f) / 96.0f;
            g.setColour (f.mode == MorphMode::weave
                             ? slotColour (getMorphWeaveSlotAt (f.settings, t))
                             : sumMorphSlotColours (getMorphEffectiveWeights (f.w, morphCurveFactor (f.curve, t)), false));
            g.fillRect (s.getX() + (float) k * s.getWidth() / 96.0f, s.getY() - 5.0f, s.getWidth() / 96.0f + 0.5f, 4.0f);
        }
    g.setColour (fj.rim);
    g.drawRect (s, 1.0f);

    if (f.others)
    {
        // The level the others shape A by (CROSS), or A's pitch rides on (SWAP).
        if (f.mode == MorphMode::cross || f.mode == MorphMode::swap)
        {
            const auto& track = f.mode == MorphMode::cross ? levelTracks[0] : othersTrack;
            const auto colour = f.mode == MorphMode::cross ? slotColour (0) : f.mix;
            linePath.clear();
            for (int k = 0; k < morphTrackLength; ++k)
            {
                const juce::Point<float> pt (s.getX() + ((float) k + 0.5f) * s.getWidth() / (float) morphTrackLength,
                                             s.getBottom() - 4.0f - std::max (track[(size_t) k], 0.0f) * (s.getHeight() - 10.0f));
                k == 0 ? linePath.startNewSubPath (pt) : linePath.lineTo (pt);
            }
            g.setColour (faded (colour, 64));
            g.strokePath (linePath, { 5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
            g.setColour (colour.brighter (0.4f));
            g.strokePath (linePath, { 1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
        }
        else if (f.mode == MorphMode::weave)
        {
            int previous = -1;
            g.setFont (LookAndFeel::heading (10.0f));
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
        g.drawText (morphModeNames[(size_t) f.mode],
                    juce::Rectangle<float> (s.getX() + 10.0f, s.getY() + 6.0f, std::max (s.getWidth() - 20.0f, 0.0f),
                                            std::max (s.getHeight() - 12.0f, 0.0f)),
                    juce::Justification::topRight, true);

        // Where each source sounds along the hybrid, H lowest.
        float y = s.getBottom() - 6.0f;
        for (int i = morphSlotCount - 1; i >= 0; --i)
        {
            if (f.settings.slots[(size_t) i].sound == nullptr)
                continue;
            const auto c = slotColour (i);
            for (int k = 0; k < morphTrackLength; ++k)
            {
                const float level = levelTracks[(size_t) i][(size_t) k];
                if (level < 0.0f)
                    continue;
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
        for (int j = 0; j <= (int) s.getWidth(); j += 4)
        {
            const juce::Point<float> pt (s.getX() + (float) j,
                                         s.getBottom() - 4.0f - morphCurveFactor (f.curve, (float) j / s.getWidth()) * (s.getHeight() - 8.0f));
            j == 0 ? linePath.startNewSubPath (pt) : linePath.lineTo (pt);
            areaPath.lineTo (pt);
        }
        areaPath.lineTo (linePath.getCurrentPosition().x, s.getBottom());
        areaPath.closeSubPath();
        g.setColour (faded (f.mix, 20));
        g.fillPath (areaPath);
        g.setColour (faded (fj.frost, 191));
        g.strokePath (linePath, { 1.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt });
    }

    if (processor.morphRendering.load())
    {
        const float p = processor.morphProgress.load();
        g.setColour (faded (fj.frost, 31));
        g.fillRect (s.getX(), s.getY(), p * s.getWidth(), s.getHeight());
        g.setColour (faded (fj.frost, 217));
        g.fillRect (s.getX() + p * s.getWidth() - 1.0f, s.getY(), 2.0f, s.getHeight());
        g.setColour (fj.mist);
        g.setFont (LookAndFeel::font (13.0f));
        g.drawText ("LAYING DOWN THE HYBRID  " + juce::String (juce::roundToInt (p * 100.0f)) + "%",
                    hybridStrip.getX(), hybridStrip.getBottom() + 3, 320, 16, juce::Justification::centredLeft, true);
    }
    else if (f.inWall)
    {
        const float x = s.getX() + processor.engine.headPosition.load() * s.getWidth();
        g.setColour (faded (fj.ice, 64));
        g.fillRect (x - 3.0f, s.getY(), 6.0f, s.getHeight());
        g.setColour (fj.frost);
        g.fillRect (x - 0.5f, s.getY(), 1.0f, s.getHeight());
    }
}

void MorphView::paintSparks (juce::Graphics& g, const PaintFrame& f)
{
    juce::Rectangle<int> target;
    if (f.inWall)
        target = hybridStrip;
    else if (processor.root != nullptr && slotSound (0) == processor.root)
        target = laneRects[0];
    if (target.isEmpty() || sparks.isEmpty() || sparkSprites[0].isNull())
        return;

    // The sprites are blended into one layer, drawn once: no path or clip per spark.
    const auto margin = target.expanded (sparkMargin);
    const juce::Rectangle<int> area (margin.getX(), margin.getY(), std::min (margin.getWidth(), sparkLayer.getWidth()),
                                     std::min (margin.getHeight(), sparkLayer.getHeight()));
    juce::Image::BitmapData layer (sparkLayer, 0, 0, area.getWidth(), area.getHeight(), juce::Image::BitmapData::readWrite);
    for (int y = 0; y < area.getHeight(); ++y)
        std::fill_n (layer.getLinePointer (y), (size_t) (area.getWidth() * layer.pixelStride), (juce::uint8) 0);

    for (const auto& spark : sparks)
    {
        const float size = std::min (1.5f * spark.gain, 1.0f) * 6.0f + 2.0f;
        const auto& sprite = sparkSprites[(size_t) std::clamp (juce::roundToInt ((size - 2.0f) * 2.0f), 0, sparkSizes - 1)];
        const juce::Image::BitmapData pixels (sprite, juce::Image::BitmapData::readOnly);
        const auto c = getMorphSparkCentre (target, hybridStrip.getHeight(), spark.position, spark.pitch, spark.age);
        const int x0 = juce::roundToInt (c.x) - sprite.getWidth() / 2 - area.getX();
        const int y0 = juce::roundToInt (c.y) - sprite.getHeight() / 2 - area.getY();
        const auto alpha = (juce::uint32) juce::roundToInt (std::clamp (1.0f - spark.age / sparkLife, 0.0f, 1.0f) * 255.0f);

        for (int y = std::max (0, -y0); y < sprite.getHeight() && y0 + y < area.getHeight(); ++y)
            for (int x = std::max (0, -x0); x < sprite.getWidth() && x0 + x < area.getWidth(); ++x)
                reinterpret_cast<juce::PixelARGB*> (layer.getPixelPointer (x0 + x, y0 + y))
                    ->blend (*reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y)), alpha);
    }
    g.drawImage (sparkLayer, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0, area.getWidth(), area.getHeight());
}

void MorphView::rebuildSparkSprites (juce::Colour mix)
{
    // A spark of size z: a halo of 2.2 z in the point's colour at a quarter,
    // a frost core of 0.6 z at 0.85; its life fades both alike.
    constexpr int side = 20;
    const juce::Point<float> centre (side / 2, side / 2);
    for (int k = 0; k < sparkSizes; ++k)
    {
        const float z = 2.0f + 0.5f * (float) k;
        juce::Image sprite (juce::Image::ARGB, side, side, true);
        juce::Graphics g (sprite);
        g.setColour (faded (mix, 0.25f));
        g.fillEllipse (around (centre, 2.2f * z));
        g.setColour (faded (fjord().frost, 0.85f));
        g.fillEllipse (around (centre, 0.6f * z));
        sparkSprites[(size_t) k] = sprite;
    }
    spriteColour = mix;
}

void MorphView::paintDragZone (juce::Graphics& g, const PaintFrame& f)
{
    if (processor.hybrid == nullptr)
        return;

    const auto& fj = fjord();
    const auto z = dragZone.toFloat();
    g.setColour (hoverDrag ? faded (f.mix, 64) : fj.black);
    g.fillRoundedRectangle (z, 3.0f);

    const auto edge = hoverDrag ? f.mix : fj.rim.brighter (0.4f);
    g.setColour (edge);
    g.drawRoundedRectangle (z.getX() + 0.5f, z.getY() + 0.5f, std::max (z.getWidth() - 1.0f, 0.0f),
                            std::max (z.getHeight() - 1.0f, 0.0f), 3.0f, 1.0f);
    for (float dy : { 7.0f, 11.0f, 15.0f })
        g.fillRect (z.getX() + 9.0f, z.getY() + dy, 10.0f, 1.5f);

    g.setColour (hoverDrag ? fj.snow : fj.mist.brighter (0.3f));
    g.setFont (LookAndFeel::font (13.0f));
    g.drawText ("DRAG INTO THE DAW", dragZone.getX() + 26, dragZone.getY(), dragZone.getWidth() - 26, dragZone.getHeight(),
                juce::Justification::centredLeft, true);
}
} // namespace vell::brisanca::ui
