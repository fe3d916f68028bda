// How the look draws text buttons: raised pills with a lamp, flat icon keys,
// tabs with a lamp beside their text, and nothing at all for the preset
// display, which paints itself.
#include "ui/kit/ControlGeometry.h"
#include "ui/kit/Legible.h"
#include "ui/kit/LookAndFeel.h"

#include <cmath>

namespace vell::brisanca
{
namespace
{
// Paints a button in two passes, background first and text second, both branching on the
// component's "style" property. The two passes share hasLamp, so the room left beside a pill's
// text agrees with whether a lamp was drawn. Colours come from the palette, with hover, press and
// toggle state choosing among them. Labels holding a recording mark take a separate route that
// lays out the text first and then swaps glyphs for dots.
juce::String styleOf (const juce::Component& c)
{
    // An unset property means a pill. A name that no branch tests for is drawn as a pill too, and
    // "acid" is a pill that differs only in its lamp colour.
    const auto* style = c.getProperties().getVarPointer ("style");
    return style != nullptr ? style->toString() : juce::String ("pill");
}

// A button that toggles on click keeps its lamp while off; any other button has one only while its
// toggle state is set.
bool hasLamp (const juce::Button& b) { return b.getClickingTogglesState() || b.getToggleState(); }

// The recording mark, which neither face holds, and the bullet that both do.
constexpr juce::juce_wchar recordingMark = 0x25cf, bullet = 0x2022;

// Fitted text as the framework fits it, except that each recording mark is a
// dot as tall as the face's capitals, where a bullet stood in for it in the layout.
void drawFittedLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, const juce::Font& font)
{
    if (! text.containsChar (recordingMark))
    {
        // This draws with the font already set on g, not with the font argument, so the caller
        // must set the same face first.
        g.drawFittedText (text, area, juce::Justification::centred, 1, 0.7f);
        return;
    }

    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, text.replaceCharacter (recordingMark, bullet), (float) area.getX(), (float) area.getY(),
                          (float) area.getWidth(), (float) area.getHeight(), juce::Justification::centred, 1, 0.7f);
    juce::GlyphArrangement capital;
    // The outline of a capital H gives the true height of the capitals, which the font's nominal
    // height does not.
    capital.addLineOfText (font, "H", 0.0f, 0.0f);
    juce::Path outline;
    capital.createPath (outline);
    const float size = outline.getBounds().getHeight();

    // Runs backwards so that removing a glyph does not shift the ones still to be visited.
    for (int i = glyphs.getNumGlyphs(); --i >= 0;)
        if (glyphs.getGlyph (i).getCharacter() == bullet)
        {
            const auto& stand = glyphs.getGlyph (i);
            // Half the size above the baseline makes the dot span baseline to capital top: with
            // size 8 and baseline 20 the centre is at 16 and the dot covers 12 to 20. It must be
            // drawn before the removal below, which invalidates stand.
            g.fillEllipse (juce::Rectangle<float> (size, size)
                               .withCentre ({ stand.getBounds().getCentreX(), stand.getBaselineY() - 0.5f * size }));
            glyphs.removeRangeOfGlyphs (i, 1);
        }
    glyphs.draw (g);
}
} // namespace

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted,
                                        bool down)
{
    const auto style = styleOf (button);
    if (style == "tab" || style == "preset")
        return;

    const auto& p = palette();
    const float w = (float) button.getWidth(), h = (float) button.getHeight();
    const auto r = button.getLocalBounds().toFloat().reduced (0.5f);

    if (style == "icon")
    {
        if (highlighted || down)
        {
            g.setColour (p.face);
            g.fillRoundedRectangle (r, 2.0f);
        }
        return;
    }

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x8c));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.5f);

    // A press moves the body down by 1 without resizing it: at height 24 it covers 1.5 to 22.5
    // raised and 2.5 to 23.5 pressed.
    const float y0 = down ? 2.5f : 1.5f;
    g.setGradientFill (juce::ColourGradient (p.face.brighter (highlighted ? 0.32f : 0.22f), 1.5f, y0,
                                             p.face.darker (0.35f), 1.5f, y0 + h - 3.0f, false));
    g.fillRoundedRectangle (1.5f, y0, w - 3.0f, h - 3.0f, 3.0f);

    g.setColour (p.face.brighter (down ? 0.0f : (highlighted ? 0.12f : 0.05f)));
    g.fillRoundedRectangle (3.5f, y0 + 2.0f, w - 7.0f, h - 7.0f - (down ? 0.0f : 1.0f), 2.0f);

    // The highlight is w - 9 wide, so a button 9 or less across goes without it.
    if (w - 4.5f > 4.5f)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (down ? 0x08 : 0x1a)));
        // Rounding down puts the line on a whole coordinate, y = 2 raised and y = 3 pressed.
        g.fillRect (4.5f, std::floor (y0) + 1.0f, w - 9.0f, 1.0f);
    }

    if (hasLamp (button))
    {
        const auto lamp = ui::buttonLamp (button.getWidth(), button.getHeight());
        drawLed (g, lamp.centre, button.getToggleState(), style == "acid" ? p.accent2 : p.accent, lamp.size);
    }
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    const auto style = styleOf (button);
    if (style == "preset")
        return;

    const auto& p = palette();
    const int w = button.getWidth(), h = button.getHeight();
    const auto text = button.getButtonText();
    const auto idle = legible::reach (p.dim, p.panel, 5.0f);

    if (style == "tab")
    {
        const auto tabFont = heading (12.0f);
        const int textWidth = (int) std::ceil (tabFont.getStringWidthFloat (text));
        // Centres lamp and text as one group, with 12 reserved ahead of the text. For w = 80 and a
        // text width of 28, x0 is 20, the lamp's centre is at 22.5 and the text starts at 32.
        const int x0 = w / 2 - (textWidth + 12) / 2;
        // A "led" property overrides the toggle state for the lamp alone; the text colour below
        // still follows the toggle.
        const auto* led = button.getProperties().getVarPointer ("led");
        drawLed (g, { (float) x0 + 2.5f, (float) (h / 2) }, led != nullptr ? (bool) *led : button.getToggleState(),
                 p.accent, 4.0f);
        g.setColour (button.getToggleState() ? p.ink : (highlighted ? p.ink.withAlpha ((juce::uint8) 0xcc) : idle));
        g.setFont (tabFont);
        g.drawText (text, x0 + 12, 0, textWidth + 4, h, juce::Justification::centredLeft, true);
        return;
    }

    if (style == "icon")
    {
        g.setColour (highlighted ? p.ink : idle);
        g.setFont (font (16.0f));
        g.drawText (text, 0, 0, w, h, juce::Justification::centred, true);
        return;
    }

    // Disabled is tested first, so a disabled button looks the same whether or not it is toggled
    // on.
    if (! button.isEnabled())
        g.setColour (legible::reach (p.dim.withAlpha (1.0f).interpolatedWith (p.panel, 0.35f), p.panel, 3.0f));
    else
        g.setColour (button.getToggleState() || highlighted ? p.ink : p.ink.withAlpha ((juce::uint8) 0xb8));
    const auto face = heading (12.0f);
    g.setFont (face);
    drawFittedLabel (g, text, ui::buttonTextArea (w, h, hasLamp (button)), face);
}
} // namespace vell::brisanca
