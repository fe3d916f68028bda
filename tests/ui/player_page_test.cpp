// The PLAYER page: its layouts, sections, ring switch, tab LEDs, the NEW
// button's caption, the STYLE action and the value texts.

#include "tests/EditorTestKit.h"
#include "tests/PageTestKit.h"
#include "ui/editor/PlayTexts.h"
#include "ui/editor/PlayerLayouts.h"
#include "ui/kit/Free.h"
#include "ui/views/RingsView.h"

#include <gtest/gtest.h>

#include <set>

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
using R = juce::Rectangle<int>;
}

// The cells come from plain functions of a width and a height, so the layouts are checked without
// an editor. 356 x 302 is the size of a layer section's body; SectionsOnTheEditor checks that
// CHORDS really gets it. A change to a gap or a row height has to be carried through the numbers
// here.
TEST (PlayerPage, LayoutsAsATable)
{
    // Each row fills the width with gaps of 4: STYLE ends at 163, VOICING runs from 167 to 266 and
    // SIZE from 270 to 356. The knobs are 356 / 5 = 71 wide, rounded down, and the last row ends
    // at y 278, inside the 302.
    const auto c = ui::chordsCells (356, 302);
    const std::pair<R, R> chords[] {
        { c.strip, { 0, 0, 356, 100 } },       { c.style, { 0, 106, 163, 24 } },     { c.voicing, { 167, 106, 99, 24 } },
        { c.size, { 270, 106, 86, 24 } },      { c.length, { 0, 136, 117, 24 } },    { c.count, { 121, 136, 117, 24 } },
        { c.newButton, { 242, 136, 114, 24 } }, { c.knobs[0], { 0, 164, 71, 84 } },  { c.knobs[4], { 284, 164, 71, 84 } },
        { c.pills[0], { 3, 254, 112, 24 } },   { c.pills[1], { 121, 254, 112, 24 } }, { c.pills[2], { 239, 254, 112, 24 } },
    };
    for (const auto& [got, want] : chords)
    {
        EXPECT_EQ (got, want);
    }

    // CHANCE starts at 285, not at 284 where the fourth ring knob ends: it sits flush with the
    // right edge (285 + 71 = 356), so the odd pixel falls between them. The pill row ends at 282 +
    // 20 = 302 and uses the height up.
    const auto e = ui::euclidCells (356, 302);
    const std::pair<R, R> euclid[] {
        { e.rings, { 0, 0, 356, 190 } },       { e.ringKnobs[0], { 0, 194, 71, 84 } }, { e.ringKnobs[3], { 213, 194, 71, 84 } },
        { e.chance, { 285, 194, 71, 84 } },    { e.pills[0], { 2, 282, 44, 20 } },    { e.pills[1], { 50, 282, 44, 20 } },
        { e.pills[2], { 98, 282, 44, 20 } },   { e.pills[3], { 146, 282, 44, 20 } },  { e.rate, { 201, 282, 155, 20 } },
    };
    for (const auto& [got, want] : euclid)
    {
        EXPECT_EQ (got, want);
    }

    const auto v = ui::remolinoCells (356, 302);
    EXPECT_EQ (v.vortex, R (0, 0, 356, 210));
    EXPECT_EQ (v.knobs[1], R (71, 214, 71, 84));
    EXPECT_EQ (v.knobs[4], R (284, 214, 71, 84));

    // A body too small for its rows: nothing reaches past it.
    const auto small = ui::chordsCells (10, 110);
    // The full layout needs 278 px, so 110 cannot hold its rows. An empty rectangle passes
    // wherever it lies, since it draws nothing.
    for (const auto& r : { small.strip, small.style, small.size, small.newButton, small.knobs[4], small.pills[2] })
    {
        EXPECT_TRUE (R (0, 0, 10, 110).contains (r) || r.isEmpty()) << r.toString();
    }
}

TEST (PlayerPage, SectionsOnTheEditor)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.showPage (VellBrisancaEditor::PageId::player);
    auto& page = e.playerPage;
    ASSERT_EQ (page.sections.size(), 4u);
    const char* titles[] { "PLAYER", "CHORDS", "EUCLID", "REMOLINO" };
    // PLAYER has no on/off parameter, marked by -1; its header holds the RUN chip instead.
    const int powers[] { -1, P::chords_on, P::euclid_on, P::remolino_on };
    for (size_t s = 0; s < 4; ++s)
    {
        EXPECT_EQ (page.sections[s].first->title, titles[s]);
        EXPECT_EQ (page.sections[s].first->power, powers[s]);
    }
    auto& player = *page.sections[0].first;
    EXPECT_EQ (describeRows (player),
               (std::vector<juce::StringArray> { { "[chip 96 KEY, chip 97] x2", "knob 98", "knob 99", "knob 100" } }));
    EXPECT_EQ (describeHeaders (player), juce::StringArray ("chip 101 RUN"));
    // 372 is the 356 px body with 8 px on either side. The row starts at y 30 and ends at 100,
    // leaving 4 px below it, and the header cell ends at 214 + 150 = 364, the same 8 px from the
    // right.
    EXPECT_EQ (player.getBounds().withZeroOrigin(), R (0, 0, 372, 104));
    EXPECT_EQ (player.rows[0][0]->getBounds(), R (8, 30, 142, 70));
    EXPECT_EQ (player.headers[0]->getBounds(), R (214, 7, 150, 21));

    auto& chords = *page.sections[1].first;
    EXPECT_EQ (chords.rows[0][0]->getBounds().withZeroOrigin(), R (0, 0, 356, 302));
    // The cast is to a reference, so a header of another type throws and fails the test here
    // instead of giving a null pointer.
    auto& onCell = dynamic_cast<ui::Free&> (*chords.headers[0]);
    EXPECT_EQ (onCell.getBounds(), R (214, 7, 150, 21));
    // The switch is held against the right end of its cell: 86 + 64 = 150.
    EXPECT_EQ (onCell.owned.front()->getBounds(), R (86, 0, 64, 21));

    // The knob list ends with the layers' knobs, then OCTAVE, GATE, HUMAN.
    ASSERT_GE (e.knobs.size(), 30u);
    // Offsets are taken from the end, so knobs added by earlier pages do not matter. Three PLAYER
    // knobs come last and 27 layer knobs stand before them, which puts the first one,
    // chord_bright, at end - 30. The size check above keeps that step inside the list.
    const auto end = e.knobs.end();
    EXPECT_EQ ((*(end - 3))->param, P::player_octave);
    EXPECT_EQ ((*(end - 1))->param, P::player_human);
    EXPECT_EQ ((*(end - 4))->param, P::rem_range);
    EXPECT_EQ ((*(end - 30))->param, P::chord_bright);
}

TEST (PlayerPage, RingCShowsItsControlsOnly)
{
    EditorRig rig;
    auto& body = dynamic_cast<ui::Free&> (*rig.editor->playerPage.sections[2].first->rows[0][0]);
    auto& rings = dynamic_cast<ui::RingsView&> (*body.owned[0]);
    // Calls the view's callback directly, as a click on ring C would, so no mouse position is
    // involved.
    rings.onRingChosen (2);
    // owned: rings view, then six controls per ring (STEPS PULSES ROTATE NOTE RATE pill), then CHANCE.
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 6; ++k)
        {
            // Index 1 + 6 * r + k skips the rings view at 0: ring C's STEPS is 1 + 12 + 0 = 13,
            // and ring A's pill is 1 + 0 + 5 = 6. The pills (k == 5) stay visible for every ring,
            // so that each can be switched without choosing it first.
            EXPECT_EQ (body.owned[(size_t) (1 + 6 * r + k)]->isVisible(), k == 5 || r == 2) << r << " " << k;
        }
    EXPECT_TRUE (body.owned.back()->isVisible());
}

TEST (PlayerPage, TickLightsTabsAndCaptionsNew)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& p = rig.processor;
    // A layer counts as on from 0.5 upwards; the pair brackets that limit.
    for (const auto& [value, lit] : { std::pair { 0.49f, false }, std::pair { 0.5f, true } })
    {
        // Stores into the raw value and not through the parameter, so the tick is tested with
        // exactly 0.49 and 0.5.
        p.rawValues[P::chords_on]->store (value);
        e.timerCallback();
        EXPECT_EQ ((bool) e.playerPage.layerTabs[0].getProperties().getWithDefault ("led", false), lit) << value;
    }
    // EUCLID turned on while the page is hidden.
    e.showPage (VellBrisancaEditor::PageId::play);
    p.params[P::euclid_on]->setValueNotifyingHost (1.0f);
    e.timerCallback();
    EXPECT_TRUE ((bool) e.playerPage.layerTabs[1].getProperties()["led"]);

    // The caption carries the seed's number, so it has to follow the parameter and not the button.
    // That is why it is read after a tick, and why undo, which changes the seed without a click,
    // is checked as well.
    const int before = (int) p.rawValues[P::chord_seed]->load();
    EXPECT_EQ (e.newButton->getButtonText(), "NEW   #" + juce::String (before));
    e.newButton->onClick();
    e.timerCallback();
    const int after = (int) p.rawValues[P::chord_seed]->load();
    EXPECT_NE (after, before);
    EXPECT_EQ (e.newButton->getButtonText(), "NEW   #" + juce::String (after));
    p.undoManager.undo();
    e.timerCallback();
    EXPECT_EQ (e.newButton->getButtonText(), "NEW   #" + juce::String (before));
}

TEST (PlayerPage, LayerTabLampsShowTheirLayersFromTheFirstFrame)
{
    for (const auto skin : bothSkins)
    {
        SkinScope scope (skin);
        EditorRig rig;
        auto& e = *rig.editor;
        e.applySkin (skin, false);
        e.showPage (VellBrisancaEditor::PageId::player);
        // Read after the skin is applied, because the lamp is found by counting pixels of exactly
        // this colour.
        const auto accent = palette().accent;
        const auto lampPixels = [&e, accent] (size_t tab) { return count (drawn (e.playerPage.layerTabs[tab]), accent); };

        // Every layer is off in a fresh editor; CHORDS is the tab shown.
        ASSERT_TRUE (e.playerPage.layerTabs[0].getToggleState());
        // Drawn before the test runs any tick. Tab 0 is the selected one, so a zero here also
        // shows that selection alone does not put the accent colour on a tab.
        for (size_t tab = 0; tab < 3; ++tab)
            EXPECT_EQ (lampPixels (tab), 0) << "tab " << tab;

        // EUCLID goes on while CHORDS stays the tab shown: the lamp follows the layer's switch,
        // not the selection.
        rig.processor.params[P::euclid_on]->setValueNotifyingHost (1.0f);
        e.timerCallback();
        EXPECT_EQ (lampPixels (0), 0);
        EXPECT_GT (lampPixels (1), 0);
        EXPECT_EQ (lampPixels (2), 0);
    }
}

TEST (PlayerPage, StyleMovesOnlyItsParametersInOneStep)
{
    EditorRig rig;
    auto& p = rig.processor;
    auto& body = dynamic_cast<ui::Free&> (*rig.editor->playerPage.sections[1].first->rows[0][0]);
    auto& style = dynamic_cast<ui::Chip&> (*body.owned[1]);
    std::array<float, numParams> before {};
    for (size_t i = 0; i < numParams; ++i)
        before[i] = p.rawValues[i]->load();
    // Starts a fresh undo step, so that the undo below takes back the pick and nothing from before
    // it.
    p.undoManager.beginNewTransaction();

    // Picks a style other than the current one; picking the same one again could pass without
    // changing anything.
    const int picked = before[P::chord_style] < 0.5f ? 3 : 0;
    style.onPick (picked);

    // These may change but need not; only chord_style must take the picked value. A parameter that
    // STYLE newly sets has to be added here.
    const std::set<int> allowed { P::player_scale, P::chord_style, P::chord_voicing, P::chord_size, P::chord_bright,
                                  P::chord_tension, P::chord_mystery, P::chord_melancholy, P::chord_borrow };
    EXPECT_EQ (p.rawValues[P::chord_style]->load(), (float) picked);
    for (int i = 0; i < numParams; ++i)
        if (allowed.count (i) == 0)
        {
            EXPECT_EQ (p.rawValues[(size_t) i]->load(), before[(size_t) i]) << i;
        }
    EXPECT_TRUE (rig.editor->status.startsWith ("CHORDS  |  "));
    EXPECT_EQ (p.undoManager.getUndoDescription(), "STYLE");

    // A single undo must bring back every parameter, which proves the pick was one step. The
    // comparison allows a few units of float rounding, while the parameters outside the set above
    // had to stay exactly equal.
    p.undoManager.undo();
    for (size_t i = 0; i < numParams; ++i)
    {
        EXPECT_FLOAT_EQ (p.rawValues[i]->load(), before[i]) << i;
    }
}

TEST (PlayerPage, ValueTexts)
{
    struct Case
    {
        std::function<juce::String (float)> text;
        float value;
        const char* want;
    };
    // Zero takes no sign, and the spin text goes from two decimals to one at 1.0.
    const Case table[] {
        { ui::percentText, 0.5f, "50 %" },     { ui::signedStepText, 2.0f, "+2" },
        { ui::signedStepText, 0.0f, "0" },     { ui::signedStepText, -3.0f, "-3" },
        { ui::spinText, 0.05f, "0.05 / BAR" }, { ui::spinText, 0.5f, "0.50 / BAR" },
        { ui::spinText, 1.0f, "1.0 / BAR" },   { ui::spinText, 4.0f, "4.0 / BAR" },
    };
    for (const auto& c : table)
    {
        EXPECT_EQ (c.text (c.value), c.want) << c.value;
    }
}
