// What each kind of effect scope draws: waves and before/after spectra for the
// inserts, taps and a loudness history for ECHO, the reverb's decay for SPACE,
// meters, tape curve and tilt for MASTER, and the VOCODER's band levels.

#include "engine/BrisancaEngine.h"
#include "processor/VellBrisancaProcessor.h"
#include "ui/kit/Legible.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/views/Aurora.h"
#include "ui/views/FxScope.h"
#include "ui/views/Pen.h"
#include "ui/views/ViewSupport.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca::ui
{
namespace
{
    using juce::Rectangle;

    // The fixed words, made once: a string made from a literal allocates.
    const juce::String nowWord ("NOW"), inOut ("IN / OUT"), meters ("IN  OUT  GLUE"), tapeWord ("TAPE");

    Pen& pen() { return Pen::ofThisThread(); }

    // The cast picks the overload that takes alpha as 0..255; the float overload expects 0..1.
    juce::Colour withAlphaByte (juce::Colour c, int alpha) { return c.withAlpha ((juce::uint8) alpha); }

    // Divides each channel's distance from white by `factor`: with a factor of 2, a channel of 155
    // becomes 255 - 100 / 2 = 205. The factor must be at least 1, since a smaller one can push a
    // channel below zero, which the cast can't hold.
    juce::Colour lightened (juce::Colour c, float factor)
    {
        auto up = [factor] (juce::uint8 v) { return (juce::uint8) (255.0f - (255.0f - (float) v) / factor); };
        return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
    }
} // namespace

void FxScope::panel (juce::Graphics& g, Rectangle<float> r, int rim)
{
    const auto& f = fjord();
    g.setColour (f.black);
    pen().fillRoundedRectangle (g, r, 3.0f);
    g.setColour (f.rim);
    // The half pixel inset keeps the one pixel stroke inside the filled panel. `rim` must be 0..2,
    // and panels in the same picture need different ones, as each slot keeps one outline.
    rims[(size_t) rim].drawRoundedRectangle (
        g, { r.getX() + 0.5f, r.getY() + 0.5f, std::max (r.getWidth() - 1.0f, 0.0f), std::max (r.getHeight() - 1.0f, 0.0f) }, 3.0f, 1.0f);
}

void FxScope::caption (juce::Graphics& g, Rectangle<float> r, const juce::String& text, juce::Justification justification, int index)
{
    static const auto ink = legible::reach (fjord().mist, fjord().deep, 5.0f);
    const auto font = LookAndFeel::font (11.5f);
    const float tw = font.getStringWidthFloat (text);
    const float th = font.getHeight() + 1.0f;
    const Rectangle<float> t (r.getX() + 5.0f, r.getY() + 2.0f, std::max (r.getWidth() - 10.0f, 0.0f), std::max (r.getHeight() - 4.0f, 0.0f));
    // Three pixels of box on either side of the text, cut to the text area when the caption is too
    // long. Text 40 wide gets a box of 46 that starts 3 to its left.
    const float bw = std::min (tw + 6.0f, t.getWidth());
    const float bx = justification.testFlags (juce::Justification::right) ? t.getRight() - bw + 3.0f : t.getX() - 3.0f;
    const float by = justification.testFlags (juce::Justification::bottom) ? t.getBottom() - th : t.getY();
    g.setColour (fjord().black.withAlpha ((juce::uint8) 0xd9));
    g.fillRect (bx, by, bw, th);
    g.setColour (ink);
    texts[(size_t) index].draw (g, text, font, t, justification, true);
}

void FxScope::paint (juce::Graphics& g)
{
    // Read once and handed down, so the parts of a picture that use these values agree with each
    // other.
    const auto values = liveValues (processor);
    switch (kind)
    {
        case Kind::fx1:
        case Kind::fx2: drawFx (g, values); break;
        case Kind::echo: drawEcho (g, values); break;
        case Kind::space: drawSpace (g, values); break;
        case Kind::master: drawMaster (g, values); break;
        case Kind::vocoder: drawVocoder (g, values); break;
    }
}

// Uses rim 1 and text 0 itself, so drawEcho and drawSpace keep to rim 0 and text 1 for their own
// panel.
void FxScope::drawHistory (juce::Graphics& g, Rectangle<float> r, juce::Colour colour)
{
    panel (g, r, 1);
    const float iw = r.getWidth() - 8.0f;
    const float ih = std::max (r.getHeight() - 8.0f, 0.0f);
    const float cw = iw > 0.0f ? iw / (float) scope::historySize : 0.0f;
    const float barWidth = std::max (cw - 0.5f, 1.0f);
    for (int i = 0; i < scope::historySize; ++i)
    {
        // Starts at the oldest entry and wraps round, so time runs from left to right and the
        // newest bar is the most opaque.
        const float v = history[(historyIndex + i) % scope::historySize];
        const float db = scope::decibels (v, -60.0f);
        // Maps -60..0 dB to the full height: -15 dB fills three quarters, and anything above 0 dB
        // stops at the top.
        const float height = juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f) * ih;
        g.setColour (colour.withAlpha (0.25f + 0.75f * (float) i / (float) scope::historySize));
        g.fillRect (r.getX() + 4.0f + (float) i * cw, r.getY() + 4.0f + ih - height, barWidth, height);
    }
    caption (g, r, nowWord, juce::Justification::topRight, 0);
}

// Reads exactly 512 samples, so `samples` must have that many from where it points. It overwrites
// the shared `path`.
void FxScope::drawWave (juce::Graphics& g, Rectangle<float> r, const float* samples, float gain, juce::Colour colour,
                        float thickness)
{
    path.clear();
    for (int i = 0; i < 512; ++i)
    {
        // 512 points span 511 steps, which puts the last one exactly on the right edge.
        const float x = r.getX() + (float) i * r.getWidth() / 511.0f;
        const float y = r.getCentreY() - juce::jlimit (-1.0f, 1.0f, samples[i] * gain) * r.getHeight() * 0.45f;
        if (i == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }
    g.setColour (colour);
    pen().strokePath (g, path, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void FxScope::drawFx (juce::Graphics& g, const Values& v)
{
    const auto& f = fjord();
    const float w = (float) std::max (getWidth() - 12, 0);
    const float h = (float) std::max (getHeight() - 4, 0);
    const int type = (int) v[kind == Kind::fx1 ? P::fx1_type : P::fx2_type];

    const float lw = 0.46f * w;
    // Limiting the gap to what is left keeps the second panel's width from going negative. At w =
    // 200 the parts are 92, 6 and 102.
    const float gap = std::min (6.0f, w - lw);
    const float sw = w - lw - gap;
    const Rectangle<float> wave (6.0f, 2.0f, lw, h);
    const Rectangle<float> s (6.0f + lw + gap, 2.0f, sw, h);
    panel (g, wave, 0);
    panel (g, s, 1);

    const Rectangle<float> waveArea (9.0f, 6.0f, std::max (lw - 6.0f, 0.0f), std::max (h - 8.0f, 0.0f));
    // One gain serves both waves, so a change in loudness through the effect stays visible.
    const float gain = scope::waveGain (peakIn, peakOut);
    // Takes the second half of the 1024 copied samples, just the 512 that drawWave reads.
    drawWave (g, waveArea, inSamples + 512, gain, withAlphaByte (f.sea, 0xcc), 1.0f);
    drawWave (g, waveArea, outSamples + 512, gain, f.mint, 1.3f);

    const float x0 = s.getX() + 4.0f;
    const float bw = sw - 8.0f > 0.0f ? (sw - 8.0f) / (float) scope::numBands : 0.0f;
    const float hs = std::max (h - 18.0f, 0.0f);
    const float bottom = 16.0f + hs;
    // The waves are already stroked, so the shared path is free to collect the output line; a
    // drawWave call inside this loop would wipe it.
    path.clear();
    for (int i = 0; i < scope::numBands; ++i)
    {
        const float a = juce::jlimit (0.0f, 1.0f, (inBands[(size_t) i] + 84.0f) / 84.0f);
        const float b = juce::jlimit (0.0f, 1.0f, (outBands[(size_t) i] + 84.0f) / 84.0f);
        const float yIn = bottom - a * hs;
        const float yOut = bottom - b * hs;
        const float x = x0 + (float) i * bw;
        g.setColour (withAlphaByte (f.sea, 0x59));
        g.fillRect (x, yIn, bw - 1.0f, a * hs);
        // y grows downwards, so a smaller yOut means a louder output. The input bar is drawn
        // first; gained level is added above it and lost level is darkened over it, while
        // differences up to 2 pixels are left alone. With bottom 116 and hs 100, -42 dB in gives
        // yIn 66 and -21 dB out gives yOut 41, so 25 pixels are added.
        if (yOut < yIn - 2.0f)
        {
            g.setColour (withAlphaByte (f.ice, 0x8c));
            g.fillRect (x, yOut, bw - 1.0f, yIn - yOut);
        }
        else if (yOut > yIn + 2.0f)
        {
            g.setColour (withAlphaByte (f.black, 0xcc));
            g.fillRect (x, yIn, bw - 1.0f, yOut - yIn);
        }
        const juce::Point<float> point (x + 0.5f * bw, yOut);
        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }
    g.setColour (f.mint);
    pen().strokePath (g, path, juce::PathStrokeType (1.2f));

    caption (g, s, inOut, juce::Justification::topRight, 0);
    // This box starts in the wave panel and may run on over the spectrum, stopping short of the
    // right side, where the other caption sits.
    caption (g, { 6.0f, 2.0f, std::max (w - 60.0f, 0.0f), h }, describe (type), juce::Justification::topLeft, 1);

    // Type 0 is the empty slot. The veil comes last so that it dims the finished spectrum and the
    // captions over it.
    if (type == 0)
    {
        g.setColour (withAlphaByte (f.black, 0x8c));
        pen().fillRoundedRectangle (g, s, 3.0f);
    }
}

void FxScope::drawEcho (juce::Graphics& g, const Values& v)
{
    const auto& f = fjord();
    const auto& engine = processor.engine;
    const float w = (float) std::max (getWidth() - 12, 0);
    const float h = (float) std::max (getHeight() - 4, 0);

    const int echoType = juce::roundToInt (v[P::echo_type]);
    const float wow = echoType == 1 ? 0.0f : v[P::echo_wow];
    const float tone = v[P::echo_tone];
    // Kept within 0..8 because it indexes echoBeats below. An entry of 0.5 beats at a tempo of 120
    // gives taps 0.25 s apart.
    const int division = std::clamp ((int) v[P::echo_div], 0, 8);
    const float mix = engine.modulatedNow (P::echo_mix);
    const float feedback = std::min (engine.modulatedNow (P::echo_feedback), 1.05f);
    const double tempo = processor.engine.tempo.load (std::memory_order_relaxed);
    const float tapSeconds = (float) (echoBeats[division] * 60.0 / tempo);

    const float left = 0.62f * w;
    const float gap = std::min (6.0f, w - left);
    const Rectangle<float> l (6.0f, 2.0f, left, h);
    panel (g, l, 0);
    drawHistory (g, { 6.0f + left + gap, 2.0f, w - left - gap, h }, f.mint);

    const float iw = std::max (left - 12.0f, 0.0f);
    const float ih = std::max (h - 22.0f, 0.0f);
    const float base = 18.0f + ih;
    if (iw > 0.0f)
    {
        g.setColour (f.well);
        g.fillRect (12.0f, std::floor (base), iw, 1.0f);
    }
    g.setColour (withAlphaByte (f.snow, 0xcc));
    // The undelayed sound at time zero; the taps below are spaced from about this point.
    g.fillRect (12.0f, 18.0f, 2.0f, ih);

    float gains[scope::maxEchoTaps];
    const int taps = scope::echoTapGains (feedback, gains);
    const auto darkSea = juce::Colour ((juce::uint8) (f.sea.getRed() * 0.625f), (juce::uint8) (f.sea.getGreen() * 0.625f),
                                       (juce::uint8) (f.sea.getBlue() * 0.625f));
    for (int i = 1; i <= taps; ++i)
    {
        // Feedback may reach 1.05, so gains can exceed 1; the limit keeps such taps inside the
        // panel.
        const float hi = std::min (gains[i - 1], 1.0f) * ih;
        // Taps lie an eleventh of the width apart. Each sways by up to 3 pixels at full wow, with
        // its phase shifted by 1.3 so that they don't move together.
        const float x = 12.0f + iw * (float) i / 11.0f + std::sin (clock * 1.7f + 1.3f * (float) i) * wow * 3.0f;
        // Later taps turn darker, and more so at a low tone: tone 0.5 at tap 5 gives 0.5 * 0.5 *
        // 1.6 = 0.4, while tone 1 gives 0. Type 2 raises that 0.4 to 1.4 * 0.4 + 0.35 = 0.91.
        float c = juce::jlimit (0.0f, 1.0f, (1.0f - tone) * (float) i / 10.0f * 1.6f);
        if (echoType == 2)
            c = std::min (1.4f * c + 0.35f, 1.0f);
        g.setColour (f.mint.interpolatedWith (darkSea, c).withAlpha ((juce::uint8) (mix > 0.0f ? 255 : 76)));
        if (echoType == 3)
        {
            // A wedge that swells up to the tap's time and then drops straight down; at 0.8 of the
            // spacing it leaves a gap before the next one.
            const float tw = iw / 11.0f * 0.8f;
            path.clear();
            path.startNewSubPath (x - tw, base);
            path.quadraticTo (x - 0.2f * tw, base - 0.15f * hi, x, base - hi);
            path.lineTo (x, base);
            path.closeSubPath();
            g.fillPath (path);
        }
        else
        {
            g.fillRect (x - 1.5f, base - hi, 3.0f, hi);
            if (echoType == 2)
            {
                g.fillRect (x - 3.0f, base - 0.2f * hi, 1.0f, 1.0f);
                g.fillRect (x + 2.0f, base - 0.5f * hi, 1.0f, 1.0f);
                g.fillRect (x, base - 0.8f * hi, 1.0f, 1.0f);
            }
        }
    }

    // Eleven tap times match the eleven spacings, so the dot passes each tap's resting place when
    // it is due: with taps 0.25 s apart, a clock of 0.5 puts it two elevenths along. The minimum
    // keeps the fmod divisor above zero.
    const float span = std::max (11.0f * tapSeconds, 0.05f);
    g.setColour (withAlphaByte (f.ice, 0x99));
    pen().fillEllipse (g, { 12.0f + std::fmod (clock, span) / span * iw - 2.5f, base - 2.5f, 5.0f, 5.0f });

    const bool on = v[P::echo_on] >= 0.5f;
    // The caption is made again only when one of these five numbers changes, so whatever the
    // lambda uses has to be in the key.
    const auto& words = settingsLine.get ({ (float) echoType, (float) division, (float) tempo, mix, (float) on },
                                          [&] { return scope::echoCaption (echoType, division, (float) tempo, mix, on); });
    caption (g, l, words, juce::Justification::topLeft, 1);
}

void FxScope::drawSpace (juce::Graphics& g, const Values& v)
{
    const auto& f = fjord();
    const float w = (float) std::max (getWidth() - 12, 0);
    const float h = (float) std::max (getHeight() - 4, 0);

    const int spaceType = juce::roundToInt (v[P::space_type]);
    const float decay = scope::shownDecay (spaceType, v[P::space_decay]);
    const float size = v[P::space_size];
    const float damp = v[P::space_damp];
    const float mix = processor.engine.modulatedNow (P::space_mix);

    const float left = 0.62f * w;
    const float gap = std::min (6.0f, w - left);
    const Rectangle<float> l (6.0f, 2.0f, left, h);
    panel (g, l, 0);
    drawHistory (g, { 6.0f + left + gap, 2.0f, w - left - gap, h }, f.ice);

    const float iw = std::max (left - 12.0f, 0.0f);
    const float ih = std::max (h - 22.0f, 0.0f);
    const float base = 18.0f + ih;
    // The time shown across the panel: a decay of 4 s gives 5 s, and short decays still get a full
    // second.
    const float span = std::max (1.25f * decay, 1.0f);

    // Rebuilds the shared `path` on each call, so the fills that need the closed shape must be
    // done before the open one is made. Closed, it returns along the baseline for filling; open,
    // its stroke has no edge at the right.
    auto curve = [&] (float d, bool closed)
    {
        path.clear();
        path.startNewSubPath (12.0f, base);
        for (int k = 0; k <= 80; ++k)
        {
            float y = base - scope::decayLevel (span * (float) k / 80.0f, d) * ih;
            // Type 3 gets a ripple of up to 4 pixels that fades out towards the right. It depends
            // on k alone, so the curve stands still between ticks.
            if (spaceType == 3)
                y += (1.0f - (float) k / 80.0f) * std::sin (0.9f * (float) k) * 4.0f;
            path.lineTo (12.0f + iw * (float) k / 80.0f, y);
        }
        if (closed)
        {
            path.lineTo (12.0f + iw, base);
            path.closeSubPath();
        }
    };

    curve (std::max (decay, 0.05f), true);
    g.setColour (withAlphaByte (f.sea, mix > 0.0f ? 0x80 : 0x33));
    g.fillPath (path);
    // Three faint copies of the filled shape, still in `path`, drift sideways; the third swings up
    // to 12 pixels and sits 6 higher.
    if (spaceType == 5)
    {
        g.setColour (withAlphaByte (f.sea, 0x1f));
        for (int j = 1; j <= 3; ++j)
            g.fillPath (path, juce::AffineTransform::translation (4.0f * (float) j * std::sin (0.4f * clock + (float) j),
                                                                  -2.0f * (float) j));
    }
    if (spaceType == 4)
        for (int k = 0; k < 10; ++k)
        {
            // Each dot climbs from the baseline to the top in 4 s of `clock` and fades as it
            // rises; the 0.37 steps spread their starting heights.
            const float p = std::fmod (0.25f * clock + 0.37f * (float) k, 1.0f);
            g.setColour (f.ice.withAlpha ((1.0f - p) * (mix > 0.0f ? 0.9f : 0.3f)));
            pen().fillEllipse (g, { 12.0f + (0.15f + 0.08f * (float) k) * iw - 1.25f, base - p * ih - 1.25f, 2.5f, 2.5f });
        }

    // Damping shortens this second curve to as little as a quarter: a decay of 2 s with damp 0.4
    // becomes 0.7 * 2 = 1.4 s.
    curve (std::max ((1.0f - 0.75f * damp) * decay, 0.05f), false);
    g.setColour (withAlphaByte (f.ice, 0xcc));
    stillLine.draw (g, path, juce::PathStrokeType (1.2f));

    const int n = scope::reflectionCount (spaceType, size);
    const float spread = 0.05f * size + 0.01f;
    g.setColour (withAlphaByte (f.snow, 0x80));
    for (int k = 0; k < n; ++k)
    {
        const float hk = (0.9f - 0.6f * (float) k / (float) n) * ih;
        // Reflections are drawn at six times the time scale of the decay, as they would otherwise
        // crowd at the left edge. At size 1 and a span of 1 s they stay within about 0.38 of the
        // width. With n = 0 the loop never runs, so nothing is divided by it.
        const float x = 12.0f + 6.0f * iw * (spread * (float) k / (float) n + 0.004f) / span;
        g.fillRect (x, base - hk, 1.0f, hk);
    }

    const bool on = v[P::space_on] >= 0.5f;
    const auto& words = settingsLine.get ({ (float) spaceType, decay, mix, (float) on, 0.0f },
                                          [&] { return scope::spaceCaption (spaceType, decay, mix, on); });
    caption (g, l, words, juce::Justification::topLeft, 1);
}

void FxScope::drawMaster (juce::Graphics& g, const Values& v)
{
    const auto& f = fjord();
    const float w = (float) std::max (getWidth() - 12, 0);
    const float h = (float) std::max (getHeight() - 4, 0);

    // Three panels with gaps of 6 pixels: a width of 312 gives 100 each. The last one takes
    // whatever width remains.
    const float third = (w - 12.0f) / 3.0f;
    const float w1 = std::min (w, third);
    const float g1 = std::min (w - w1, 6.0f);
    const float x2 = 6.0f + w1 + g1;
    const float w2 = std::min (w - w1 - g1, third);
    const float g2 = std::min (w - w1 - g1 - w2, 6.0f);
    const float x3 = x2 + w2 + g2;
    const float w3 = w - w1 - g1 - w2 - g2;
    const Rectangle<float> p1 (6.0f, 2.0f, w1, h), p2 (x2, 2.0f, w2, h), p3 (x3, 2.0f, w3, h);
    panel (g, p1, 0);
    panel (g, p2, 1);
    panel (g, p3, 2);

    const float mh = std::max (h - 22.0f, 0.0f);
    const float bottom = 18.0f + mh;
    const float mw = w1 - 16.0f > 0.0f ? (w1 - 16.0f) / 3.0f : 0.0f;
    const juce::Colour meterColours[] { lightened (f.sea, 1.3f), f.mint };
    const float peaks[] { peakIn, peakOut };
    for (int j = 0; j < 3; ++j)
    {
        const float x = 17.0f + (float) j * mw;
        g.setColour (f.well);
        g.fillRect (x, 18.0f, mw - 6.0f, mh);
        if (j < 2)
        {
            const float db = scope::decibels (peaks[j], -200.0f);
            // The scale runs from -48 to +6 dB, 54 in all, so 0 dB stands at 48 / 54, about 0.89
            // of the height.
            const float level = db > -48.0f ? juce::jlimit (0.0f, 1.0f, (db + 48.0f) / 54.0f) : 0.0f;
            g.setColour (meterColours[j]);
            g.fillRect (x, bottom - level * mh, mw - 6.0f, level * mh);
        }
        else
        {
            g.setColour (f.amber);
            // Reduction hangs from the top instead of rising from the bottom; 3 dB fills a quarter
            // and 12 dB the whole bar.
            g.fillRect (x, 18.0f, mw - 6.0f, juce::jlimit (0.0f, 1.0f, glueReduction / 12.0f) * mh);
        }
    }
    caption (g, p1, meters, juce::Justification::topLeft, 0);

    const float iw2 = std::max (w2 - 16.0f, 0.0f);
    g.setColour (f.well);
    // The straight diagonal marks an unshaped signal, against which the bend of the tape curve can
    // be read.
    pen().drawLine (g, { x2 + 8.0f, bottom, x2 + 8.0f + iw2, 18.0f }, 1.0f);
    const float drive = 5.0f * v[P::master_tape] + 1.0f;
    // Dividing by tanh (drive) makes the curve end in the top right corner at any drive. At drive
    // 1 an input of 0.5 comes out near 0.61, at drive 6 near 1. The setting's 0..1 gives a drive
    // of 1..6, so the divisor isn't zero.
    auto tape = [&] (float u) { return juce::Point<float> (x2 + 8.0f + u * iw2, bottom - mh * std::tanh (drive * u) / std::tanh (drive)); };
    path.clear();
    for (int k = 0; k <= 40; ++k)
    {
        const auto point = tape ((float) k / 40.0f);
        if (k == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }
    g.setColour (f.mint);
    stillLine.draw (g, path, juce::PathStrokeType (1.4f));
    // Uses the same function as the line, so the dot sits on the curve; a peak above 1 rests at
    // its end.
    const auto dot = tape (juce::jlimit (0.0f, 1.0f, peakIn));
    g.setColour (f.snow);
    pen().fillEllipse (g, { dot.x - 3.0f, dot.y - 3.0f, 6.0f, 6.0f });
    caption (g, p2, tapeWord, juce::Justification::topLeft, 1);

    const float iw3 = std::max (w3 - 16.0f, 0.0f);
    const float mid = 18.0f + 0.5f * mh;
    if (iw3 > 0.0f)
    {
        g.setColour (f.well);
        g.fillRect (x3 + 8.0f, std::floor (mid), iw3, 1.0f);
    }
    // Turns 0..1 into -1..1 with 0.5 as level. At 0.75, t is 0.5, so the left end lies 0.2 of the
    // height below the middle and the right end as far above it.
    const float t = 2.0f * (v[P::master_tilt] - 0.5f);
    g.setColour (f.mint);
    pen().drawLine (g, { x3 + 8.0f, mid + 0.4f * mh * t, x3 + 8.0f + iw3, mid - 0.4f * mh * t }, 1.6f);
    const float tilt = v[P::master_tilt];
    caption (g, p3, settingsLine.get ({ tilt, 0.0f, 0.0f, 0.0f, 0.0f }, [tilt] { return scope::tiltCaption (tilt); }), juce::Justification::topLeft, 2);
}

void FxScope::drawVocoder (juce::Graphics& g, const Values& v)
{
    const auto& f = fjord();
    const auto& vocoder = processor.engine.vocoder;
    const float w = (float) std::max (getWidth() - 12, 0);
    const float h = (float) std::max (getHeight() - 4, 0);
    const Rectangle<float> a (6.0f, 2.0f, w, h);
    panel (g, a, 0);

    const int running = vocoder.getBandCount();
    // Falls back on the setting while the vocoder reports no bands. The clamp keeps the division
    // by n valid and the index inside vocoderLevels.
    const int n = std::clamp (running > 0 ? running : (int) v[P::voc_bands], 1, scope::maxVocoderBands);
    const float iw = std::max (w - 16.0f, 0.0f);
    const float cw = iw / (float) n;
    const float bh = std::max (h - 38.0f, 0.0f);
    const float bottom = 22.0f + bh;
    for (int i = 0; i < n; ++i)
    {
        const float x = 15.0f + (float) i * cw;
        // 0.75 * i is worked out first, as a double, so dividing by n keeps the fraction; i / n
        // alone would be 0 for every band.
        const auto colour = auroraRamp (0.01 * clock + 0.75 * i / n);
        g.setColour (withAlphaByte (f.well, 0x99));
        g.fillRect (x, 22.0f, cw - 2.0f, bh);
        // The square root lifts quiet bands: a level of 0.25 reaches half the height. The slowly
        // falling level goes behind, in a faint tint.
        const float held = std::sqrt (juce::jlimit (0.0f, 1.0f, vocoderLevels[i])) * bh;
        g.setColour (withAlphaByte (colour, 0x40));
        g.fillRect (x, bottom - held, cw - 2.0f, held);
        // Read anew at paint time, so it can be higher than the level held since the last tick.
        const float live = std::sqrt (juce::jlimit (0.0f, 1.0f, vocoder.bandLevels[i].load (std::memory_order_relaxed))) * bh;
        g.setColour (colour.interpolatedWith (f.frost, 0.2f));
        g.fillRect (x, bottom - live, cw - 2.0f, live);
    }

    static const auto ink = legible::reach (f.mist, f.deep, 5.0f);
    const float th = std::min (std::max (h - 4.0f, 0.0f), 12.0f);
    const Rectangle<float> labels (14.0f, h - th, iw, th);
    const auto font = LookAndFeel::font (11.0f);
    g.setColour (ink);
    // Both labels share one rectangle and are set to opposite ends of it. They use texts 0 and 1,
    // which leaves 2 for the caption.
    texts[0].draw (g, lowLabel.get (n, [n] { return scope::vocoderLowLabel (n); }), font, labels, juce::Justification::bottomLeft, false);
    texts[1].draw (g, highLabel.get (n, [n] { return scope::vocoderHighLabel (n); }), font, labels, juce::Justification::bottomRight, false);

    const float mix = v[P::voc_mix];
    const bool on = v[P::voc_on] >= 0.5f;
    const int voice = (int) v[P::voc_modulator], through = (int) v[P::voc_carrier];
    const auto& words = settingsLine.get ({ mix, (float) on, (float) voice, (float) through, 0.0f },
                                          [=] { return scope::vocoderCaption (mix, on, voice, through); });
    caption (g, a, words, juce::Justification::topLeft, 2);
}
} // namespace vell::brisanca::ui
