/*
 * Couples a rotary slider to one parameter and paints the caption, the MIDI-learn prompt and the
 * controller badge around it. The attachment carries values between the slider and the parameter
 * store, while the slider's callbacks repaint the knob and call `report` during user gestures.
 * `paint` reads the port's MIDI links afresh, so a changed link or learn state shows at the next
 * repaint.
 */
#include "ui/kit/Knob.h"

#include "engine/BrisancaParams.h"
#include "processor/ControlPort.h"
#include "processor/MidiMap.h"
#include "ui/kit/ControlGeometry.h"
#include "ui/kit/FitText.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Readout.h"

namespace vell::brisanca::ui
{
namespace
{
// How far a caption may be narrowed before it is cut.
constexpr float narrowestCaption = 0.75f;

// Goes through the mouse sources one by one, so a finger on a touch screen counts as well as the
// main mouse.
bool heldOn (const juce::Component& dial)
{
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
        if (source.getCurrentModifiers().isAnyMouseButtonDown() && source.getComponentUnderMouse() == &dial)
            return true;
    return false;
}
} // namespace

int modSlotOf (int param)
{
    for (int slot = 0; slot < 18; ++slot)
        if (dipTargets[slot] == param)
            return slot;
    return -1;
}

juce::String ccBadge (const ControlPort& port, int target)
{
    const auto& links = port.midiLinks().links;
    // Slots store target + 1, so a slot holding 0 matches no target from 0 up. The number wraps at
    // 128: slots 74 and 202 would both read "CC74".
    for (size_t slot = 0; slot < links.size(); ++slot)
        if (links[slot].load() == target + 1)
            return "CC" + juce::String ((int) slot % 128);
    return {};
}

Knob::Knob (ControlPort& owner, int parameter, const juce::String& caption)
    : port (owner), param (parameter), label (caption), modSlot (modSlotOf (parameter))
{
    const auto& row = specs()[(size_t) param];

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // From 225 to 495 degrees clockwise from the top: a 270 degree sweep whose middle, 360, points
    // straight up.
    slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    slider.setVelocityBasedMode (false);
    slider.setMouseDragSensitivity (220);
    // True just for ranges that cross zero: -12 to 12 is bipolar, 0 to 1 is not.
    slider.getProperties().set ("bipolar", row.min < 0.0f && row.max > 0.0f);

    slider.onValueChange = [this] {
        repaint();
        // Changes made by the host arrive here too, through the attachment; without this test they
        // would overwrite the readout while nobody holds the dial.
        if (heldOn (slider))
            report();
    };
    slider.onDragStart = [this] {
        repaint();
        report();
    };
    slider.onDragEnd = [this] { repaint(); };

    addAndMakeVisible (slider);
    // Enter and exit events on the slider go to the slider, so the knob listens in to repaint when
    // the caption must switch between name and value.
    slider.addMouseListener (this, false);

    // Declared after `slider`, the attachment is destroyed before it and so detaches from a slider
    // that still exists.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (port.parameterStore(),
                                                                                          row.id, slider);
    slider.setDoubleClickReturnValue (true, row.defaultValue);
    slider.setTooltip (row.name);
    getProperties().set ("midiTarget", param);
}

Knob::~Knob()
{
    slider.removeMouseListener (this);
}

void Knob::mouseEnter (const juce::MouseEvent&) { repaint(); }

void Knob::mouseExit (const juce::MouseEvent&) { repaint(); }

juce::String Knob::valueText() const
{
    if (textFromValue)
        return textFromValue ((float) slider.getValue());
    return port.parameter (param).getCurrentValueAsText();
}

void Knob::resized() { slider.setBounds (knobDial (getWidth(), getHeight())); }

void Knob::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const bool over = slider.isMouseOverOrDragging();
    const juce::Rectangle<int> captionBox { 2, slider.getBottom() + 3, getWidth() - 4, 14 };

    // A waiting learn outranks hover, so the prompt stays while the mouse is over the dial.
    if (port.midiLinks().learnTarget.load() == param)
    {
        // The waiting label fits its box whole; a knob too narrow for it says less.
        const auto& text = learnLabel();
        g.setColour (p.accent);
        g.setFont (fittedFont (text, (float) captionBox.getWidth(), LookAndFeel::font, 13.0f, narrowestCaption));
        g.drawText (text, captionBox, juce::Justification::centredTop, true);
    }
    else
    {
        g.setColour (over ? p.ink : p.ink.withAlpha ((juce::uint8) 0xc7));
        g.setFont (over ? LookAndFeel::font (13.0f) : LookAndFeel::heading (11.5f));
        g.drawFittedText ((over ? valueText() : label).trim(), captionBox, juce::Justification::centredTop, 1,
                          narrowestCaption);
    }

    const auto badge = ccBadge (port, param);
    if (badge.isEmpty())
        return;
    const float bw = (float) std::min (getWidth(), 34);
    g.setColour (p.accent.withAlpha ((juce::uint8) 0xcc));
    g.setFont (LookAndFeel::font (10.0f));
    g.drawText (badge, juce::Rectangle<float> ((float) getWidth() - bw, 0.0f, bw, (float) std::min (getHeight(), 12)),
                juce::Justification::centredRight, true);
}

const juce::String& Knob::learnLabel() const
{
    static const juce::String full ("MOVE A CONTROL"), brief ("LEARNING");
    // The same width as the caption box in `paint`, so the choice made here holds for the drawing.
    const float room = (float) getWidth() - 4.0f;
    // Measures the full text in the font `paint` would give it; the brief text is used when even
    // that font is too wide.
    const auto font = fittedFont (full, room, LookAndFeel::font, 13.0f, narrowestCaption);
    return font.getStringWidthFloat (full) <= room ? full : brief;
}

void Knob::report()
{
    auto& shared = readout();
    shared.text = label + "   " + valueText().trim();
    // The normalised value, 0 to 1, whereas the text above carries the displayed units.
    shared.value = port.parameter (param).getValue();
    shared.timeMs = juce::Time::getMillisecondCounterHiRes();
    shared.owner = &port;
}

void Knob::setCaption (const juce::String& text)
{
    if (text == label)
        return;
    label = text;
    repaint();
}
} // namespace vell::brisanca::ui
