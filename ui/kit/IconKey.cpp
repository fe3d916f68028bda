/*
 * Draws a five-pip die key and holds menu clicks back from juce::Button. Press and release are
 * filtered separately, and painting takes its colours from the palette and the button's state.
 */
#include "ui/kit/IconKey.h"

#include "ui/kit/Skin.h"

namespace vell::brisanca::ui
{
namespace
{
bool isMenuClick (const juce::MouseEvent& e) { return e.mods.isRightButtonDown() || e.mods.isCtrlDown(); }
} // namespace

void IconKey::mouseDown (const juce::MouseEvent& e)
{
    if (! isMenuClick (e))
        juce::Button::mouseDown (e);
}

void IconKey::mouseUp (const juce::MouseEvent& e)
{
    if (! isMenuClick (e))
        juce::Button::mouseUp (e);
}

void IconKey::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& p = palette();
    const float w = (float) getWidth(), h = (float) getHeight();
    const bool on = getToggleState();

    juce::Colour glyph = p.dim;
    // Disabled outranks on, and on outranks hover, for the glyph colour.
    if (! isEnabled())
        glyph = p.dim.withAlpha ((juce::uint8) 0x59);
    else if (on)
        glyph = p.accent;
    else if (highlighted)
        glyph = p.ink;

    if (on || down)
    {
        // The clamp keeps a key under 2 pixels wide or high from getting a negative backing size.
        const juce::Rectangle<float> backing (1.0f, 1.0f, std::max (0.0f, w - 2.0f), std::max (0.0f, h - 2.0f));
        g.setColour (p.accent.withAlpha ((juce::uint8) (p.spaceStyle ? 0x24 : 0x33)));
        g.fillRoundedRectangle (backing, p.spaceStyle ? 3.0f : h / 2.0f);
    }

    // Centres the 14-pixel die: a key 24 wide gives ox = (24 - 14) / 2 = 5.
    const float ox = (w - 14.0f) / 2.0f, oy = (h - 14.0f) / 2.0f;
    g.setColour (glyph);
    g.drawRoundedRectangle (ox, oy, 14.0f, 14.0f, 2.5f, 1.3f);
    const float pips[5][2] { { 3.92f, 3.92f }, { 10.08f, 3.92f }, { 7.0f, 7.0f }, { 3.92f, 10.08f }, { 10.08f, 10.08f } };
    for (const auto& pip : pips)
        g.fillEllipse (ox + pip[0] - 1.2f, oy + pip[1] - 1.2f, 2.4f, 2.4f);
}
} // namespace vell::brisanca::ui
