/*
 * Draws a four-stage envelope as a filled, stroked curve with a meter of sixteen voice levels
 * beside it, and decides whether a new picture is due. pictureChanged reduces the stages and the
 * levels to what can be seen and compares that with the last result; paint builds the curve from
 * the same `values` and reads the levels afresh. The shading under the curve is kept in a layer
 * and filled again only when the stages or the size change, while the stroke, letters and meter
 * marks are drawn on each paint.
 */
#include "ui/views/EnvelopeView.h"

#include "engine/BrisancaEngine.h"
#include "processor/VellBrisancaProcessor.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/views/Aurora.h"
#include "ui/views/PlayerGeometry.h"

#include <algorithm>

namespace vell::brisanca::ui
{
namespace
{
    const juce::String stageLetters[] { "A", "D", "S", "R" };
} // namespace

EnvelopeView::EnvelopeView (VellBrisancaProcessor& owner) : PlayerViewBase (owner) {}

EnvelopeView::~EnvelopeView() = default;

bool EnvelopeView::pictureChanged()
{
    const std::array<float, 4> stages { values[P::attack], values[P::decay], values[P::sustain], values[P::release] };
    // The meter is H - 16 pixels tall, like `hc` in paint. At a height of 116 that makes 400
    // steps, so a level of 0.5 becomes mark 200.
    const float quarterPixels = 4.0f * std::max ((float) getHeight() - 16.0f, 0.0f);
    std::array<int, 16> marks {};
    for (size_t i = 0; i < marks.size(); ++i)
    {
        const float v = juce::jlimit (0.0f, 1.0f, processor.engine.voiceLevels[i].load (std::memory_order_relaxed));
        // The 0.002 limit has to match the one in paint, or a mark could appear or vanish there
        // without being noticed here.
        marks[i] = v < 0.002f ? -1 : juce::roundToInt (v * quarterPixels);
    }
    if (stages == shownStages && marks == shownMarks)
        return false;
    shownStages = stages;
    shownMarks = marks;
    return true;
}

void EnvelopeView::paint (juce::Graphics& g)
{
    const auto& f = fjord();
    const float W = (float) getWidth();
    const float H = (float) getHeight();
    auto& pen = Pen::ofThisThread();
    g.setColour (f.black);
    pen.fillRoundedRectangle (g, getLocalBounds().toFloat(), 3.0f);

    const float m = std::min (W, 34.0f);
    const float meterX = W - m + 6.0f;
    const float mw = std::max (m - 12.0f, 0.0f);
    const float hc = std::max (H - 16.0f, 0.0f);
    const float width = std::max (W - m - 20.0f, 0.0f);
    const float yb = H - 8.0f;
    const auto e = envelopeShape (values[P::attack], values[P::decay], values[P::sustain], values[P::release], width, yb);

    // Both paths get the same outline, but only `area` is closed along the baseline, so the stroke
    // of `curve` leaves the bottom edge free.
    for (auto* path : { &curve, &area })
    {
        path->clear();
        path->startNewSubPath (10.0f, yb);
        path->lineTo (e.x1, 8.0f);
        path->quadraticTo ((e.x1 + e.x2) / 2.0f, e.sustainY, e.x2, e.sustainY);
        path->lineTo (e.x3, e.sustainY);
        path->quadraticTo ((e.x3 + e.x4) / 2.0f, yb, e.x4, yb);
    }
    area.lineTo (10.0f, yb);
    area.closeSubPath();

    const std::array<float, 6> shape { values[P::attack], values[P::decay], values[P::sustain], values[P::release], W, H };
    if (auto* layer = shading.redraw (g, getLocalBounds().toFloat(), shape != shadedFor))
    {
        layer->setGradientFill (juce::ColourGradient (f.mint.withAlpha ((juce::uint8) 0x47), 10.0f, 8.0f,
                                                      f.mint.withAlpha ((juce::uint8) 0x05), 10.0f, yb, false));
        layer->fillPath (area);
        // Stored only after the fill, so it always names the shape that the layer really holds.
        shadedFor = shape;
    }
    shading.drawLeavingBlack (g);
    g.setColour (f.mint);
    line.draw (g, curve, juce::PathStrokeType (1.6f));

    g.setColour (f.mist);
    const auto font = LookAndFeel::heading (9.0f);
    const float centres[] { (10.0f + e.x1) / 2.0f, (e.x1 + e.x2) / 2.0f, (e.x2 + e.x3) / 2.0f, (e.x3 + e.x4) / 2.0f };
    for (size_t i = 0; i < letters.size(); ++i)
        letters[i].draw (g, stageLetters[i], font, { centres[i] - 8.0f, yb - 12.0f, 16.0f, 12.0f }, juce::Justification::centred, false);

    for (int i = 0; i < 16; ++i)
    {
        const float v = juce::jlimit (0.0f, 1.0f, processor.engine.voiceLevels[i].load (std::memory_order_relaxed));
        if (v < 0.002f)
            continue;
        g.setColour (auroraRamp (0.11 * i + 0.1).withAlpha (0.4f + 0.6f * v));
        // Voices share four columns by i % 4. With mw at 22 a column is 5.5 wide and its mark 4.5,
        // which leaves a pixel between neighbours.
        g.fillRect (meterX + (float) (i % 4) * mw / 4.0f, yb - v * hc, mw / 4.0f - 1.0f, 2.0f);
    }
    g.setColour (f.rim);
    pen.drawRect (g, { W - m + 4.0f, 6.0f, mw + 4.0f, hc + 4.0f }, 1.0f);
}
} // namespace vell::brisanca::ui
