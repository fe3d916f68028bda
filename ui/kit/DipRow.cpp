/*
 * Joins a painted switch and a real slider to the on and depth parameters of one DIP. A click
 * writes the on parameter, and the change comes back through onAttachment's callback, which stores
 * on, enables or disables the slider and repaints. The slider has its own attachment, and its
 * value changes repaint the percentage. resized() must run before paint(), which draws the switch
 * and places the percentage from the stored switchArea.
 */
#include "ui/kit/DipRow.h"

#include "engine/BrisancaParams.h"
#include "processor/ControlPort.h"
#include "ui/kit/ControlGeometry.h"
#include "ui/kit/Legible.h"
#include "ui/kit/LookAndFeel.h"

namespace vell::brisanca::ui
{
DipRow::DipRow (ControlPort& port, int d)
    : dip (d),
      onAttachment (
          port.parameter (dipOnParam (d)),
          [this] (float value) {
              on = value >= 0.5f;
              depth.setEnabled (on);
              repaint();
          },
          &port.undo())
{
    const juce::String name = d >= 0 && d < 18 ? dipNames[d] : "";

    depth.setSliderStyle (juce::Slider::LinearHorizontal);
    depth.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    depth.setPopupDisplayEnabled (true, true, nullptr, 2000);
    addAndMakeVisible (depth);
    depthAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        port.parameterStore(), specs()[(size_t) dipDepthParam (d)].id, depth);
    // Set after the attachment is made, because a JUCE slider attachment installs the parameter's
    // default as the double-click value. Here a double click returns to 0.5, shown as +50%.
    depth.setDoubleClickReturnValue (true, 0.5);
    depth.onValueChange = [this] { repaint(); };
    depth.setTooltip ("How far the wind moves " + name + " (left = down, right = up)");

    // Brings on and the slider's enabled state in line with the parameter before the row is first
    // shown.
    onAttachment.sendInitialUpdate();
    getProperties().set ("midiTarget", dipOnParam (d));
    depth.getProperties().set ("midiTarget", dipDepthParam (d));
}

DipRow::~DipRow() = default;

void DipRow::mouseEnter (const juce::MouseEvent&) { repaint(); }

void DipRow::mouseExit (const juce::MouseEvent&) { repaint(); }

void DipRow::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() || e.mods.isCtrlDown())
        return;
    // Clicks from 2 pixels above the slider downwards do not flip the switch: in a row 120 high
    // the slider starts at 98, so y must be under 96. The member on is not touched here; the
    // callback updates it.
    if (e.y < depth.getY() - 2)
        onAttachment.setValueAsCompleteGesture (on ? 0.0f : 1.0f);
}

void DipRow::resized()
{
    switchArea = dipSwitchArea (getWidth());
    depth.setBounds (dipSliderArea (getWidth(), getHeight()));
}

void DipRow::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const int w = getWidth();
    const auto r = getLocalBounds().toFloat().reduced (2.0f);
    const auto legibleDim = legible::reach (p.dim, p.panel, 5.0f);

    g.setColour (p.background.withAlpha (p.spaceStyle ? 0.85f : 1.0f));
    g.fillRoundedRectangle (r, 2.0f);
    // Rows 8 pixels wide or less have no room for this shadow line.
    if (r.getRight() - 2.0f > 4.0f)
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x73));
        g.fillRect (4.0f, 3.0f, (r.getRight() - 2.0f) - 4.0f, 1.0f);
    }
    // Passing false leaves out child components, so the outline does not brighten while the mouse
    // is over the slider.
    g.setColour (p.outline.brighter (isMouseOver (false) ? 0.6f : 0.15f));
    g.drawRoundedRectangle (r.reduced (0.5f), 2.0f, 1.0f);

    g.setColour (legibleDim);
    g.setFont (LookAndFeel::font (11.5f));
    g.drawText (juce::String (dip + 1), 2, 3, w - 4, 14, juce::Justification::centred, true);

    const auto sw = switchArea.toFloat();
    g.setColour (p.background);
    g.fillRoundedRectangle (sw, 3.0f);
    g.setColour (on ? p.accent.withAlpha ((juce::uint8) 0xcc) : p.outline.brighter (0.2f));
    g.drawRoundedRectangle (sw, 3.0f, 1.0f);

    const float leverHeight = 0.45f * sw.getHeight();
    // The lever sits in the upper half when on and the lower half when off: in the 32 pixel switch
    // at y = 18 its centre is at 26.64 or 41.36.
    const float leverY = on ? sw.getY() + 0.27f * sw.getHeight() : sw.getBottom() - 0.27f * sw.getHeight();
    const auto lever = juce::Rectangle<float> (sw.getWidth() - 6.0f, leverHeight).withCentre ({ sw.getCentreX(), leverY });
    if (on)
    {
        g.setColour (p.accent.withAlpha ((juce::uint8) 0x4c));
        g.fillRoundedRectangle (lever.expanded (3.0f), 3.0f);
    }
    g.setColour (on ? p.accent : p.dim);
    g.fillRoundedRectangle (lever, 2.0f);

    g.setColour (on ? p.ink : legibleDim);
    g.setFont (LookAndFeel::heading (10.0f));
    g.drawFittedText (dip >= 0 && dip < 18 ? dipNames[dip] : "", dipNameArea (w), juce::Justification::centred, 1, 0.6f);

    g.setColour (on ? legibleDim : p.track.brighter (0.3f));
    g.setFont (LookAndFeel::font (11.5f));
    // The percentage starts 19 pixels below the switch, exactly where the name's area (5 down, 14
    // high) ends.
    g.drawText (dipPercent ((float) depth.getValue()),
                juce::Rectangle<float> (2.0f, (float) switchArea.getBottom() + 19.0f, (float) w - 4.0f, 13.0f),
                juce::Justification::centred, true);
}
} // namespace vell::brisanca::ui
