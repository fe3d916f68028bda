/*
 * Shows one choice parameter and lets the user change it. The value arrives through the
 * attachment's callback, which keeps it as the index current; paint() and the tick in menu() both
 * read that index. A left click opens the menu, and its result goes to pick(), which hands it to
 * onPick or writes the parameter. pick() leaves current alone: the index moves when the parameter
 * reports its new value.
 */
#include "ui/kit/Chip.h"

#include "engine/BrisancaParams.h"
#include "processor/ControlPort.h"
#include "ui/kit/ControlGeometry.h"
#include "ui/kit/Legible.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/ShowMenu.h"

#include <cmath>

namespace vell::brisanca::ui
{
Chip::Chip (ControlPort& port, int param, const juce::String& caption)
    : parameter (port.parameter (param)),
      attachment (
          parameter,
          [this] (float value) {
              current = (int) std::lround (value);
              repaint();
          },
          &port.undo()),
      choices (specs()[(size_t) param].choices),
      label (caption)
{
    // Runs the callback once with the present value. It has to wait for the body, since the
    // initialiser current = 0 runs after the attachment is built.
    attachment.sendInitialUpdate();
    setTooltip (specs()[(size_t) param].name);
    getProperties().set ("midiTarget", param);
}

Chip::~Chip() = default;

void Chip::mouseEnter (const juce::MouseEvent&) { repaint(); }

void Chip::mouseExit (const juce::MouseEvent&) { repaint(); }

juce::PopupMenu Chip::menu() const
{
    juce::PopupMenu m;
    for (int i = 0; i < choices.size(); ++i)
        m.addItem (i + 1, choices[i], true, i == current);
    return m;
}

void Chip::pick (int result)
{
    if (result < 1)
        return;
    // Menu result 3 means choice 2: onPick gets 2, or the parameter is set to 2.0 as one whole
    // gesture.
    if (onPick)
        onPick (result - 1);
    else
        attachment.setValueAsCompleteGesture ((float) (result - 1));
}

void Chip::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() || e.mods.isCtrlDown())
        return;
    // The chip may be deleted while its menu is open, so the result reaches it through a
    // SafePointer.
    showMenu (menu(), juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth()), *this,
              [safe = juce::Component::SafePointer<Chip> (this)] (int result) {
                  if (safe != nullptr)
                      safe->pick (result);
              });
}

void Chip::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const int w = getWidth(), h = getHeight();
    const auto r = getLocalBounds().toFloat().reduced (0.5f);

    g.setColour (p.background.withAlpha (p.spaceStyle ? 0.85f : 1.0f));
    g.fillRoundedRectangle (r, 2.0f);
    // At a width of 5 or less the shadow line would have no length left.
    if (r.getRight() - 2.0f > 2.5f)
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x73));
        g.fillRect (2.5f, 1.0f, (r.getRight() - 2.0f) - 2.5f, 1.0f);
    }
    g.setColour (p.outline.brighter (isMouseOver() ? 0.6f : 0.15f));
    g.drawRoundedRectangle (r.reduced (0.5f), 2.0f, 1.0f);

    const int inset = chipInset (w);
    const int inner = std::max (w - 2 * inset, 0);
    if (label.isNotEmpty())
    {
        g.setColour (legible::reach (p.dim, p.panel, 5.0f));
        g.setFont (LookAndFeel::font (11.5f));
        g.drawText (label, juce::Rectangle<float> ((float) inset, 0.0f, (float) inner, (float) std::max (h, 0)),
                    juce::Justification::centredLeft, true);
    }

    g.setColour (p.ink);
    g.setFont (LookAndFeel::font (13.0f));
    // The value stops 10 pixels short of the inset to clear the triangle: at w = 100 it ends at x
    // = 80, and the triangle spans 83.5 to 90.5.
    g.drawFittedText (choices[current], { inset, 0, std::max (w - 2 * inset - 10, 0), std::max (h, 0) },
                      label.isNotEmpty() ? juce::Justification::centredRight : juce::Justification::centred, 1, 0.72f);

    const float tx = (float) (inset + inner) - 3.0f;
    const float cy = r.getCentreY();
    juce::Path triangle;
    triangle.addTriangle (tx - 3.5f, cy - 1.5f, tx + 3.5f, cy - 1.5f, tx, cy + 2.5f);
    g.setColour (p.dim);
    g.fillPath (triangle);
}
} // namespace vell::brisanca::ui
