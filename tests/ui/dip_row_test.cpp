// The DIP row: which parameters it binds, its geometry, the percentage text,
// flipping the switch by a click above the slider, and the slider while off.
#include "tests/DipNameRoom.h"
#include "tests/EditorTestKit.h"
#include "tests/KitTestKit.h"
#include "ui/kit/ControlGeometry.h"
#include "ui/kit/DipRow.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::testkit;
using ui::DipRow;

// Exercises the row for one DIP through its index, text and geometry helpers, its drawn pixels,
// mouse clicks and parameter changes. The interaction tests build a processor, bind a row to a
// zero-based DIP number, and read the outcome from the raw parameter values, the depth slider and
// the undo manager. The drawing tests repeat this in both skins. Each processor is declared before
// its row, so the row is destroyed first.
TEST (DipRow, ParametersOfEachDip)
{
    struct Case
    {
        int dip;
        int on;
        const char* onId;
        const char* depthId;
    };
    const Case cases[] {
        { 0, 23, "dip1_on", "dip1_depth" },
        { 15, 53, "dip16_on", "dip16_depth" },
        { 16, 68, "dip17_on", "dip17_depth" },
        { 17, 70, "dip18_on", "dip18_depth" },
    };
    // The first two cases fit pairs counted from 23, as 23 + 2 * 15 = 53. DIP 16 would then land
    // on 55 but sits at 68, so the table covers both sides of that jump.
    for (const auto& c : cases)
    {
        EXPECT_EQ (ui::dipOnParam (c.dip), c.on);
        EXPECT_EQ (ui::dipDepthParam (c.dip), c.on + 1);
        EXPECT_EQ (specs()[(size_t) c.on].id, c.onId);
        EXPECT_EQ (specs()[(size_t) c.on + 1].id, c.depthId);
    }

    VellBrisancaProcessor p;
    DipRow row (p, 16);
    EXPECT_EQ ((int) row.getProperties()["midiTarget"], 68);
    EXPECT_EQ ((int) row.depth.getProperties()["midiTarget"], 69);
    EXPECT_EQ (row.depth.getTooltip(), "How far the wind moves SHORE X (left = down, right = up)");
}

TEST (DipRow, PercentText)
{
    // A depth that rounds to zero must lose its sign: 0.004 is 0.4 percent and reads "0%", not
    // "+0%", and -0.004 must not read "-0%".
    const std::pair<float, const char*> cases[] {
        { 0.5f, "+50%" }, { 0.004f, "0%" }, { -0.004f, "0%" }, { -0.25f, "-25%" }, { -1.0f, "-100%" }, { 0.0f, "0%" },
    };
    for (const auto& [depth, text] : cases)
        EXPECT_EQ (ui::dipPercent (depth), text) << depth;
}

TEST (DipRow, Geometry)
{
    // Centred with the half pixel dropped: (59 - 18) / 2 gives 20.
    EXPECT_EQ (ui::dipSwitchArea (59), juce::Rectangle<int> (20, 18, 18, 32));
    // The slider hangs from the bottom edge with a margin of 4, so its top is 115 - 4 - 18 = 93.
    EXPECT_EQ (ui::dipSliderArea (59, 115), juce::Rectangle<int> (4, 93, 51, 18));
    EXPECT_EQ (ui::dipSliderArea (59, 26), juce::Rectangle<int> (4, 4, 51, 18));
    // Below a height of 26 the top stays at 4 and the slider shrinks instead: 20 - 2 * 4 = 12. At
    // a height of 4 it stops at 0 rather than going negative.
    EXPECT_EQ (ui::dipSliderArea (59, 20), juce::Rectangle<int> (4, 4, 51, 12));
    EXPECT_EQ (ui::dipSliderArea (59, 4), juce::Rectangle<int> (4, 4, 51, 0));
    // The name sits under the switch, clear of the outline on either side.
    EXPECT_EQ (ui::dipNameArea (59), juce::Rectangle<int> (5, 55, 49, 14));
    // The inset is 5 on either side, so 40 leaves 30, while 8 would leave -2 and is held at 0.
    EXPECT_EQ (ui::dipNameArea (40), juce::Rectangle<int> (5, 55, 30, 14));
    EXPECT_EQ (ui::dipNameArea (8), juce::Rectangle<int> (5, 55, 0, 14));
}

TEST (DipRow, EveryNameStaysInsideTheOutline)
{
    // The rows as the DIPS page lays them out, drawn as the editor's window
    // scales them, on and off, in both skins.
    juce::Array<juce::Rectangle<int>> sizes;
    {
        // The editor is needed only to collect the distinct row sizes; they are copied out, so it
        // can go before the drawing starts.
        EditorRig rig;
        std::function<void (juce::Component&)> find = [&] (juce::Component& c) {
            if (dynamic_cast<DipRow*> (&c) != nullptr)
                sizes.addIfNotAlreadyThere (c.getLocalBounds());
            for (auto* child : c.getChildren())
                find (*child);
        };
        find (*rig.editor);
    }
    // With no sizes the loops below would check nothing and still pass.
    ASSERT_FALSE (sizes.isEmpty());
    for (const auto skin : bothSkins)
    {
        SkinScope scope (skin);
        vell::brisanca::LookAndFeel look;
        VellBrisancaProcessor p;
        for (int d = 0; d < 18; ++d)
            for (const float on : { 0.0f, 1.0f })
            {
                // Set before the row is built, so the row has to pick up the switch state in its
                // constructor.
                p.params[(size_t) ui::dipOnParam (d)]->setValueNotifyingHost (on);
                DipRow row (p, d);
                row.setLookAndFeel (&look);
                for (const auto size : sizes)
                {
                    row.setBounds (size);
                    for (const float scale : { 1.0f, 1.25f, 1.5f, 2.0f })
                    {
                        const auto touched = nameOnOutline (drawn (row, scale), row.getWidth(), scale);
                        EXPECT_FALSE (touched.has_value())
                            << dipNames[d] << (on > 0.0f ? " on" : " off") << " at " << scale << ", "
                            << row.getWidth() << " wide: " << (touched ? touched->toString() : juce::String());
                    }
                }
                row.setLookAndFeel (nullptr);
            }
    }
}

TEST (DipRow, AClickAboveTheSliderFlipsAsOneUndoStep)
{
    VellBrisancaProcessor p;
    DipRow row (p, 0);
    row.setSize (59, 115);
    const auto on = [&p] { return p.rawValues[23]->load(); };
    // Pending changes are flushed before the history is cleared, so that the canUndo checks below
    // see only what the clicks add.
    flushUndo (p);
    p.undoManager.clearUndoHistory();
    ASSERT_FLOAT_EQ (on(), 0.0f);

    row.mouseDown (mouseAt (row, { 30.0f, 91.0f }, leftClick)); // two pixels above the slider: no longer the switch
    flushUndo (p);
    EXPECT_FLOAT_EQ (on(), 0.0f);
    EXPECT_FALSE (p.undoManager.canUndo());

    // This point lies inside the switch area, so only the mouse button or modifier can keep the
    // switch from flipping.
    for (const auto mods : { rightClick, ctrlClick })
        row.mouseDown (mouseAt (row, { 30.0f, 30.0f }, mods));
    EXPECT_FLOAT_EQ (on(), 0.0f);

    // One pixel higher than the first click is enough: with the slider top at 93, y = 91 is
    // ignored and y = 90 flips.
    row.mouseDown (mouseAt (row, { 30.0f, 90.0f }, leftClick));
    flushUndo (p);
    EXPECT_FLOAT_EQ (on(), 1.0f);
    EXPECT_TRUE (row.depth.isEnabled());

    row.mouseDown (mouseAt (row, { 30.0f, 8.0f }, leftClick)); // on the number: off again, a second step
    flushUndo (p);
    EXPECT_FLOAT_EQ (on(), 0.0f);

    p.undoManager.undo();
    EXPECT_FLOAT_EQ (on(), 1.0f);
    EXPECT_TRUE (row.depth.isEnabled()); // the row follows
    p.undoManager.undo();
    EXPECT_FLOAT_EQ (on(), 0.0f);
    // Two undos empty the history, so each accepted click made exactly one step and the ignored
    // ones made none.
    EXPECT_FALSE (p.undoManager.canUndo());
}

TEST (DipRow, OffDisablesTheSliderAndKeepsTheDepth)
{
    VellBrisancaProcessor p;
    // The host-facing setter takes a normalised value, so the plain depth is converted first.
    p.params[24]->setValueNotifyingHost (p.params[24]->convertTo0to1 (-0.25f));
    DipRow row (p, 0);
    row.setSize (59, 115);
    EXPECT_FALSE (row.depth.isEnabled());
    EXPECT_NEAR (row.depth.getValue(), -0.25, 1e-4);
    EXPECT_EQ (row.depth.getDoubleClickReturnValue(), 0.5);

    p.params[23]->setValueNotifyingHost (1.0f); // the host turns it on
    EXPECT_TRUE (row.depth.isEnabled());
    p.params[23]->setValueNotifyingHost (0.0f);
    EXPECT_FALSE (row.depth.isEnabled());
    // Switching on and off again must leave the stored depth alone, not just the slider's display.
    EXPECT_NEAR (p.rawValues[24]->load(), -0.25f, 1e-4);
}

TEST (DipRow, LeverAndNameShowTheSwitch)
{
    for (const auto skin : bothSkins)
    {
        SkinScope scope (skin);
        const auto& p = palette();
        VellBrisancaProcessor processor;
        DipRow row (processor, 3);
        row.setSize (59, 115);
        // Both patches lie inside the switch area, one near its top and one near its bottom, so
        // the lever's colour shows which end it is at.
        const juce::Rectangle<int> upper (24, 22, 10, 8), lower (24, 38, 10, 8);

        const auto off = drawn (row);
        EXPECT_GT (count (off, p.dim, lower, 2), 10);
        EXPECT_EQ (count (off, p.accent, upper, 2), 0);

        processor.params[29]->setValueNotifyingHost (1.0f);
        // The same row is drawn again, so it must follow a parameter change made after its
        // construction.
        const auto on = drawn (row);
        EXPECT_GT (count (on, p.accent, upper, 2), 10);
        EXPECT_EQ (count (on, p.dim, lower, 2), 0);
        // The image is drawn at three times the size, so the search area is multiplied by 3 as
        // well.
        EXPECT_GT (count (drawn (row, 3.0f), p.ink, { 2 * 3, 55 * 3, 55 * 3, 14 * 3 }, 10), 0); // the name lit
    }
}
