// What the editor draws itself on its canvas: backdrop, title, the preset
// display with the knob readout, the left panel's frame, the status line and
// the file-drop overlay.

#include "engine/Capitals.h"
#include "ui/editor/EditorCanvas.h"
#include "ui/editor/EditorGeometry.h"
#include "ui/editor/VellBrisancaEditor.h"
#include "ui/kit/FitText.h"
#include "ui/kit/Legible.h"
#include "ui/kit/Readout.h"

using namespace vell::brisanca;
namespace geometry = vell::brisanca::ui::editorgeometry;

namespace vell::brisanca::ui
{
PresetShown presetShown (const Readout& readout, const juce::String& presetName, double nowMs)
{
    // The limit is exclusive: a readout stamped at 1000 ms still shows at 2399 and gives way to
    // the name at 2400. An empty text falls through to the name however fresh it is.
    if (nowMs - readout.timeMs < readoutMs && readout.text.isNotEmpty())
        return { readout.text, readout.value };
    return { inCapitals (presetName), -1.0f };
}

bool statusShown (const juce::String& status, double statusTime, double nowMs)
{
    return status.isNotEmpty() && nowMs - statusTime < statusMs;
}
} // namespace vell::brisanca::ui

namespace
{
// Paints from back to front: shadow, face, scan lines, top edge, glow, text and bar. The sizes
// come from the bounds, so each inset is guarded against a display too narrow to hold it.
void paintPresetDisplay (juce::Graphics& g, juce::Rectangle<float> b, const ui::PresetShown& shown, bool over)
{
    const auto& p = palette();
    const auto c1 = p.background.interpolatedWith (p.accent, 0.07f);
    const auto c2 = p.accent.interpolatedWith (juce::Colours::white, 0.25f);
    const float x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x8c));
    g.fillRoundedRectangle ({ x - 2.0f, y - 2.0f, std::max (w + 4.0f, 0.0f), std::max (h + 4.0f, 0.0f) }, 3.0f);
    g.setColour (c1);
    g.fillRoundedRectangle (b, 2.0f);
    if (w > 2.0f)
    {
        g.setColour (c2.withAlpha ((juce::uint8) 0x09));
        // Truncating keeps each line on a whole canvas unit. With y = 14 and h = 28 the lines lie
        // at 15, 17 and so on up to 41, 14 in all.
        for (float yy = y + 1.0f; yy < y + h; yy += 2.0f)
            g.fillRect (x + 1.0f, std::trunc (yy), w - 2.0f, 1.0f);
    }
    if (w > 4.0f)
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
        g.fillRect (x + 2.0f, y, w - 4.0f, 1.0f);
    }

    // A long name or readout takes a smaller size, and then a narrower one,
    // before it is cut; cut, it keeps its start, and its glow the same
    // letters.
    const float textWidth = std::max (w - 20.0f, 0.0f);
    const auto font = ui::fittedFont (shown.text, textWidth, LookAndFeel::heading, 16.0f, ui::presetDisplayNarrowest);
    // Cut once, with the main font, and used for both passes; cutting it again for the larger glow
    // font could drop different letters.
    const auto line = ui::cutInReadingOrder (shown.text, font, textWidth);
    g.setColour (c2.withAlpha ((juce::uint8) 0x1a));
    // The glow is fitted from half a point more and sits one unit lower. It goes down first so
    // that the sharp text covers it, and without an ellipsis because the line is already cut.
    g.setFont (ui::fittedFont (shown.text, textWidth, LookAndFeel::heading, 16.5f, ui::presetDisplayNarrowest));
    g.drawText (line, juce::Rectangle<float> (x + 10.0f, y + 1.0f, textWidth, h), juce::Justification::centred, false);
    g.setColour (over ? c2 : c2.withAlpha ((juce::uint8) 0xeb));
    g.setFont (font);
    g.drawText (line, juce::Rectangle<float> (x + 10.0f, y, textWidth, h), juce::Justification::centred, true);

    // Zero still draws the empty track; only a negative value leaves the bar out. At a width of
    // 170 the track is 150 long, so 0.5 fills 75, and values above 1 stop at the full track.
    if (shown.value >= 0.0f)
    {
        g.setColour (c2.withAlpha ((juce::uint8) 0x26));
        g.fillRect (x + 10.0f, y + h - 5.0f, w - 20.0f, 2.0f);
        g.setColour (c2.withAlpha ((juce::uint8) 0xcc));
        g.fillRect (x + 10.0f, y + h - 5.0f, std::max ((w - 20.0f) * std::clamp (shown.value, 0.0f, 1.0f), 0.0f), 2.0f);
    }
}
} // namespace

void VellBrisancaEditor::paint (juce::Graphics& g) { g.fillAll (palette().background); }

void VellBrisancaEditor::paintCanvas (juce::Graphics& g)
{
    const auto& p = palette();
    const float w = (float) content.getWidth(), h = (float) content.getHeight();
    // Read once, so that the readout and the status line are judged at the same instant.
    const double now = clock();

    g.fillAll (p.shade);
    // A radial fade: the second point sets the radius, not a direction. On a 1000 x 640 canvas the
    // centre is (500, 224) and the panel colour has gone about 650 units out, at the lower
    // corners.
    g.setGradientFill (juce::ColourGradient (p.panel.withAlpha ((juce::uint8) 0xe6), 0.5f * w, 0.35f * h,
                                             p.shade.withAlpha ((juce::uint8) 0x00), 0.0f, h, true));
    g.fillRect (0.0f, 0.0f, w, h);
    if (w > 0.0f && h > 0.0f)
    {
        g.setColour (juce::Colour (0x03ffffffu));
        for (float y = 0.0f; y < h; y += 3.0f)
            g.fillRect (0.0f, y, w, 1.0f);
    }

    g.setFont (LookAndFeel::heading (19.0f));
    g.setColour (p.ink);
    g.drawText ("VELL", juce::Rectangle<float> (18.0f, 12.0f, 80.0f, 28.0f), juce::Justification::centredLeft, true);
    g.setColour (p.accent);
    g.drawText ("BRISANCA", juce::Rectangle<float> (86.0f, 12.0f, 150.0f, 28.0f), juce::Justification::centredLeft, true);
    g.setFont (LookAndFeel::font (11.0f));
    g.setColour (vell::legible::reach (p.dim, p.panel, 5.0f));
    g.drawText (juce::CharPointer_UTF8 ("HALVIC\xc3\x98R"), juce::Rectangle<float> (18.0f, 36.0f, 160.0f, 12.0f),
                juce::Justification::centredLeft, true);

    g.setColour (p.outline);
    // Fixed design units, as for the titles above: the rule runs from 16 to 984, leaving equal
    // margins on a canvas 1000 wide.
    g.fillRect (16.0f, 54.0f, 968.0f, 1.0f);

    paintPresetDisplay (g, presetDisplay.getBounds().toFloat(),
                        ui::presetShown (ui::readoutFor (processor), processor.presetName, now),
                        presetDisplay.isMouseOver (false));

    // The frame depends on the left view: 582 wide beside the pages, 970 across the canvas for
    // amalgama.
    LookAndFeel::drawPanel (g, geometry::leftFrame (left == LeftView::amalgama), 2.0f, {});

    if (ui::statusShown (status, statusTime, now))
    {
        g.setFont (LookAndFeel::font (14.0f));
        g.setColour (p.dim.withAlpha ((juce::uint8) 0xff));
        ui::drawCutText (g, status, geometry::statusText, juce::Justification::centredLeft);
    }
}

void VellBrisancaEditor::paintDropOverlay (juce::Graphics& g)
{
    // The flag is set and cleared by the file-drag callbacks, which also ask for the repaint that
    // makes the overlay come and go.
    if (! fileDragOver)
        return;
    const auto& p = palette();
    const auto area = content.getLocalBounds().toFloat();
    g.setColour (p.accent.withAlpha ((juce::uint8) 0x14));
    g.fillRect (area);
    g.setColour (p.accent);
    g.drawRect (area.reduced (4.0f), 2.0f);
    g.setFont (LookAndFeel::heading (16.0f));
    g.drawText ("DROP TO LAY A NEW SOUND", area, juce::Justification::centred, false);
}

// Each call restarts the 5000 ms, even for the same text, and an empty text clears the line.
// Expiry is tested only while painting, so an old line goes at the first repaint after its time is
// up.
void VellBrisancaEditor::setStatus (const juce::String& text)
{
    status = text;
    statusTime = clock();
    // Only the strip is repainted, clipped to the canvas; it is larger than the text area, so the
    // old line is fully covered.
    content.repaint (geometry::statusStrip.getIntersection (content.getLocalBounds()));
}
